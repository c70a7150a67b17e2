// PixelBuffer: a bitmap's pixels, a zero-filled block of 32-bit values sized once. Zero
// without a fill: a block new to the process costs memory only for the rows drawn into it (a
// window's back buffer made at a size larger than the part it ever shows).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quilla::gdi {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;
  ~PixelBuffer() { Free(); }

  // count zero pixels in place of the block before; false (and empty) when there is no memory
  // for them.
  bool Reset(std::size_t count);

  std::uint32_t* data() { return data_; }
  const std::uint32_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::uint32_t& operator[](std::size_t i) { return data_[i]; }
  std::uint32_t operator[](std::size_t i) const { return data_[i]; }
  std::uint32_t* begin() { return data_; }
  std::uint32_t* end() { return data_ + size_; }

 private:
  void Free();

  std::uint32_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quilla::gdi
