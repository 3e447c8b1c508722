// Reading and writing the association dictionary "AcStStandard".
#include "kernel/CKtStandardsAssociations.h"

#include "db/OdDbDictionary.h"
#include "db/OdError.h"
#include "kernel/CKtString.h"
#include "kernel/CKtSystemServices.h"

#include <QFileInfo>

namespace {
// Keeps a drawing's list of standards files in a dictionary under this key and finds the files on
// disk. write rebuilds the dictionary with keys from keyOf, and read returns the paths in the
// order the dictionary lists its entries, so key order carries the association order. resolve
// works on one stored path at a time and changes nothing in the drawing.
const char* const kAssociationKey = "AcStStandard";
}  // namespace

QStringList CKtStandardsAssociations::read(OdDbDatabase* db) {
  QStringList out;
  if (!db) return out;
  OdDbDictionaryPtr nod = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
  if (nod.isNull()) return out;
  OdDbDictionaryPtr dict = OdDbDictionary::cast(nod->getAt(kAssociationKey, OdDb::kForRead));
  if (dict.isNull()) return out;
  for (const OdDbDictionary::Entry& e : dict->entries()) {
    OdDbXrecordPtr x = OdDbXrecord::cast(e.id.openObject());
    if (x.isNull()) continue;
    OdResBufPtr rb = x->rbChain();
    // Just the first item of the chain is looked at; whatever follows it is ignored.
    if (rb.isNull() || rb->restype() != OdResBuf::kDxfText) continue;
    out << CKtString(rb->getString()).toQString();
  }
  return out;
}

QString CKtStandardsAssociations::keyOf(int index, int count) {
  // The width follows the highest index, count - 1, so that text order equals number order. With
  // 1000 entries the last index is 999 and three digits do; with 1001 it is 1000, the loop runs
  // once and the keys become "0000" to "1000".
  int width = 3;
  for (int n = count - 1; n >= 1000; n /= 10) ++width;
  return QStringLiteral("%1").arg(index, width, 10, QLatin1Char('0'));
}

void CKtStandardsAssociations::write(OdDbDatabase* db, const QStringList& paths) {
  if (!db) throw OdError(eInvalidInput, "No drawing to associate standards files with");
  // An unknown version passes. The checks come before any entry is changed, so a refused call
  // leaves the old associations in place.
  if (db->version() != OdDb::kDHL_Unknown && db->version() <= OdDb::kDHL_AC1009) {
    throw OdError(eNotImplemented,
                  "Drawings of version R12 and older cannot keep standards associations");
  }
  OdDbDictionaryPtr nod =
      OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite));
  if (nod.isNull()) throw OdError(eInvalidInput, "The drawing has no named-objects dictionary");
  if (paths.isEmpty()) {
    OdDbObjectPtr old = nod->getAt(kAssociationKey, OdDb::kForWrite);
    if (!old.isNull()) {
      // The entry is taken out of the dictionary before its object is erased, so the dictionary
      // does not keep a key to an erased object.
      nod->remove(kAssociationKey);
      old->erase();
    }
    return;
  }
  OdDbDictionaryPtr dict = OdDbDictionary::createObject();
  // setAt erases the dictionary it replaces, with the xrecords it owns.
  nod->setAt(kAssociationKey, dict.get());
  for (int i = 0; i < paths.size(); ++i) {
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    dict->setAt(CKtString(keyOf(i, paths.size())).toOdString(), x.get());
    OdResBufPtr rb = OdResBuf::newRb(OdResBuf::kDxfText, CKtString(paths[i]).toOdString());
    x->setFromRbChain(rb.get());
  }
}

QString CKtStandardsAssociations::resolve(OdDbDatabase* db, const QString& path) {
  if (path.isEmpty()) return QString();
  QString normal = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
  // A relative path is tried against the process's current folder first, and a folder of that name
  // does not count as a file.
  if (QFileInfo(normal).isFile()) return QFileInfo(normal).absoluteFilePath();
  // The search takes the bare name and finds files only.
  CKtString found;
  return GetKtSystemServices()->findFile(CKtString(normal), 0, db, 0, found) ? found.toQString()
                                                                              : QString();
}
