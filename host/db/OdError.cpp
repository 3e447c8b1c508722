// Result-code texts, the exception types and the assertion hook.
#include "db/OdError.h"

#include <atomic>
#include <cstdio>

// Supplies the wording of failures: a fixed text for each result code, the messages the exception
// classes assemble from their arguments, and the process-wide handler for broken invariants. Each
// exception builds its full text on construction, and what() and description() then just return
// it. The assertion hook is separate from the exceptions: odAssert() only reports, and the caller
// decides whether to throw afterwards. A number outside the listed codes gets "Unknown error", so
// the result is never null.
const char* odResultText(OdResult code) {
  switch (code) {
    case eOk: return "No error";
    case eNotImplemented: return "Not implemented";
    case eInvalidInput: return "Invalid input";
    case eNullObjectId: return "Null object id";
    case eInvalidIndex: return "Invalid index";
    case eNotThatKindOfClass: return "Object is not of the expected class";
    case eKeyNotFound: return "Key not found";
    case eDuplicateKey: return "Duplicate key";
    case eWasErased: return "Object was erased";
    case eNotOpenForWrite: return "Object is not open for write";
    case eNotInDatabase: return "Object is not in a database";
    case eAlreadyInDb: return "Object is already in a database";
    case eWrongDatabase: return "Object belongs to another database";
    case eInvalidSysvarValue: return "Invalid system variable name or value";
    case eFileNotFound: return "File not found";
    case eFileAccessErr: return "File cannot be read";
    case eFileWriteError: return "File cannot be written";
    case eUnsupportedFileFormat: return "Unsupported file format";
    case eDxfSyntaxError: return "DXF syntax error";
    case eDxfStructureError: return "DXF structure error";
    case eDxfValueError: return "DXF value error";
    case eLinFileError: return "Linetype file error";
    case eUndefinedLineType: return "Linetype not defined in the linetype file";
    case eInvalidOwnerObject: return "Invalid owner object";
    case eCannotBeErased: return "Object cannot be erased";
    case eFileLocked: return "File is being changed by another program";
    case eOutOfMemory: return "Not enough memory";
    case eNotRegistered: return "Class is not registered";
    case eAlreadyRegistered: return "Class is already registered";
  }
  return "Unknown error";
}

OdError::OdError(OdResult code) : m_code(code), m_text(odResultText(code)) {}
// An empty description falls back to the text of the code, so eInvalidIndex with "" reads "Invalid
// index".
OdError::OdError(OdResult code, const OdString& description)
    : m_code(code), m_text(description.isEmpty() ? OdString(odResultText(code)) : description) {}
OdError::~OdError() = default;

OdError_NotThatKindOfClass::OdError_NotThatKindOfClass(const OdString& have, const OdString& want)
    : OdError(eNotThatKindOfClass,
              OdString("Object of class ") + have + " is not a " + want) {}

// The name is also kept by itself, so a handler can get it without parsing the message.
OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name)
    : OdError(eInvalidSysvarValue,
              OdString("Invalid system variable name or value: ") + name), m_name(name) {}

OdError_FileFormat::OdError_FileFormat(OdResult code, const OdString& file, long line,
                                       const OdString& what)
    : OdError(code, (file.isEmpty() ? OdString() : file + ": ") +
                        (line > 0 ? OdString::format("line %ld: ", line) : OdString()) + what),
      m_file(file), m_line(line), m_reason(what) {}

namespace {
// Returns instead of aborting, so code after the assertion, such as the throw in rxInit(), still
// runs.
void defaultAssert(const char* text, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", text, file, line);
}
// Atomic because one thread may swap the handler while another asserts. It starts with the default
// and is never null.
std::atomic<OdAssertHandler> g_assertHandler{&defaultAssert};
}  // namespace

// Returns the previous handler so that the caller can restore it later. Null reinstalls the
// default, which is what lets odAssert() call the pointer unchecked.
OdAssertHandler odSetAssertHandler(OdAssertHandler handler) {
  return g_assertHandler.exchange(handler ? handler : &defaultAssert);
}

// The pointer is loaded once, then called, so a handler replaced at that moment may still run and
// must stay callable.
void odAssert(const char* text, const char* file, int line) {
  g_assertHandler.load()(text, file, line);
}
