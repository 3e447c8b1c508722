// Base of every object that lives in a drawing database.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObjectId.h"
#include "db/OdResBuf.h"
#include "db/OdRxClass.h"
#include "db/dxf/DxfTag.h"

class OdDbObject;
class OdDbDatabase;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

/// A drawing object. Its data are its DXF groups in file order; the typed accessors of
/// the derived classes read and change those groups, so that whatever they do not know
/// is kept and written back where it was.
///
/// Objects are opened through their id and closed when the last smart pointer from that
/// opening is released; a write-opened object that was changed is then reported to the
/// database reactors and written from its groups on the next save.
class KT_DB_EXPORT OdDbObject : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(OdDbObject)

 public:
  OdDbObject();
  ~OdDbObject() override;
  void release() const override;

  static OdSmartPtr<OdDbObject> createObject();

  OdDbObjectId objectId() const;
  OdDbObjectId ownerId() const;
  void setOwnerId(const OdDbObjectId& owner);
  OdDbDatabase* database() const;
  OdDbHandle getDbHandle() const;
  /// True when the object belongs to a database.
  bool isDBRO() const { return m_stub != nullptr; }

  bool isErased() const;
  /// Erases (or unerases) the object. Needs the object open for write; raises
  /// eCannotBeErased for objects a drawing cannot do without (model space, layer 0...).
  void erase(bool erasing = true);
  /// True from the moment the object is appended to a database until it is first closed.
  bool isNewObject() const;
  bool isReadEnabled() const { return m_openMode != OdDb::kNotOpen || !m_stub; }
  bool isWriteEnabled() const { return m_openMode == OdDb::kForWrite || !m_stub; }
  /// True after a change made since the object was opened.
  bool isModified() const { return m_changed; }
  /// Raises eNotOpenForWrite unless the object may be changed; the first call after an
  /// opening tells the reactors (objectOpenedForModify) before anything changes.
  void assertWriteEnabled();
  void assertReadEnabled() const {}

  /// The DXF record name ("LAYER", "LINE", ...).
  OdString dxfName() const;

  /// Extension dictionary: null when the object has none.
  OdDbObjectId extensionDictionary() const;
  /// Creates the extension dictionary unless there is one; false when it existed.
  bool createExtensionDictionary();

  /// XDATA of one registered application (a chain starting with its 1001 item), of all
  /// applications for an empty name, null when there is none.
  OdResBufPtr xData(const OdString& appName = OdString()) const;
  /// Replaces the XDATA groups of the applications the chain names; a group holding only
  /// its 1001 item removes that application's data. Registers missing application names.
  void setXData(const OdResBuf* chain);

  /// A copy that belongs to no database, with the same class and data.
  virtual OdRxObjectPtr clone() const;
  /// The new object takes this object's place: its id, handle, owner and reactors, and
  /// when asked this object's extension dictionary and the XDATA of every application but
  /// this program's (whose data are values, and stay the new object's); this object leaves
  /// the database. A record replaced by a clone (kDrcReplace) keeps the same.
  void handOverTo(OdDbObject* newObject, bool keepXData = true, bool keepExtDict = true);

  // Access to the groups, for the file reader and writer and the derived classes.
  kt::dxf::TagList& tags() { return m_tags; }
  const kt::dxf::TagList& tags() const { return m_tags; }
  OdDbStub* stub() const { return m_stub; }

  /// Called once the groups have been read or set (derived classes build indexes).
  virtual void onTagsLoaded() {}
  /// Called when the object is appended to a database; derived classes adapt their
  /// groups to the database's file version.
  virtual void onAddedToDatabase(OdDbDatabase* db);
  /// The DXF record name and subclass markers a new object of this class starts with.
  virtual void initNewTags();

 protected:
  // Group access inside one subclass section ("AcDbLayerTableRecord"); an empty marker
  // means the whole record. Files without subclass markers (R12) have one section.
  int findTag(int code, const char* subclass = nullptr, int nth = 0) const;
  OdString tagString(int code, const char* subclass, const OdString& dflt = OdString()) const;
  double tagDouble(int code, const char* subclass, double dflt = 0.0) const;
  long long tagInt(int code, const char* subclass, long long dflt = 0) const;
  OdDbObjectId tagId(int code, const char* subclass) const;
  bool hasTag(int code, const char* subclass) const { return findTag(code, subclass) >= 0; }
  /// Sets a group's value; a group that is absent is added at the end of its section,
  /// unless `dropWhenDefault` says the value is the default, in which case an absent
  /// group stays absent.
  void setTagString(int code, const char* subclass, const OdString& v);
  void setTagRaw(int code, const char* subclass, const std::string& fileText,
                 bool dropWhenDefault = false);
  void setTagDouble(int code, const char* subclass, double v,
                    std::optional<double> dflt = std::nullopt);
  void setTagInt(int code, const char* subclass, long long v,
                 std::optional<long long> dflt = std::nullopt);
  void setTagId(int code, const char* subclass, const OdDbObjectId& id);
  void removeTag(int code, const char* subclass);
  /// Section boundaries [begin, end) of a subclass within m_tags.
  std::pair<int, int> sectionRange(const char* subclass) const;
  /// Index where XDATA (or the end) begins.
  int xdataStart() const;
  /// Text conversion between the file's encoding and UTF-8.
  OdString decode(const std::string& fileText) const;
  std::string encode(const OdString& text) const;

  friend class OdDbDatabase;
  friend struct OdDbDatabaseImpl;
  friend class OdDbObjectId;
  friend struct DbEntityGeometry;

  kt::dxf::TagList m_tags;
  OdDbStub* m_stub = nullptr;
  OdDb::OpenMode m_openMode = OdDb::kNotOpen;
  bool m_changed = false;
  bool m_notifiedModify = false;
  bool m_closing = false;
  // For objects outside any database (clones): where their handles resolve.
  OdDbDatabase* m_homeDb = nullptr;
};
