#pragma once

#include <cstddef>
#include <span>

namespace morvantide::platform {

// A read buffer of whole pages mapped from the system for it alone: its pages are taken up at
// once when it is made (one call costs less processor time than a fault at the first write of
// each page), and all of them go back to the system when the buffer is destroyed (a buffer from
// the heap of a short-lived thread stays with the process).
class PageBuffer {
 public:
  // Throws std::bad_alloc when the system has no room.
  explicit PageBuffer(std::size_t bytes);
  ~PageBuffer();
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  std::span<std::byte> bytes() const { return {data_, size_}; }

 private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace morvantide::platform
