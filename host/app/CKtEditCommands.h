// Editing commands on whole records: RENAME, PURGE and INSERT of another drawing.
#pragma once

#include "app/CKtHostCommand.h"

/// "Enter object type to rename [Block/Dimstyle/LAyer/LType/Style]:", "Old name:",
/// "New name:". Records a drawing cannot do without keep their names.
class CKtCommandRename : public CKtHostCommand {
 public:
  CKtCommandRename()
      : CKtHostCommand(
            "_RENAME", "RENAME",
            QT_TRANSLATE_NOOP("CKtHostCommand",
                              "Renames a block, dimension style, layer, linetype or text style")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Enter type of unused objects to purge [Blocks/Dimstyles/LAyers/LTypes/STyles/All]:"
/// then "Names to purge <*>:"; erases the matching records nothing refers to, again
/// until nothing more can go (a purged block may free its layers).
class CKtCommandPurge : public CKtHostCommand {
 public:
  CKtCommandPurge()
      : CKtHostCommand("_PURGE", "PURGE",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Erases records nothing uses")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Drawing file to insert:" then "Block name <file name>:": the other drawing's model
/// space becomes a block of this drawing, inserted at the origin on the current layer.
/// Its layers, linetypes, text styles and dimension styles come along; records of the
/// same names in this drawing are kept as they are.
class CKtCommandInsert : public CKtHostCommand {
 public:
  CKtCommandInsert()
      : CKtHostCommand("_INSERT", "INSERT",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Inserts another drawing as a block")) {}
  int Execute(CKtCommandContext* context) override;
};
