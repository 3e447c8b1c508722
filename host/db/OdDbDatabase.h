// A drawing: its symbol tables, blocks, objects and header, read from and written to DXF.
#pragma once

#include "db/DbExport.h"
#include "db/FileSave.h"
#include "db/OdArray.h"
#include "db/OdDb.h"
#include "db/OdDbObjectId.h"
#include "db/OdDbTableInfo.h"
#include "db/OdResBuf.h"
#include "db/OdRxClass.h"

#include <functional>
#include <string>
#include <vector>

class OdDbDatabase;
class OdDbDatabaseReactor;
class OdDbEntity;
class OdDbIdMapping;
struct OdDbDatabaseImpl;
using OdDbDatabasePtr = OdSmartPtr<OdDbDatabase>;
using OdDbObjectIdArray = OdArray<OdDbObjectId>;

/// "FILE: not enough memory to read the file": what every program says when a drawing is
/// too big for the memory it may have, so that a user sees one sentence for it.
KT_DB_EXPORT OdString odDbNotEnoughMemoryToRead(const OdString& fileName);

/// Which users `redirectUsers` re-points.
enum OdDbUserKinds : unsigned {
  kEntityUsers = 1,  // entities in blocks, model and paper space, sub-entities (attributes,
                     // vertices, SEQEND) each for itself
  kRecordUsers = 2,  // symbol-table records (a layer's linetype, a dimension style's text
                     // style, arrow blocks, linetypes)
  kHeaderUsers = 4,  // header variables ($CLAYER, $CELTYPE, $TEXTSTYLE, $DIMSTYLE, ...)
  kObjectUsers = 8,  // everything else: dictionaries, xrecords, table styles, XDATA handles
  kAllUsers = 15
};

/// One drawing. It keeps the bytes of the file it was read from, so that everything it
/// does not change is written back exactly as it was read.
class KT_DB_EXPORT OdDbDatabase : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(OdDbDatabase)

 public:
  OdDbDatabase();
  ~OdDbDatabase() override;

  /// A new, empty drawing (DXF 2018) with the records every drawing needs.
  static OdDbDatabasePtr createObject();
  /// Reads an ASCII DXF file, whatever its extension. Raises OdError: eFileNotFound,
  /// eFileAccessErr, eUnsupportedFileFormat (binary DXF, DWG), or OdError_FileFormat
  /// naming the line and what was expected. Reading never writes.
  static OdDbDatabasePtr readDxfFile(const OdString& path);
  /// The cores the work on one drawing may take (reading it, its users index): by default
  /// every core the machine has; a program working on several drawings at once gives each
  /// its share, so that their threads do not crowd one another out. 0: the default again.
  static void setCoresPerDrawing(unsigned cores);
  /// The same from bytes in memory; `fileName` is used in messages.
  static OdDbDatabasePtr readDxf(std::string bytes, const OdString& fileName = OdString());
  /// Writes the drawing as DXF of the version it was read in. The file is written beside
  /// the target and renamed over it when complete, so a failed save leaves the old file; a
  /// symbolic link is written through to its file, whose mode, owner and group stay. Raises
  /// OdError(eFileWriteError) naming the file and the reason, and replaces nothing, when the
  /// target is read-only, when its owner cannot be kept, or when
  /// it is the file read and changed since; OdError(eFileLocked) when another program
  /// holds the file's lock (kt::save::FileLock). A device, a pipe or a name of one of this
  /// process's descriptors (/dev/stdout) is written to as it is (kt::save::outputPlace).
  void writeDxfFile(const OdString& path);
  /// Writes the drawing to a new temporary file beside `target` with the target's mode,
  /// owner and group (kt::save::createTempBeside) and returns its path, for the caller to
  /// check and put in place with kt::save::replaceWith. Raises OdError(eFileWriteError) with
  /// the system's reason; no temporary file is left then.
  OdString writeDxfTemporary(const OdString& target);
  /// Why the file does not hold what writeDxf writes of the drawing now (where it first
  /// differs, or a value that would not read back as written), without parsing it; empty
  /// when it holds exactly that. Raises OdError(eFileAccessErr) when it cannot be read.
  OdString verifyWritten(const OdString& path);
  /// The file this drawing was read from, as it was then; exists false for drawings not
  /// read from a file.
  kt::save::FileIdentity readIdentity() const;
  std::string writeDxf();

  /// Why this drawing may not be written (it was read from a format this program does not
  /// write, such as DWG); empty when it may. Writing it then raises
  /// OdError(eFileWriteError) with this text, and nothing is written.
  const OdString& readOnlyReason() const;
  void setReadOnlyReason(const OdString& why);

  const OdString& getFilename() const;
  void setFilename(const OdString& path);
  OdDb::DwgVersion version() const;
  /// What was read otherwise than the file says (a version newer than any known one is read
  /// as the newest), one sentence each; empty for most drawings.
  std::vector<OdString> readNotes() const;
  /// The line of the file the drawing was read from on which each record starts (its
  /// first group code, counted from 1), in the order asked; 0 for a null id, an id of
  /// another drawing and a record not as read (new, or rewritten since). Counted when asked,
  /// in one pass over the file's text up to the last of the records.
  std::vector<long> sourceLines(const std::vector<OdDbObjectId>& records) const;
  /// The $DWGCODEPAGE text of the file ("ANSI_1252"), "UTF-8" for DXF 2007 and later.
  OdString codePageName() const;

  // Tables and well-known objects.
  /// The table of a kind; a drawing whose file has none gets one that exists in memory only
  /// until a record is added to it.
  OdDbObjectId getTableId(OdDbTableKind kind) const;
  // One getter per table: getLayerTableId(), getLinetypeTableId(), ... (OdDbTableList.h).
#define KT_TABLE(kind, Name, ...) OdDbObjectId get##Name##Id() const;
#include "db/OdDbTableList.h"
#undef KT_TABLE
  /// The named-objects dictionary, created when the file has none (R12 drawings cannot
  /// save one: writing them then raises an error).
  OdDbObjectId getNamedObjectsDictionaryId();
  /// ACAD_PLOTSTYLENAME of the named-objects dictionary; null when absent and not asked
  /// to create it.
  OdDbObjectId getPlotStyleNameDictionaryId(bool createIfNotFound = false);
  OdDbObjectId getLinetypeByLayerId() const;
  OdDbObjectId getLinetypeByBlockId() const;
  OdDbObjectId getLinetypeContinuousId() const;
  OdDbObjectId getLayerZeroId() const;
  OdDbObjectId getModelSpaceId() const;
  OdDbObjectId getPaperSpaceId() const;
  /// The id of a handle; null when no object has it.
  OdDbObjectId getOdDbObjectId(const OdDbHandle& handle) const;

  // Header variables by name, without the "$" ("CLAYER", "DIMASZ", "STANDARDSVIOLATION").
  /// The value as a result buffer (5005 text, 5003 16-bit, 5010 32-bit, 5001 real);
  /// a variable the file lacks gives its default. Unknown names raise
  /// OdError_InvalidSysvarValue.
  OdResBufPtr getSysVar(const OdString& name) const;
  /// Sets a variable; an unknown name or a value of the wrong type raises
  /// OdError_InvalidSysvarValue. Names that refer to records must name existing ones.
  void setSysVar(const OdString& name, const OdResBuf* value);

  /// The current record of a table that has one (OdDbTableInfo::current): the record its
  /// header variable names, or its default when the header has none; null when no live
  /// record has that name, or for a table without a current record.
  OdDbObjectId getCurrentRecord(OdDbTableKind kind) const;
  /// Makes a live record of the table current; raises OdError_InvalidSysvarValue for any
  /// other id, and for a table without a current record.
  void setCurrentRecord(OdDbTableKind kind, const OdDbObjectId& record);
  OdDbObjectId getCLAYER() const;
  void setCLAYER(const OdDbObjectId& layer);
  OdDbObjectId getCELTYPE() const;
  void setCELTYPE(const OdDbObjectId& linetype);
  OdDbObjectId getTEXTSTYLE() const;
  void setTEXTSTYLE(const OdDbObjectId& style);
  OdDbObjectId getDIMSTYLE() const;
  void setDIMSTYLE(const OdDbObjectId& style);
  OdDb::MeasurementValue getMEASUREMENT() const;
  void setMEASUREMENT(OdDb::MeasurementValue value);

  // Dimension header variables, one getter and setter per dimension variable, with the
  // same value forms as OdDbDimStyleTableRecord.
#define KT_DIMVAR(name, Name, type, ...) \
  type get##Name() const;           \
  void set##Name(type value);
#include "db/OdDimVarList.h"
#undef KT_DIMVAR

  /// Loads linetype definitions from a .lin file ("*" loads all of them). A name that the
  /// file lacks raises OdError(eUndefinedLineType); an existing linetype of the name is
  /// left as it is unless `replaceExisting`. Raises eFileNotFound or OdError_FileFormat
  /// (with the line) for the file.
  void loadLineTypeFile(const OdString& ltName, const OdString& filename,
                        bool replaceExisting = false);

  /// Copies objects of this database (symbol-table records with what they refer to) into
  /// the destination database of `idMap`, under `owner` (a table of the destination).
  /// Every reference of a copy is mapped into the destination: records it refers to are
  /// found there by name or copied too, so no copy refers back to this database.
  void wblockCloneObjects(const OdDbObjectIdArray& ids, const OdDbObjectId& owner,
                          OdDbIdMapping& idMap, OdDb::DuplicateRecordCloning drc,
                          bool deferXlation = false);

  /// Copies the model space of another drawing into a new block definition of this one,
  /// with the records its entities use (found here by name or copied); the block's id. A
  /// block name in use raises eDuplicateKey; the source is only read.
  OdDbObjectId insert(const OdString& blockName, OdDbDatabase* source);

  /// Removes from `ids` every id that something still refers to, and every id a drawing
  /// must keep (layer 0, the ByLayer/ByBlock/Continuous linetypes, the current layer,
  /// linetype, text style and dimension style, model and paper space). References from
  /// what would go with the ids (a block's entities, a record's extension dictionary) do
  /// not keep them. Ids of other databases and null ids are dropped. Answers from the
  /// users index; costs what the ids and what they own hold.
  void purge(OdDbObjectIdArray& ids) const;

  /// The live objects that refer to `record` (any object in fact; owner and reactor links
  /// excluded), by handle or by name, in handle order, each once; an object that refers
  /// to it only in groups not yet closed after a change is listed once it is closed.
  /// Header variables are not objects and are not listed (see isReferenced). Empty for a
  /// null id or an id of another database. The first call builds the users index in one
  /// pass over the drawing; afterwards it is kept true as objects are appended, changed,
  /// erased, unerased, renamed, cloned in and handed over, and answers cost what they list.
  OdDbObjectIdArray usersOf(const OdDbObjectId& record) const;
  /// True when a live object or a header variable still refers to `record`; false for a
  /// null id or one of another database.
  bool isReferenced(const OdDbObjectId& record) const;
  /// Makes every reference to `from` by users of the given kinds (OdDbUserKinds) a
  /// reference to `to`: references by name take the name of `to`, references by handle
  /// its handle, texts and dimensions that used "Standard" by default get a style group.
  /// Both must be live records of the same table of this database, else OdError
  /// (eInvalidInput) is raised and nothing changes; `from` == `to` changes nothing. With
  /// `skipExternalReferences`, users owned (at any depth) by the block of an external
  /// reference are left alone. Each changed object is opened for write the normal way,
  /// so database reactors see objectModified for it once (when it is closed; later, if
  /// the caller keeps it open); header variables go through setSysVar. Returns how many
  /// objects changed, the header counting as one. Costs what the users of `from` hold.
  int redirectUsers(const OdDbObjectId& from, const OdDbObjectId& to,
                    unsigned kinds = kAllUsers, bool skipExternalReferences = true);

  // Undo. Once asked for, the drawing keeps what each step of changes overwrote: the
  // changes between beginUndoStep and endUndoStep (a command), or, made while no step is
  // open, a step of their own that ends at the next step, undo, redo or save. A step costs
  // in proportion to what it changed (never a copy of the drawing); undoing it restores
  // every object it changed and forgets the objects it made, so that a save writes the
  // bytes a save before the step would have written. Reactors hear of an undo or a redo as
  // of any change.
  /// Starts (on) or stops and forgets (off) keeping what undo needs. Off by default.
  void enableUndo(bool on);
  bool isUndoEnabled() const;
  /// Opens a step named after what makes it (a command's name); nested calls join the
  /// outer step. Does nothing while undo is off.
  void beginUndoStep(const OdString& name);
  void endUndoStep();
  /// Undoes the last step, or redoes the last undone one; false, with the reason in `why`,
  /// when there is none, a step is being recorded, or an object of the step is open. A new
  /// change forgets what was undone.
  bool undo(OdString* why = nullptr);
  bool redo(OdString* why = nullptr);
  int undoSteps() const;
  int redoSteps() const;
  /// The name of the step undo (redo) would take back; empty for changes of no command.
  OdString undoStepName() const;
  OdString redoStepName() const;
  /// The drawing is as it was saved (or read): after undo and redo, whether it differs.
  void markUndoSaved();
  bool isAtUndoSaved() const;
  /// Bytes undo keeps now.
  std::size_t undoMemory() const;

  /// Reads the entities `ids` without opening them, on up to `maxRuns` threads: the ids are
  /// cut into runs of about equal bytes (one run for a few thousand ids or fewer), run r on
  /// a thread of its own, and `visit(r, i, entity, subEntities)` is called for each id i of
  /// run r in order with a copy of that entity as it is now (texts in UTF-8, references
  /// found in this drawing) and copies of its live sub-entities in order (the attributes of
  /// a reference, the vertices of an old-style polyline), valid for the call only. Ids that
  /// are not entities of this drawing are passed over. Nothing may change the drawing
  /// meanwhile, and `visit` must neither open its objects nor keep the copies; what `visit`
  /// raises comes out here, once every thread is done. Returns the number of runs.
  using EntityCopyVisitor = std::function<void(std::size_t run, std::size_t index,
                                               const OdDbEntity& entity,
                                               const std::vector<const OdDbEntity*>& subs)>;
  std::size_t readEntityCopies(const std::vector<OdDbObjectId>& ids, std::size_t maxRuns,
                               const EntityCopyVisitor& visit) const;

  void addReactor(OdDbDatabaseReactor* reactor);
  void removeReactor(OdDbDatabaseReactor* reactor);
  bool hasReactor(const OdDbDatabaseReactor* reactor) const;

  OdDbDatabaseImpl* impl() const { return m_impl; }

 private:
  OdDbDatabaseImpl* m_impl;
};
