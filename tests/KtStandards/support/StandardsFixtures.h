// Small drawings built in code for the standards tests: layers, linetypes, entities, files.
#pragma once

#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "kernel/CKtString.h"

#include <functional>
#include <string>
#include <vector>

namespace kt::test {

/// One layer to create.
struct LayerSpec {
  std::string name;
  int aci = 7;
  std::string linetype = "Continuous";
  int lineweight = -3;
  bool hidden = false;
  bool off = false;
};

/// A new drawing (metric unless told otherwise) with the layers; linetypes other than
/// Continuous are loaded from data/linetypes (mm.lin or inch.lin), or made up with a
/// single dash when the files lack them.
OdDbDatabasePtr makeDrawing(const std::vector<LayerSpec>& layers, bool metric = true);
/// Adds a linetype with one dash of the given length (for names no .lin file has).
void addLinetype(OdDbDatabase* db, const std::string& name, double dash);
/// Writes a drawing to `dir/name` and returns the path.
std::string save(OdDbDatabase* db, const std::string& dir, const std::string& name);
/// Writes a standards drawing with the layers and returns its path.
std::string saveStandards(const std::string& dir, const std::string& name,
                          const std::vector<LayerSpec>& layers);
/// Associates standards files with a drawing, in order ("AcStStandard" of the
/// named-objects dictionary, one xrecord per path).
void associate(OdDbDatabase* db, const std::vector<std::string>& paths);
/// The id of a layer by name (null when none).
OdDbObjectId layerId(OdDbDatabase* db, const std::string& name);
/// Adds a LINE on the layer to a block record (model space when null).
OdDbObjectId addLine(OdDbDatabase* db, const std::string& layer,
                     OdDbObjectId block = OdDbObjectId());
/// A block definition with `count` lines on the layer; `xref` marks it as an attached
/// external reference.
OdDbObjectId addBlock(OdDbDatabase* db, const std::string& name, const std::string& layer,
                      int count, bool xref = false);
/// Calls `visit` with the block's name and each entity of every block (model space, paper
/// space, definitions and external references alike), blocks in table order.
void forEachEntity(OdDbDatabase* db,
                   const std::function<void(const std::string& block, OdDbEntity& entity)>& visit);
/// Runs /usr/bin/python3 with a script on a file; returns the script's standard output, or
/// "ERROR: ..." when python or ezdxf is missing or the script failed.
std::string runPython(const std::string& script, const std::string& file);

}  // namespace kt::test
