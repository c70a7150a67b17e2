// Mixing a colour into another by a coverage or an alpha of 0..255, exactly as
// (s * a + d * (255 - a)) / 255 for each channel, without a division: red and blue side by
// side in one word (each sum stays below 65,536), and x / 255 as (x + 1 + (x >> 8)) >> 8, which
// is exact for every x up to 255 * 255. Pixels are 0x00RRGGBB; the result has no top byte.
#pragma once

#include <cstdint>

namespace quilla::gdi {

inline std::uint32_t BlendOver(std::uint32_t source, std::uint32_t dest, unsigned a) {
  const unsigned ia = 255 - a;
  std::uint32_t rb = (source & 0x00FF00FFu) * a + (dest & 0x00FF00FFu) * ia;
  rb = ((rb + 0x00010001u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t g = ((source >> 8) & 0xFFu) * a + ((dest >> 8) & 0xFFu) * ia;
  g = (g + 1 + (g >> 8)) >> 8;
  return rb | (g << 8);
}

// Every coverage of one colour over one background, looked up: text drawn on its own opaque
// cell meets the same background at nearly every pixel.
class CoverageTable {
 public:
  CoverageTable(std::uint32_t colour, std::uint32_t background) : colour_(colour), background_(background) {
    for (unsigned a = 0; a < 256; ++a) mixed_[a] = BlendOver(colour, background, a);
  }
  std::uint32_t colour() const { return colour_; }
  std::uint32_t background() const { return background_; }
  // The colour at coverage a over dest.
  std::uint32_t Over(std::uint32_t dest, unsigned a) const {
    return dest == background_ ? mixed_[a] : BlendOver(colour_, dest, a);
  }

 private:
  std::uint32_t colour_, background_;
  std::uint32_t mixed_[256];
};

}  // namespace quilla::gdi
