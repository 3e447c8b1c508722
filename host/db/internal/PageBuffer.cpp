// A buffer of whole memory pages, for the bytes of a file read.
#include "db/internal/PageBuffer.h"

#include <sys/mman.h>

namespace kt {

PageBuffer::~PageBuffer() {
  if (m_data) ::munmap(m_data, m_mapped);
}

bool PageBuffer::allocate(std::size_t size) {
  if (m_data) ::munmap(m_data, m_mapped);
  m_data = nullptr;
  m_size = m_mapped = 0;
  std::size_t mapped = size ? size : 1;
  void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (p == MAP_FAILED) return false;
  m_data = static_cast<char*>(p);
  m_size = size;
  m_mapped = mapped;
  return true;
}

void PageBuffer::seal() {
  if (m_data) ::mprotect(m_data, m_mapped, PROT_READ);
}

}  // namespace kt
