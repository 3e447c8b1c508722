// The DXF writer: unchanged spans are copied, changed objects are written from their groups.
#include "db/dxf/DxfWriter.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kt::dxf {
namespace {

// Writes a database as DXF by walking its sections in their stored order and sending the bytes to
// a sink. Source ranges are queued as one pending span that grows while ranges adjoin; generated
// groups collect in a text buffer. The two share one output order: buffered text always comes
// before the pending span, so the span is flushed before new text is added and the buffer is
// emptied before a span is sent. writeDxf prepares the database first, and the run ends by
// emptying both.
class StringSink : public DxfSink {
 public:
  explicit StringSink(std::string& out) : m_out(out) {}
  void put(const char* bytes, std::size_t n) override { m_out.append(bytes, n); }

 private:
  std::string& m_out;
};

class Writer {
 public:
  Writer(OdDbDatabaseImpl& db, DxfSink& sink) : m_db(db), m_sink(sink) {}

  void run();
  /// Looks at every group written from memory; the first whose value holds a line end is
  /// named by what() afterwards.
  void checkValues() { m_checkValues = true; }
  const std::string& badValue() const { return m_badValue; }

 private:
  // Groups written from tags collect here, and so do spans of the source shorter than
  // kDirectSpan: a drawing whose changed objects lie among unchanged ones is written in
  // pieces of the buffer's size, not in a system call per span. Longer spans go to the
  // sink straight from the bytes read.
  static constexpr std::size_t kBufferSize = 1 << 18;
  static constexpr std::size_t kDirectSpan = 1 << 14;
  void putBuffer() {
    if (!m_out.empty()) m_sink.put(m_out.data(), m_out.size());
    m_out.clear();
  }
  // Spans of the source (or of entities written back) that follow each other are copied
  // in one piece.
  void span(uint64_t offset, uint64_t length) {
    if (!length) return;
    if (m_pendingLength && m_pendingOffset + m_pendingLength == offset) {
      m_pendingLength += length;
      return;
    }
    flush();
    m_pendingOffset = offset;
    m_pendingLength = length;
  }
  void flush() {
    if (m_pendingLength >= kDirectSpan) {
      putBuffer();
      m_sink.put(m_db.bytesAt(m_pendingOffset), m_pendingLength);
    } else if (m_pendingLength) {
      m_out.append(m_db.bytesAt(m_pendingOffset), m_pendingLength);
      flushIfFull();
    }
    m_pendingLength = 0;
  }
  void look(const std::string& value, int code) {
    if (!m_checkValues || !m_badValue.empty()) return;
    if (value.find_first_of("\r\n") == std::string::npos) return;
    m_badValue = "group " + std::to_string(code) + " " + quoteValue(value) +
                 (m_object ? " of " + m_db.typeNames[m_object->type] + " " +
                                 formatHandle(m_object->handle)
                           : std::string()) +
                 " holds a line end";
  }
  void flushIfFull() {
    if (m_out.size() >= kBufferSize) putBuffer();
  }
  void group(int code, const std::string& value) {
    look(value, code);
    flush();
    m_db.appendCode(m_out, code);
    m_out += m_db.layout.lineEnd;
    m_out += value;
    m_out += m_db.layout.lineEnd;
    flushIfFull();
  }
  void tags(const TagList& list) {
    for (const Tag& t : list) {
      look(t.value, t.code);
      if (!t.codeText.empty()) look(t.codeText, t.code);
    }
    flush();
    m_db.appendTags(m_out, list);
    flushIfFull();
  }
  void object(const OdDbStub* s) {
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    if (s->has(kStubDirty) || !s->rawLength) {
      m_object = s;
      if (s->object) tags(s->object->tags());
      m_object = nullptr;
      return;
    }
    span(s->rawOffset, s->rawLength);
  }
  void entity(const OdDbStub* s) {
    if (s->has(kStubErased)) return;
    object(s);
    if (!s->has(kStubHasChildren)) return;
    auto kids = m_db.children.find(s);
    if (kids != m_db.children.end()) {
      for (const OdDbStub* k : kids->second) object(k);
    }
  }
  void sectionBegin(const OdDxfSection& sec) {
    if (sec.synthesized || !sec.beginLength) {
      group(0, "SECTION");
      group(2, sec.name);
    } else {
      span(sec.beginOffset, sec.beginLength);
    }
  }
  void sectionEnd(const OdDxfSection& sec) {
    if (sec.synthesized || !sec.endLength) group(0, "ENDSEC");
    else span(sec.endOffset, sec.endLength);
  }
  void header(const OdDxfSection& sec);
  void tables(const OdDxfSection& sec);
  void blocks(const OdDxfSection& sec);

  OdDbDatabaseImpl& m_db;
  DxfSink& m_sink;
  std::string m_out;
  uint64_t m_pendingOffset = 0;
  uint64_t m_pendingLength = 0;
  bool m_checkValues = false;
  const OdDbStub* m_object = nullptr;  // the object written from memory, for messages
  std::string m_badValue;
};

void Writer::header(const OdDxfSection& sec) {
  sectionBegin(sec);
  for (const OdDbHeaderVar& v : m_db.header) {
    // A variable with a source range is copied whole, its name included; without one, the name
    // group has to be written before the tags.
    if (v.rawLength) {
      span(v.rawOffset, v.rawLength);
      continue;
    }
    group(9, v.name);
    tags(v.tags);
  }
  sectionEnd(sec);
}

void Writer::tables(const OdDxfSection& sec) {
  sectionBegin(sec);
  for (const OdDbStub* t : sec.items) {
    // A table only memory has, or one an undone step made, is not written.
    if (t->has(kStubVirtual) || t->has(kStubErased)) continue;
    object(t);
    auto* table = static_cast<const OdDbSymbolTable*>(t->object);
    for (const OdDbStub* r : table->records()) object(r);
    if (table->endLength) span(table->endOffset, table->endLength);
    else group(0, "ENDTAB");
  }
  sectionEnd(sec);
}

void Writer::blocks(const OdDxfSection& sec) {
  sectionBegin(sec);
  // The items are block table records; this section gets their contents, while the records
  // themselves are written by tables().
  for (const OdDbStub* r : sec.items) {
    if (r->has(kStubErased)) continue;
    auto* btr = static_cast<const OdDbBlockTableRecord*>(r->object);
    if (!btr) continue;
    if (btr->blockBegin) object(btr->blockBegin);
    for (const OdDbStub* e : btr->blockEntities) entity(e);
    if (btr->blockEnd) object(btr->blockEnd);
  }
  sectionEnd(sec);
}

void Writer::run() {
  // The extra room lets the buffer overshoot its limit a little without reallocating.
  m_out.reserve(kBufferSize + 4096);
  span(0, m_db.preambleLength);
  for (const OdDxfSection& sec : m_db.sections) {
    switch (sec.kind) {
      case OdDxfSection::Raw:
        // If the two ranges adjoin, span() joins them into one copy.
        span(sec.beginOffset, sec.beginLength);
        span(sec.endOffset, sec.endLength);
        break;
      case OdDxfSection::Header:
        header(sec);
        break;
      case OdDxfSection::Classes:
        sectionBegin(sec);
        for (const auto& c : m_db.classUnits) span(c.first, c.second);
        sectionEnd(sec);
        break;
      case OdDxfSection::Tables:
        tables(sec);
        break;
      case OdDxfSection::Blocks:
        blocks(sec);
        break;
      case OdDxfSection::Entities:
        sectionBegin(sec);
        for (const OdDbStub* e : sec.items) entity(e);
        sectionEnd(sec);
        break;
      case OdDxfSection::Objects:
        sectionBegin(sec);
        for (const OdDbStub* o : sec.items) object(o);
        sectionEnd(sec);
        break;
    }
  }
  if (m_db.hasEof) span(m_db.eofOffset, m_db.eofLength);
  else group(0, "EOF");
  // flush() empties the buffer only when a span is pending, so putBuffer() must follow for output
  // that ends in generated text.
  flush();
  putBuffer();
}

}  // namespace

void writeDxf(OdDbDatabaseImpl& db, DxfSink& sink) {
  // Checked before anything is sent, so a refused drawing leaves the sink untouched. The `>= 0`
  // test guards the index that follows.
  if (!db.layout.hasSubclasses && db.objectsSection >= 0 &&
      db.sections[static_cast<std::size_t>(db.objectsSection)].synthesized) {
    throw OdError(eNotImplemented,
                  "This R12 drawing now holds dictionaries (standards associations or "
                  "ignore marks), which R12 DXF cannot store; save it as DXF 2000 or later");
  }
  db.prepareForWrite();
  Writer w(db, sink);
  w.run();
}

namespace {

// Compares what it is handed with the file, read in pieces into one reused buffer.
class ComparingSink : public DxfSink {
 public:
  explicit ComparingSink(int fd) : m_fd(fd), m_buffer(kPiece) {}
  void put(const char* bytes, std::size_t n) override {
    while (n && m_differs < 0) {
      if (m_at == m_have) {
        fill();
        if (m_have == 0) {  // the file ends before the text does
          m_differs = static_cast<long long>(m_offset);
          return;
        }
      }
      std::size_t k = std::min(n, m_have - m_at);
      if (std::memcmp(bytes, m_buffer.data() + m_at, k) != 0) {
        std::size_t i = 0;
        while (bytes[i] == m_buffer[m_at + i]) ++i;
        m_differs = static_cast<long long>(m_offset + m_at + i);
        return;
      }
      bytes += k;
      n -= k;
      m_at += k;
    }
  }
  /// Byte offset of the first difference, -1 when none (a longer file differs at the end
  /// of the text).
  long long differs() {
    if (m_differs < 0 && m_at == m_have) fill();
    if (m_differs < 0 && m_at < m_have) m_differs = static_cast<long long>(m_offset + m_at);
    return m_differs;
  }

 private:
  static constexpr std::size_t kPiece = std::size_t(4) << 20;
  void fill() {
    m_offset += m_have;
    m_at = m_have = 0;
    for (;;) {
      ssize_t got = ::pread(m_fd, m_buffer.data(), m_buffer.size(), static_cast<off_t>(m_offset));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw std::system_error(errno, std::generic_category());
      m_have = static_cast<std::size_t>(got);
      return;
    }
  }
  int m_fd;
  std::vector<char> m_buffer;
  uint64_t m_offset = 0;  // of the buffer's first byte in the file
  std::size_t m_have = 0, m_at = 0;
  long long m_differs = -1;
};

}  // namespace

std::string verifyDxf(OdDbDatabaseImpl& db, int fd) {
  ComparingSink sink(fd);
  Writer w(db, sink);
  w.checkValues();
  w.run();
  if (!w.badValue().empty()) return w.badValue();
  long long at = sink.differs();
  if (at >= 0) return "the file differs from the drawing from byte " + std::to_string(at) + " on";
  return std::string();
}

std::string writeDxf(OdDbDatabaseImpl& db) {
  std::string out;
  // Output is often close to the source in size, so this saves most regrowth of the string.
  out.reserve(db.source.size() + 4096);
  StringSink sink(out);
  writeDxf(db, sink);
  return out;
}

}  // namespace kt::dxf
