// Threads that read a big DXF text ahead of the reader, one slice each.
#include "db/dxf/internal/UnitScan.h"

#include "db/OdDbTableInfo.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/internal/OnThreads.h"

#include <algorithm>
#include <cstring>

namespace kt::dxf {

int handleCodeOfType(std::string_view type) {
  const OdDbTableInfo* table = odDbTableNamed(type);
  return table ? table->handleCode : 5;
}

namespace {

// Below this a slice costs more in handing over than the threads save.
constexpr std::size_t kMinSlice = 256 * 1024;
// Slices per thread: the reader takes slices in order, so the first ones done early let it
// start while the threads read on.
constexpr std::size_t kSlicesPerThread = 4;

// The line [p, end of line) and where the next one starts; null at the end of the text.
const char* lineEnd(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
}

// "0" alone on its line, blanks before it allowed.
bool isZeroCodeLine(const char* p, const char* eol) {
  while (p < eol && *p == ' ') ++p;
  if (p == eol || *p != '0') return false;
  ++p;
  return p == eol || (p + 1 == eol && *p == '\r');
}

// Whether the tokenizer would take the line as a group code (blanks, an optional minus, up
// to a few digits, blanks).
bool couldBeCodeLine(const char* p, const char* eol) {
  if (eol > p && eol[-1] == '\r') --eol;
  while (p < eol && (*p == ' ' || *p == '\t')) ++p;
  if (p < eol && *p == '-') ++p;
  const char* digits = p;
  while (p < eol && *p >= '0' && *p <= '9') ++p;
  if (p == digits) return false;
  while (p < eol && (*p == ' ' || *p == '\t')) ++p;
  return p == eol;
}

// The handle code of each record type met, looked up once per type: a drawing has few
// types, mostly in runs, so the last one is tried first and then a short list.
class TypeCodes {
 public:
  int handleCode(std::string_view type) {
    if (m_last < m_known.size() && m_known[m_last].first == type) return m_known[m_last].second;
    for (m_last = 0; m_last < m_known.size(); ++m_last) {
      if (m_known[m_last].first == type) return m_known[m_last].second;
    }
    m_known.emplace_back(std::string(type), handleCodeOfType(type));
    return m_known[m_last].second;
  }

 private:
  std::vector<std::pair<std::string, int>> m_known;
  std::size_t m_last = 0;
};

// Set by tests only (before reading): threads and slice size for every text, however small.
unsigned g_forcedThreads = 0;
std::size_t g_forcedSlice = 0;

}  // namespace

void UnitScan::forceForTesting(unsigned threads, std::size_t sliceBytes) {
  g_forcedThreads = threads;
  g_forcedSlice = sliceBytes;
}

unsigned UnitScan::threadsFor(std::size_t bytes) {
  if (g_forcedSlice) return g_forcedThreads;
  if (bytes < 8 * kMinSlice) return 0;
  // One core is the reader's own: the threads would only take turns with it.
  unsigned cores = kt::threads::coresPerDrawing();
  if (cores < 2) return 0;
  return static_cast<unsigned>(
      std::min<std::size_t>({8, cores, bytes / (kSlicesPerThread * kMinSlice)}));
}

UnitScan::UnitScan(const char* begin, const char* end, const OdString& fileName,
                   unsigned threads)
    : m_begin(begin), m_end(end), m_file(fileName) {
  std::size_t bytes = static_cast<std::size_t>(end - begin);
  std::size_t count = g_forcedSlice ? bytes / g_forcedSlice
                                    : std::min(threads * kSlicesPerThread, bytes / kMinSlice);
  count = std::max<std::size_t>(1, count);
  m_slices.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    m_slices[k].lo = begin + bytes * k / count;
    m_slices[k].hi = begin + bytes * (k + 1) / count;
  }
  // A system that starts fewer threads than asked leaves their slices to those that did
  // start, or to this one when none did: the scan is only slower, never stuck or ended.
  m_window = 2 * std::max(1u, threads);
  try {
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { work(); });
  } catch (...) {
  }
  if (m_threads.empty()) {
    m_window = SIZE_MAX;  // all of it now, before the reader takes any
    work();
  }
}

UnitScan::~UnitScan() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_wantedChanged.notify_all();
  for (std::thread& t : m_threads) t.join();
}

UnitScan::Slice& UnitScan::slice(std::size_t k) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (k > m_wanted) {
    m_wanted = k;
    m_wantedChanged.notify_all();
  }
  m_doneChanged.wait(lock, [&] { return m_slices[k].done; });
  return m_slices[k].slice;
}

const char* UnitScan::firstNul() {
  const char* nul = nullptr;
  for (std::size_t k = 0; k < m_slices.size() && !nul; ++k) {
    slice(k);
    nul = m_slices[k].nul;
  }
  return nul;
}

void UnitScan::work() {
  for (std::size_t k; !m_stop && (k = m_nextSlice++) < m_slices.size();) {
    {
      // No further ahead of the reader than keeps every thread busy: the notes of slices
      // it has not taken yet would otherwise add up to a tenth of the drawing's memory.
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wantedChanged.wait(lock, [&] { return m_stop || k < m_wanted + m_window; });
      if (m_stop) return;
    }
    try {
      scan(k);
    } catch (...) {
      // No memory for the slice's notes (an exception leaving a thread ends the program):
      // the slice is left to the reader, which reads it itself and says what went wrong.
      m_slices[k].slice = Slice();
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_slices[k].done = true;
    }
    m_doneChanged.notify_all();
  }
}

// The first line of slice k that is "0" followed by a line that is no group code. A value
// line is followed by a code line, so in a file the tokenizer reads that pair can only be a
// group 0 with its value. Null when the slice has none (and for the first slice, which
// starts where the text does).
const char* UnitScan::firstUnitIn(std::size_t k) const {
  if (k == 0) return nullptr;
  const Part& part = m_slices[k];
  const char* p = part.lo;
  // From the start of a line: the byte before lo ends one, or the line is skipped.
  if (p[-1] != '\n') {
    const char* eol = lineEnd(p, m_end);
    if (!eol) return nullptr;
    p = eol + 1;
  }
  while (p < part.hi) {
    const char* eol = lineEnd(p, m_end);
    if (!eol) return nullptr;
    if (isZeroCodeLine(p, eol)) {
      const char* next = eol + 1;
      const char* nextEol = next < m_end ? lineEnd(next, m_end) : nullptr;
      const char* nextEnd = nextEol ? nextEol : m_end;
      if (next < m_end && !couldBeCodeLine(next, nextEnd)) return p;
    }
    p = eol + 1;
  }
  return nullptr;
}

// Where slice k's reading stops: the first unit of the next slice that has one.
const char* UnitScan::stopOf(std::size_t k) const {
  for (std::size_t j = k + 1; j < m_slices.size(); ++j) {
    if (const char* first = firstUnitIn(j)) return first;
  }
  return m_end;
}

void UnitScan::scan(std::size_t k) {
  Part& part = m_slices[k];
  part.nul = static_cast<const char*>(
      std::memchr(part.lo, '\0', static_cast<std::size_t>(part.hi - part.lo)));
  const char* from = k == 0 ? m_begin : firstUnitIn(k);
  if (!from) return;
  const char* stop = stopOf(k);
  Slice& out = part.slice;
  out.units.reserve(static_cast<std::size_t>(stop - from) / 150 + 16);
  Tokenizer tz(from, m_end, m_file, 0);
  TypeCodes types;
  RawTag t;
  const char* firstStart = nullptr;  // of the first unit
  const char* unitStart = nullptr;   // of the unit being read
  long firstLine = 0;
  ScannedUnit* u = nullptr;
  int handleCode = 5;
  int braces = 0;
  bool sawOwner = false;
  // The unit being read ends at `at`; false when it is too long to say in its length.
  auto close = [&](const char* at) {
    if (!u) return true;
    if (at - unitStart > static_cast<std::ptrdiff_t>(UINT32_MAX)) return false;
    u->length = static_cast<uint32_t>(at - unitStart);
    return true;
  };
  bool complete = false;
  try {
    while (!m_stop) {
      if (tz.position() >= stop) {
        // Past the next slice's first unit without meeting it: this slice was cut into
        // at no group 0, and its last unit is unfinished.
        complete = tz.position() == stop;
        break;
      }
      tz.next(t);
      if (t.code == 0) {
        // A slice ends before what its units cannot say (their length or line).
        if (!close(t.start) || t.line - firstLine > static_cast<long>(ScannedUnit::kMaxLine)) {
          break;
        }
        if (!firstStart) {
          firstStart = t.start;
          firstLine = t.line;
        }
        out.units.emplace_back();
        u = &out.units.back();
        unitStart = t.start;
        u->line = static_cast<uint32_t>(t.line - firstLine);
        u->flags = ScannedUnit::kPlain;
        handleCode = types.handleCode(trim(t.value));
        braces = 0;
        sawOwner = false;
        continue;
      }
      if (!u) continue;  // before the first group 0 of the text
      switch (t.code) {
        case 5:
        case 105:
          if (t.code == handleCode && !u->handle) {
            std::optional<uint64_t> h = parseHandle(t.value);
            // The reader says what is wrong with it, at its line.
            if (!h && !trim(t.value).empty()) u->flags &= ~ScannedUnit::kPlain;
            if (h) u->handle = *h;
          }
          break;
        case 102:
          if (!t.value.empty() && t.value[0] == '{') ++braces;
          else if (braces > 0) --braces;
          break;
        case 330:
          if (!sawOwner && braces == 0) {
            sawOwner = true;
            u->owner = parseHandle(t.value).value_or(0);
          }
          break;
        case 66:
          u->flags = parseInt(t.value).value_or(0) != 0 ? u->flags | ScannedUnit::kAttribs
                                                         : u->flags & ~ScannedUnit::kAttribs;
          break;
        case 67:
          u->flags = parseInt(t.value).value_or(0) != 0 ? u->flags | ScannedUnit::kPaper
                                                         : u->flags & ~ScannedUnit::kPaper;
          break;
        case 100:
          u->flags |= ScannedUnit::kSubclass;
          break;
        default:
          break;
      }
    }
  } catch (...) {
    complete = false;  // the tokenizer failed in this unit: the reader reads it itself
  }
  if (complete && !close(tz.position())) complete = false;
  long endLine = complete ? tz.line() : (u ? firstLine + u->line : firstLine);
  if (!complete && u) {
    out.units.pop_back();  // unfinished: the slice ends where it starts
    if (out.units.empty()) return;
  }
  if (out.units.empty()) return;
  out.first = firstStart;
  out.end = complete ? tz.position() : unitStart;
  out.lines = static_cast<uint32_t>(endLine - firstLine);
}

}  // namespace kt::dxf
