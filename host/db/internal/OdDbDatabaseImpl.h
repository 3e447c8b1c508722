// The inner state of a database: the bytes read, the stubs, the file layout (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbTableInfo.h"
#include "db/internal/HandleMap.h"
#include "db/internal/StubPool.h"
#include "db/internal/OdDbStub.h"
#include "db/internal/PageBuffer.h"
#include "db/internal/RewriteArena.h"
#include "db/dxf/DxfTag.h"
#include "db/dxf/internal/CodePage.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OdDbChangeWatch;
class OdDbDatabaseReactor;
class OdDbReferenceIndex;
namespace kt {
class UndoJournal;
}
class OdDbSymbolTable;

/// How the file read lays out its lines, so that new groups look like the old ones.
struct KT_DB_EXPORT OdDxfLayout {
  std::string lineEnd = "\n";
  int codeWidth = 3;          // code lines right-aligned to this width; 0 = not padded
  bool hasHandles = true;     // R12 files may have none
  bool hasSubclasses = true;  // 100 markers (R13 and later)
};

/// One HEADER variable: its groups, and where its lines are in the file.
struct KT_DB_EXPORT OdDbHeaderVar {
  std::string name;           // "$ACADVER"
  kt::dxf::TagList tags;      // the groups after "9 $NAME"
  uint64_t rawOffset = 0;
  uint32_t rawLength = 0;     // 0 when added or changed: written from `tags`
};

/// One section of the file, in file order.
struct KT_DB_EXPORT OdDxfSection {
  enum Kind { Raw, Header, Classes, Tables, Blocks, Entities, Objects };
  Kind kind = Raw;
  std::string name;
  uint64_t beginOffset = 0;   // "0 SECTION / 2 NAME" (Raw: the whole section)
  uint32_t beginLength = 0;
  uint64_t endOffset = 0;     // "0 ENDSEC"
  uint32_t endLength = 0;
  bool synthesized = false;   // created in memory, written from scratch
  /// Tables: TABLE objects; Blocks: block records; Entities: top-level entities;
  /// Objects: objects; all in file order.
  std::vector<OdDbStub*> items;
};

struct KT_DB_EXPORT OdDbDatabaseImpl {
  OdDbDatabase* self = nullptr;
  OdString fileName;
  // The bytes read, which stubs point into: `sourceText` for drawings given as text, or the
  // pages of `sourceBuffer` for files.
  std::string_view source;
  std::string sourceText;
  kt::PageBuffer sourceBuffer;
  kt::save::FileIdentity readIdentity;  // the file read, as it was then
  OdString readOnlyReason;  // why it may not be written (read from DWG); empty when it may
  // Entities changed and closed, written back into bytes so that their groups need not
  // stay in memory (rewriting every entity of a big drawing would otherwise hold them all).
  kt::RewriteArena rewritten;
  OdDxfLayout layout;
  OdDb::DwgVersion version = OdDb::kDHL_AC1032;
  /// What the reader read otherwise than the file says (an unknown version), for the user.
  std::vector<std::string> readNotes;
  kt::dxf::CodePage codePage = kt::dxf::CodePage::utf8();

  kt::StubPool stubs;
  kt::HandleMap handles;
  uint64_t nextHandle = 1;
  uint64_t handseedRead = 0;
  bool appendedSinceLoad = false;

  std::vector<std::string> typeNames{""};
  std::unordered_map<std::string, uint16_t> typeIndex;

  // Layout of the file, in order.
  uint64_t preambleLength = 0;      // comments before the first section
  std::vector<OdDxfSection> sections;
  uint64_t eofOffset = 0, eofLength = 0;  // "0 EOF" and what follows it
  bool hasEof = false;
  std::vector<OdDbHeaderVar> header;
  bool headerDirty = false;
  std::vector<std::pair<uint64_t, uint32_t>> classUnits;   // CLASS entries as read
  std::vector<std::pair<uint64_t, long>> duplicateHandles; // handle, line of the second use

  OdDbStub* tables[kTableKindCount] = {};
  int entitiesSection = -1;  // where new model-space entities go
  int objectsSection = -1;   // where new objects go
  int blocksSection = -1;    // where new block definitions go
  std::unordered_map<const OdDbStub*, std::vector<OdDbStub*>> children;  // sub-entities
  OdDbStub* nod = nullptr;
  OdDbStub* modelSpace = nullptr;
  OdDbStub* paperSpace = nullptr;

  std::vector<OdDbDatabaseReactor*> reactors;

  // The users of every object (purge, usersOf, redirect, rename), built on first use and
  // kept current afterwards; null until then.
  std::unique_ptr<OdDbReferenceIndex> refIndex;
  // Told of every change before it is made, while a fix's integrity gate watches; not owned.
  OdDbChangeWatch* watch = nullptr;
  // What undo needs, when asked for (documents of an application); null otherwise, and
  // then every hook below costs a test of a pointer.
  std::unique_ptr<kt::UndoJournal> journal;
  /// Tells the journal that an object's state is about to change (before the change).
  void keepForUndo(OdDbStub* stub);

  ~OdDbDatabaseImpl();

  OdDbStub* newStub(uint64_t handle, uint16_t type);
  uint16_t typeIdOf(std::string_view name);
  OdDbStub* stubOf(uint64_t handle) const { return handles.find(handle); }
  uint64_t allocateHandle();

  /// The object of a stub, read from its bytes on first use.
  OdDbObject* materialize(OdDbStub* stub);
  /// Makes a stub for a new object and appends it (owner set by the caller).
  OdDbObjectId appendNew(OdDbObject* obj, OdDbStub* owner);

  OdDbSymbolTable* table(OdDbTableKind kind);
  /// The users index, built by one pass over the drawing on first use.
  OdDbReferenceIndex& references();
  /// Before an object's groups change other than by an opening for write: the watching
  /// gate looks at it first, the users index takes its references out.
  void objectWillChange(OdDbStub* s);
  OdString decode(const std::string& raw) const { return OdString(codePage.toUtf8(raw)); }
  std::string encode(const OdString& text) const { return codePage.fromUtf8(text.utf8()); }
  long lineOfOffset(uint64_t offset) const;

  void fireAppended(const OdDbObject* obj);
  void fireOpenedForModify(const OdDbObject* obj);
  void fireModified(const OdDbObject* obj);
  void fireErased(const OdDbObject* obj, bool erased);
  void fireSysVarChanged(const OdString& name);

  /// True for objects a drawing cannot do without (layer 0, the three basic linetypes,
  /// model and paper space, tables, the named-objects dictionary).
  bool isUndeletable(const OdDbStub* stub) const;
  /// Erases or unerases, with everything the object owns; tells the reactors.
  void setErased(OdDbStub* stub, bool erased);
  void handOver(OdDbObject* from, OdDbObject* to, bool keepXData, bool keepExtDict);
  /// A table gained or lost a record (`gone`: that record was erased): its count group
  /// follows, and so does the list of handles of the DIMSTYLE table.
  void recordCountChanged(OdDbStub* table, const OdDbStub* gone = nullptr);
  void ensureObjectsSection();
  /// Brings $HANDSEED up to date before a save.
  void prepareForWrite();
  void ensureEntitiesSection();
  void ensureBlocksSection();
  /// A table that existed in memory only got a record: it is written from now on, in the
  /// TABLES section (made when missing). Block records of R12 files stay in memory.
  void realizeTable(OdDbStub* tableStub);
  /// A new section, made in memory, before the first section `before` accepts (at the end
  /// when none does); the section indices follow. Its index.
  int insertSection(OdDxfSection::Kind kind, const char* name,
                    bool (*before)(const OdDxfSection&));
  /// The named-objects dictionary, created (with an OBJECTS section) when missing.
  OdDbStub* ensureNod();
  /// The root dictionary made in memory by ensureNod got an entry: it is written from now.
  void realizeNod();
  OdDbObjectPtr createForType(std::string_view dxfName, bool entity) const;
  /// Gives a TABLE stub its table object (of the kind's class; a plain table for
  /// kTableKindCount).
  OdDbSymbolTable* attachTable(OdDbStub* stub, OdDbTableKind kind);
  /// A block record that exists in memory only (R12 files have no BLOCK_RECORD table).
  OdDbStub* addVirtualBlockRecord(const OdString& name);
  /// Raises OdError_FileFormat (with the line) for a group whose value does not fit its
  /// code's type.
  void validateValues(OdDbStub* stub);
  /// The groups of a span of the file.
  kt::dxf::TagList parseSpan(uint64_t offset, uint32_t length) const;
  void attachObject(OdDbStub* stub, OdDbObject* obj);
  /// Formats a code line as this file lays them out.
  void appendCode(std::string& out, int code) const;
  /// Formats groups as this file lays them out (code lines as read where they differed).
  void appendTags(std::string& out, const kt::dxf::TagList& tags) const;
  /// The bytes at an offset of a stub or header variable: in the file read, or among the
  /// entities written back.
  const char* bytesAt(uint64_t offset) const {
    return offset < source.size() ? source.data() + offset : rewritten.at(offset);
  }
  /// An entity closed after a change is written back into bytes (its stub then points at
  /// them, and it is read again from them when next opened); false, and nothing done, for
  /// groups that would not read back the same (a value with a line end).
  bool writeBack(OdDbStub* stub);

  // Header access.
  OdDbHeaderVar* findVar(std::string_view name);
  const OdDbHeaderVar* findVar(std::string_view name) const;
  OdDbHeaderVar& varForWrite(std::string_view name);
};
