// One verification pass of a check plug-in for the tests.
#include "PluginRun.h"

#include <QFileInfo>

namespace kt::test {

// Takes a check plug-in through one whole verification and turns what it reports into plain values
// that tests can compare. runPlugin resets the plug-in, hands it the ids, the drawing and the
// standards files, then walks the errors and keeps each with its fixes in a Found. describe
// flattens the result into one line of text, and previewRows gives a stored error and one of its
// fixes back to a plug-in.
std::vector<Found> runPlugin(CKtStdsPlugins& plugin, OdDbDatabasePtr db,
                             const std::vector<std::string>& paths, OdArray<OdDbObjectId> ids) {
  std::vector<CKtString> names, full;
  for (const std::string& p : paths) {
    full.push_back(CKtString(p.c_str()));
    names.push_back(CKtString(QFileInfo(QString::fromStdString(p)).fileName()));
  }
  plugin.Clear();
  plugin.SetContext(ids, ids.isEmpty());
  plugin.SetupForAudit(db, CKtString(), names, full);
  plugin.Start(OdSmartPtr<CKtStdsError>());
  std::vector<Found> out;
  while (!plugin.Done()) {
    OdSmartPtr<CKtStdsError> e = plugin.GetError();
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    // Stays at -1 unless GetAllFixes sets it, and describe then stars no candidate.
    int rec = -1;
    plugin.GetAllFixes(e, fixes, rec);
    Found f{e->objectName().toUtf8(), e->kind() == CKtStdsError::Kind::Name, {}, rec, e, {}};
    for (const auto& fix : fixes) {
      f.candidates.push_back(fix->fixObjectName().toUtf8() + "@" +
                             QFileInfo(fix->standardsFile().toQString()).fileName().toStdString());
      f.fixes.push_back(fix);
    }
    out.push_back(f);
    plugin.Next();
  }
  return out;
}

std::string describe(const std::vector<Found>& found) {
  std::string s;
  for (const Found& f : found) {
    s += f.name + (f.nameViolation ? ":name" : ":props") + "[";
    for (std::size_t i = 0; i < f.candidates.size(); ++i) {
      s += (i ? "," : "") + f.candidates[i] + (static_cast<int>(i) == f.recommended ? "*" : "");
    }
    s += "] ";
  }
  return s;
}

std::vector<std::string> previewRows(CKtStdsPlugins& plugin, const Found& found, unsigned fix) {
  std::vector<CKtString> names, extra;
  OdArray<OdSmartPtr<OdResBuf>> cur, std_;
  // An index past the last fix throws here, through at().
  plugin.GetPropertyDiffs(found.error, found.fixes.at(fix), names, cur, std_, extra);
  std::vector<std::string> rows;
  for (const CKtString& n : names) rows.push_back(n.toUtf8());
  return rows;
}

}  // namespace kt::test
