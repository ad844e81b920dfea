/*
 * Backs a PageBuffer with private anonymous memory whose pages are populated when mapped; a size
 * of zero maps nothing, and a failed mapping throws bad_alloc.
 */
#include "platform/page_buffer.h"

#include <sys/mman.h>

#include <new>

namespace morvantide::platform {

PageBuffer::PageBuffer(std::size_t bytes) : size_(bytes) {
  if (bytes == 0) return;
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<std::byte*>(mapped);
}

PageBuffer::~PageBuffer() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

}  // namespace morvantide::platform
