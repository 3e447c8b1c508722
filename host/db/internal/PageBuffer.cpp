// A buffer of whole memory pages, for the bytes of a file read.
#include "db/internal/PageBuffer.h"

#include "db/internal/OnThreads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace kt {

namespace {
constexpr std::size_t kHugePage = 2u << 20;
}

PageBuffer::~PageBuffer() {
  if (m_base) ::munmap(m_base, m_mapped);
}

bool PageBuffer::allocate(std::size_t size) {
  if (m_base) ::munmap(m_base, m_mapped);
  m_base = m_data = nullptr;
  m_size = m_mapped = 0;
  std::size_t wanted = size ? size : 1;
  // Big files go into huge pages: the kernel clears and maps 2 MB at a time, which makes
  // reading the file into them about five times faster than into 4 KB pages faulted in
  // one by one (or populated first). The mapping is aligned so that whole huge pages fit.
  if (size >= 4 * kHugePage) {
    std::size_t mapped = wanted + kHugePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (p == MAP_FAILED) return false;
    auto at = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    if (::madvise(reinterpret_cast<void*>(at), wanted, MADV_HUGEPAGE) == 0) {
      m_base = static_cast<char*>(p);
      m_data = reinterpret_cast<char*>(at);
      m_size = size;
      m_mapped = mapped;
      return true;
    }
    ::munmap(p, mapped);
  }
  // Without huge pages: populated at once rather than faulted in page by page.
  void* p = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) return false;
  m_base = m_data = static_cast<char*>(p);
  m_size = size;
  m_mapped = wanted;
  return true;
}

int PageBuffer::readFile(int fd, unsigned threads) {
  // Parts of at least 8 MB: below that a thread costs more than it saves.
  constexpr std::size_t kMinPart = 8u << 20;
  std::size_t parts = std::clamp<std::size_t>(m_size / kMinPart, 1, std::max(1u, threads));
  std::atomic<int> error{0};
  auto readPart = [&](std::size_t i) {
    std::size_t at = m_size * i / parts, end = m_size * (i + 1) / parts;
    while (at < end && error.load(std::memory_order_relaxed) == 0) {
      ssize_t n = ::pread(fd, m_data + at, end - at, static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int expected = 0;
        error.compare_exchange_strong(expected, n < 0 ? errno : -1);
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  };
  kt::threads::onThreads(parts, readPart);
  return error;
}

void PageBuffer::seal() {
  if (m_base) ::mprotect(m_base, m_mapped, PROT_READ);
}

}  // namespace kt
