// Exceptions raised by the drawing database: a result code plus a text a user can act on.
#pragma once

#include "db/DbExport.h"
#include "db/OdResult.h"
#include "db/OdString.h"

#include <exception>

/// The one exception type of the drawing database. `description()` is the full text
/// shown to users; `code()` tells callers what kind of failure it was.
class KT_DB_EXPORT OdError : public std::exception {
 public:
  explicit OdError(OdResult code);
  OdError(OdResult code, const OdString& description);
  ~OdError() override;

  OdResult code() const { return m_code; }
  const OdString& description() const { return m_text; }
  const char* what() const noexcept override { return m_text.c_str(); }

 private:
  OdResult m_code;
  OdString m_text;
};

class KT_DB_EXPORT OdError_InvalidIndex : public OdError {
 public:
  OdError_InvalidIndex() : OdError(eInvalidIndex) {}
};

class KT_DB_EXPORT OdError_NotThatKindOfClass : public OdError {
 public:
  OdError_NotThatKindOfClass() : OdError(eNotThatKindOfClass) {}
  OdError_NotThatKindOfClass(const OdString& have, const OdString& want);
};

class KT_DB_EXPORT OdError_InvalidSysvarValue : public OdError {
 public:
  explicit OdError_InvalidSysvarValue(const OdString& name);
  const OdString& name() const { return m_name; }

 private:
  OdString m_name;
};

/// A file could not be read: the text names the file, the line and what was expected.
class KT_DB_EXPORT OdError_FileFormat : public OdError {
 public:
  OdError_FileFormat(OdResult code, const OdString& file, long line, const OdString& what);
  const OdString& fileName() const { return m_file; }
  long line() const { return m_line; }
  const OdString& reason() const { return m_reason; }

 private:
  OdString m_file;
  long m_line;
  OdString m_reason;
};

/// Reports a broken invariant. The default handler prints the text to standard error and
/// returns, so the caller can go on to raise its error; tests install their own handler.
using OdAssertHandler = void (*)(const char* text, const char* file, int line);
KT_DB_EXPORT OdAssertHandler odSetAssertHandler(OdAssertHandler handler);
KT_DB_EXPORT void odAssert(const char* text, const char* file, int line);
#define OD_ASSERT_MSG(cond, text) \
  do { if (!(cond)) odAssert((text), __FILE__, __LINE__); } while (0)
