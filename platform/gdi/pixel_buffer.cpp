#include "platform/gdi/pixel_buffer.h"

#include <cstdlib>

namespace quilla::gdi {

bool PixelBuffer::Reset(std::size_t count) {
  Free();
  if (count == 0) return true;
  // calloc, not a fill: memory new to the process is zero already and stays untouched (and
  // costs nothing) until it is drawn into, while memory the heap hands out again is cleared.
  void* block = std::calloc(count, sizeof(std::uint32_t));
  if (block == nullptr) return false;
  data_ = static_cast<std::uint32_t*>(block);
  size_ = count;
  return true;
}

void PixelBuffer::Free() {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace quilla::gdi
