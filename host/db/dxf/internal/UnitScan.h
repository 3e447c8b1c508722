// Threads that read a big DXF text ahead of the reader, one slice each, and note per object
// what the reader needs of its groups, so that the reader itself only walks the objects.
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace kt::dxf {

/// The handle group of a record type: 105 for dimension styles, 5 for every other type.
int handleCodeOfType(std::string_view type);

/// What one unit (a group 0 and the groups up to the next group 0) holds that the reader's
/// scan looks at: the first handle, the first owner outside 102 braces, the last 66 and 67.
struct ScannedUnit {
  enum Flag : uint8_t {
    kPlain = 1,       // nothing in it the reader must see group by group (a bad handle)
    kAttribs = 2,     // 66 / nonzero last
    kPaper = 4,       // 67 / nonzero last
    kSubclass = 8,    // a 100 group
  };
  static constexpr uint32_t kMaxLine = (1u << 28) - 1;
  uint64_t handle = 0;  // 0: none
  uint64_t owner = 0;   // 0: none or unreadable
  uint32_t length = 0;  // bytes up to the next unit
  // Line of its group 0, counted from the slice's first unit (0); with the flags in one
  // word, since a big drawing's scan holds a unit per object.
  uint32_t line : 28;
  uint32_t flags : 4;
  ScannedUnit() : line(0), flags(0) {}
};

/// Scans [begin, end) on `threads` threads in slices of about equal size. A slice starts at
/// a line "0" followed by a line that is no group code: in a well-formed file that can only
/// be a group 0, so the slice is read as the reader would read it from there. The reader
/// takes a slice's units only where its own reading arrives at the slice's first unit; a
/// slice that was cut into wrongly (a damaged file) is therefore never used, and a slice
/// where the tokenizer failed ends before the unit that failed (the reader reads that one
/// itself and raises the error with its line). The destructor stops and joins the threads.
class KT_DB_EXPORT UnitScan {
 public:
  struct Slice {
    const char* first = nullptr;  // its first unit; null when it has none
    const char* end = nullptr;    // the end of its last unit
    uint32_t lines = 0;           // lines from `first` to `end`
    std::vector<ScannedUnit> units;
  };

  /// The threads to use for `bytes` of text: none (the reader reads alone) for small ones.
  static unsigned threadsFor(std::size_t bytes);
  /// For tests: every text read on `threads` threads (0: none) in slices of `sliceBytes`, so
  /// that small texts are cut at many places; sliceBytes 0 goes back to the default. Set
  /// it while nothing is being read.
  static void forceForTesting(unsigned threads, std::size_t sliceBytes);

  UnitScan(const char* begin, const char* end, const OdString& fileName, unsigned threads);
  ~UnitScan();
  UnitScan(const UnitScan&) = delete;
  UnitScan& operator=(const UnitScan&) = delete;

  std::size_t sliceCount() const { return m_slices.size(); }
  /// Slice k once scanned (waits for it); its units may be released afterwards.
  Slice& slice(std::size_t k);
  /// The first NUL byte of the text, null when it has none (waits for every slice).
  const char* firstNul();

 private:
  struct Part {
    const char* lo;
    const char* hi;
    const char* first = nullptr;
    const char* nul = nullptr;
    bool done = false;
    Slice slice;
  };
  void work();
  void scan(std::size_t k);
  const char* firstUnitIn(std::size_t k) const;
  const char* stopOf(std::size_t k) const;

  const char* m_begin;
  const char* m_end;
  const OdString& m_file;
  std::vector<Part> m_slices;
  std::atomic<std::size_t> m_nextSlice{0};
  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  std::condition_variable m_doneChanged;
  // Under m_mutex: the last slice the reader asked for, and how many slices past it the
  // threads may scan.
  std::size_t m_wanted = 0;
  std::size_t m_window = SIZE_MAX;
  std::condition_variable m_wantedChanged;
  std::vector<std::thread> m_threads;
};

}  // namespace kt::dxf
