// The check plug-in interface: one category of style records checked against standards files.
#pragma once

#include "db/OdArray.h"
#include "db/OdDbDatabase.h"
#include "db/OdResBuf.h"
#include "db/OdRxClass.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <QStringList>

#include <vector>

class CKtStdsManager;
class CKtStdsError;
class CKtStdsFix;

/// What became of the fix of one violation, as a value: a kind that callers (the dialog,
/// the batch reports) act on, and a text for people.
struct KT_KERNEL_EXPORT CKtFixResult {
  enum class Kind {
    Fixed,          ///< the violation is gone; `text` says what the fix did besides, if anything
    NotApplied,     ///< no fix was applied to it
    Refused,        ///< the fix could not be carried out and nothing changed; `text` says why
    OldRecordKept,  ///< merged, but the old record stays (objects still use it)
    StillDiffers,   ///< the record still differs from the standards
  };
  Kind kind = Kind::NotApplied;
  CKtString text;

  bool took() const { return kind == Kind::Fixed; }
  /// The kind as files and reports write it, the same in every language and release.
  static const char* keyOf(Kind kind) {
    switch (kind) {
      case Kind::Fixed: return "fixed";
      case Kind::NotApplied: return "not-applied";
      case Kind::Refused: return "refused";
      case Kind::OldRecordKept: return "old-record-kept";
      case Kind::StillDiffers: return "still-differs";
    }
    return "not-applied";
  }
};

/// An RX class; plug-in objects are static (their reference counting does nothing).
class KT_KERNEL_EXPORT CKtStdsPlugins : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(CKtStdsPlugins)

 public:
  virtual void Initialize(CKtStdsManager* manager) = 0;
  virtual void SetContext(OdArray<OdDbObjectId> ids, bool all) = 0;
  virtual void SetupForAudit(OdSmartPtr<OdDbDatabase> drawing, CKtString drawingFileName,
                             std::vector<CKtString> standardsFileNames,
                             std::vector<CKtString> standardsFullPaths) = 0;
  virtual std::vector<CKtString> GetObjectFilter() = 0;
  virtual CKtString Author() = 0;
  virtual CKtString Description() = 0;
  virtual CKtString HRef() = 0;
  virtual CKtString Name() = 0;
  virtual CKtString Version() = 0;
  virtual CKtString classId() = 0;
  virtual bool Enabled() = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void Start(OdSmartPtr<CKtStdsError> from) = 0;
  virtual void Next() = 0;
  virtual bool Done() = 0;
  virtual void Clear() = 0;
  virtual bool CheckSysvar(CKtString name, bool flag) = 0;
  virtual void FixError(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                        CKtString& message) = 0;
  virtual void GetAllFixes(OdSmartPtr<CKtStdsError> error, OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                           int& recommended) = 0;
  virtual OdSmartPtr<CKtStdsError> GetError() = 0;
  virtual void GetPropertyDiffs(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                                std::vector<CKtString>& names,
                                OdArray<OdSmartPtr<OdResBuf>>& currentValues,
                                OdArray<OdSmartPtr<OdResBuf>>& standardValues,
                                std::vector<CKtString>& extra) = 0;
  virtual OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError> error) = 0;
  virtual void UpdateStatus(OdSmartPtr<CKtStdsError> error) = 0;
  // Operations added after the original slots, so that those keep their order.
  /// How many candidates GetAllFixes would give for `error` and its recommended one (null
  /// when there is none), for callers that need no list: the verification pass and the
  /// batch reports. This default builds the list; plug-ins that can count without copying
  /// their candidates answer more cheaply. A null error gives 0 and null.
  virtual void GetCandidateSummary(OdSmartPtr<CKtStdsError> error, int& count,
                                   OdSmartPtr<CKtStdsFix>& recommended);
  /// After a fix: true when the error's record (or the record it was merged into) still
  /// breaks the standards, with the reason in `reason` when the plug-in knows it. A record
  /// that no longer exists does not violate. Plug-ins that cannot tell answer false.
  virtual bool StillViolates(OdSmartPtr<CKtStdsError> error, CKtString& reason) {
    (void)error;
    reason = CKtString();
    return false;
  }
  /// After a fix: what became of it, the error's record (or the record it was merged into)
  /// checked again. Plug-ins that keep no more answer from StillViolates.
  virtual CKtFixResult FixResult(OdSmartPtr<CKtStdsError> error);
  /// The category's name as check files write it, the same in every language (Name() may
  /// be translated): "Layers". Plug-ins that have no other answer Name().
  virtual CKtString CategoryName() { return Name(); }
  /// The category's stable key, the same in every language and every release: what check
  /// files, command lines, baselines and code-scanning rules name it by ("layers"). This
  /// default is the class id; the module's checks give keyOf() of their untranslated name.
  virtual CKtString Key() { return classId(); }

  /// The texts that name this category, for matching what a user wrote ignoring case: its
  /// key, its name as check files write it, its name as shown (translated) and its class id.
  QStringList names();
  /// The key a category named `name` (untranslated) gets: lower case, words joined by "-"
  /// ("Line Styles" -> "line-styles").
  static QString keyOf(const QString& name);
};
using CKtStdsPluginsPtr = OdSmartPtr<CKtStdsPlugins>;
