// Blocks: model space, paper spaces and block definitions, with their entities.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbSymbolTable.h"

#include <vector>

class OdDbEntity;
class OdDbObjectIterator;
class OdDbBlockTableRecord;
using OdDbObjectIteratorPtr = OdSmartPtr<OdDbObjectIterator>;
using OdDbBlockTableRecordPtr = OdSmartPtr<OdDbBlockTableRecord>;

class KT_DB_EXPORT OdDbBlockTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbBlockTableRecord)

 public:
  static OdDbBlockTableRecordPtr createObject();

  /// Walks the block's entities in file order (sub-entities are reached through their
  /// complex entity, not here).
  OdDbObjectIteratorPtr newIterator(bool atBeginning = true, bool skipErased = true) const;
  /// Appends an entity that belongs to no database yet; raises eAlreadyInDb otherwise.
  OdDbObjectId appendOdDbEntity(OdDbEntity* entity);

  /// True for blocks that are attached external references (their BLOCK has flag 4).
  bool isFromExternalReference() const;
  bool isFromOverlayReference() const;
  bool isAnonymous() const;
  bool isLayout() const;
  /// The external reference's file path; empty for ordinary blocks.
  OdString pathName() const;
  OdDbObjectId getBlockBeginId() const;
  OdDbObjectId getBlockEndId() const;

  void initNewTags() override;
  /// A block added to a drawing gets its BLOCK and ENDBLK and a place in the BLOCKS
  /// section, so that its entities are written with it.
  void onAddedToDatabase(OdDbDatabase* db) override;

  // Layout in the file, kept by the database.
  std::vector<OdDbStub*> blockEntities;    // between BLOCK and ENDBLK
  std::vector<OdDbStub*> sectionEntities;  // model/paper space entities in ENTITIES
  OdDbStub* blockBegin = nullptr;
  OdDbStub* blockEnd = nullptr;
  OdDbTableKind tableKind() const override;
};

class KT_DB_EXPORT OdDbBlockTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbBlockTable)
};
using OdDbBlockTablePtr = OdSmartPtr<OdDbBlockTable>;

/// Walks a list of entity ids.
class KT_DB_EXPORT OdDbObjectIterator : public OdRxObject {
 public:
  OdDbObjectIterator(std::vector<OdDbStub*> items, bool skipErased);
  void start(bool atBeginning = true, bool skipErased = true);
  bool done() const;
  void step(bool forward = true, bool skipErased = true);
  OdDbObjectId objectId() const;
  OdSmartPtr<OdDbEntity> entity(OdDb::OpenMode mode = OdDb::kForRead,
                                bool openErased = false) const;
  bool seek(const OdDbObjectId& id);

 private:
  void skip(bool forward, bool skipErased);
  std::vector<OdDbStub*> m_items;
  long m_pos = 0;
};

