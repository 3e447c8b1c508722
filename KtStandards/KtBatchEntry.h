// The entry point through which programs without a dialog (the batch checker) run the pass.
#pragma once

#include "KtStandards/CKtVerifyStandardsInfo.h"
#include "db/OdArray.h"
#include "db/OdDbObjectId.h"

class CKtDocument;

/// Results of KtStandardsRunPass.
enum KtPassStatus {
  kKtPassRan = 0,      // the pass ran; `entries` holds every violation
  kKtPassNotRun = 1,   // no standards file resolved, no document, or no plug-in enabled
  kKtPassStopped = 2   // stopped by the drawing's STANDARDSVIOLATION (live checks only)
};

extern "C" {
/// Runs the verification pass (the one VERIFYSTANDARDS runs before its dialog) over an open
/// document, after reading its associations, and returns what it found. When `paths` is
/// given (`count` > 0), those standards files are used, in that order, instead of the
/// document's associations; files that do not exist are dropped as associations are.
/// The module must have been started (initApp).
using KtStandardsRunPassFn = int (*)(CKtDocument* document, const char* const* paths, int count,
                                     OdArray<CKtVerifyStandardsInfo>* entries);
int KtStandardsRunPass(CKtDocument* document, const char* const* paths, int count,
                       OdArray<CKtVerifyStandardsInfo>* entries);
/// The same pass over some records only (`ids`: the records a fix changed): each check
/// whose records are among them looks at those (a check whose ids are all gone, erased,
/// looks at all of its records). An empty list checks nothing and returns kKtPassNotRun.
using KtStandardsRunPassOnFn = int (*)(CKtDocument* document, const char* const* paths,
                                       int count, const OdDbObjectId* ids, int idCount,
                                       OdArray<CKtVerifyStandardsInfo>* entries);
int KtStandardsRunPassOn(CKtDocument* document, const char* const* paths, int count,
                         const OdDbObjectId* ids, int idCount,
                         OdArray<CKtVerifyStandardsInfo>* entries);
}
