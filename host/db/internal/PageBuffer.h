// A buffer of whole memory pages, for the bytes of a file read (internal).
#pragma once

#include "db/DbExport.h"

#include <cstddef>

namespace kt {

/// Memory for a file's bytes, in huge pages for big files (else with its pages in place from
/// the start): a big file is read into it without the cost of faulting each 4 KB page in on
/// first touch (or of zeroing a string first). Read-only once `seal` is called.
class KT_DB_EXPORT PageBuffer {
 public:
  PageBuffer() = default;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;
  ~PageBuffer();

  /// Gives `size` writable bytes; false when the memory cannot be had.
  bool allocate(std::size_t size);
  /// Reads the first `size()` bytes of the file `fd` into the buffer, on up to `threads`
  /// threads for a big one (each reads and faults in its own part, so the kernel's clearing
  /// of the pages and the copy are shared out). 0 when all were read; an errno; or -1 when
  /// the file ended early (it changed while being read).
  int readFile(int fd, unsigned threads);
  /// Makes the bytes read-only: nothing may change the text stubs point into.
  void seal();
  char* data() const { return m_data; }
  std::size_t size() const { return m_size; }

 private:
  char* m_base = nullptr;  // the mapping
  char* m_data = nullptr;  // where the bytes start in it
  std::size_t m_size = 0;
  std::size_t m_mapped = 0;
};

}  // namespace kt
