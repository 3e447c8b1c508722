// The DXF writer: unchanged spans are copied, changed objects are written from their groups.
#include "db/dxf/DxfWriter.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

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

// Holds references only, so the database and the sink must outlive it.
class Writer {
 public:
  Writer(OdDbDatabaseImpl& db, DxfSink& sink) : m_db(db), m_sink(sink) {}

  void run();

 private:
  // Groups written from tags collect here; spans of the source go to the sink directly.
  static constexpr std::size_t kBufferSize = 1 << 16;
  void putBuffer() {
    if (!m_out.empty()) m_sink.put(m_out.data(), m_out.size());
    m_out.clear();
  }
  // Spans of the source (or of entities written back) that follow each other are copied
  // in one piece.
  void span(uint64_t offset, uint64_t length) {
    // An absent part has length zero and must not break up a run of adjoining spans.
    if (!length) return;
    // With offset 100 and length 50 pending, a span at 150 of length 30 makes one copy of 80
    // bytes; a span at 200 instead sends the first 50 and starts anew.
    if (m_pendingLength && m_pendingOffset + m_pendingLength == offset) {
      m_pendingLength += length;
      return;
    }
    flush();
    m_pendingOffset = offset;
    m_pendingLength = length;
  }
  void flush() {
    if (m_pendingLength) {
      // Text in the buffer was generated before this span was queued, so it has to reach the sink
      // first.
      putBuffer();
      m_sink.put(m_db.bytesAt(m_pendingOffset), m_pendingLength);
    }
    m_pendingLength = 0;
  }
  void flushIfFull() {
    // Tested after the append, so the buffer can pass kBufferSize by the last group or tag list
    // added.
    if (m_out.size() >= kBufferSize) putBuffer();
  }
  void group(int code, const std::string& value) {
    // The pending span stands before this group in the output, so it must leave before the buffer
    // gains text.
    flush();
    m_db.appendCode(m_out, code);
    m_out += m_db.layout.lineEnd;
    m_out += value;
    m_out += m_db.layout.lineEnd;
    flushIfFull();
  }
  void tags(const TagList& list) {
    flush();
    m_db.appendTags(m_out, list);
    flushIfFull();
  }
  void object(const OdDbStub* s) {
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    // Changed objects, and new ones with no source bytes, are written from their tags; the rest
    // are copied by range.
    if (s->has(kStubDirty) || !s->rawLength) {
      if (s->object) tags(s->object->tags());
      return;
    }
    span(s->rawOffset, s->rawLength);
  }
  void entity(const OdDbStub* s) {
    // Tested here as well as in object(), because otherwise the children of an erased entity would
    // still be written.
    if (s->has(kStubErased)) return;
    object(s);
    if (!s->has(kStubHasChildren)) return;
    auto kids = m_db.children.find(s);
    if (kids != m_db.children.end()) {
      // Children go through object(), so each one's own erased and changed flags count.
      for (const OdDbStub* k : kids->second) object(k);
    }
  }
  void sectionBegin(const OdDxfSection& sec) {
    // A section without a source range for its opening gets generated groups; sectionEnd decides
    // separately for the closing.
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
  // Has meaning only while m_pendingLength is not zero.
  uint64_t m_pendingOffset = 0;
  uint64_t m_pendingLength = 0;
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
    if (t->has(kStubVirtual)) continue;
    object(t);
    // The records are reached through the open table object, so each table that is not virtual
    // must have one here.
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

std::string writeDxf(OdDbDatabaseImpl& db) {
  std::string out;
  // Output is often close to the source in size, so this saves most regrowth of the string.
  out.reserve(db.source.size() + 4096);
  StringSink sink(out);
  writeDxf(db, sink);
  return out;
}

}  // namespace kt::dxf
