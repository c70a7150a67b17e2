// PNG images through libpng's simplified interface: decoding into bitmaps (size capped, every
// failure gives NULL) and writing the screen surface.
#include <png.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/internal.h"
#include "platform/sys/paths.h"
#include "platform/text_file.h"

namespace quilla::gdi {

HBITMAP LoadPngMemory(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, data, size) == 0) {
    png_image_free(&image);
    return nullptr;
  }
  const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  if (image.width == 0 || image.height == 0 || image.width > kMaxImageSide || image.height > kMaxImageSide ||
      static_cast<unsigned long long>(image.width) * image.height > kMaxImagePixels) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->width = static_cast<int>(image.width);
  bitmap->height = static_cast<int>(image.height);
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  if (!bitmap->pixels.Reset(count)) {
    png_image_free(&image);
    return nullptr;
  }
  if (png_image_finish_read(&image, nullptr, bitmap->pixels.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return nullptr;
  }
  png_image_free(&image);
  if (hasAlpha) {
    bitmap->alpha.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t v = bitmap->pixels[i];
      const unsigned a = v >> 24;
      bitmap->alpha[i] = static_cast<std::uint8_t>(a);
      const unsigned r = ((v >> 16) & 0xFF) * a / 255, g = ((v >> 8) & 0xFF) * a / 255, b = (v & 0xFF) * a / 255;
      bitmap->pixels[i] = (r << 16) | (g << 8) | b;
    }
  } else {
    for (std::uint32_t& v : bitmap->pixels) v &= 0xFFFFFFu;
  }
  return RegisterBitmap(std::move(bitmap));
}

HBITMAP LoadPngFile(const std::string& hostPath) {
  const std::optional<std::string> bytes = quilla::text_file::Read(hostPath, static_cast<std::size_t>(kMaxImageFileBytes));
  if (!bytes || bytes->empty()) return nullptr;
  return LoadPngMemory(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
}

bool WritePng(const Surface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != static_cast<std::size_t>(surface.width) * static_cast<std::size_t>(surface.height))
    return false;
  std::vector<std::uint8_t> rgb(surface.pixels.size() * 3);
  for (std::size_t i = 0; i < surface.pixels.size(); ++i) {
    const std::uint32_t v = surface.pixels[i];
    rgb[3 * i] = static_cast<std::uint8_t>(v >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(v);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace quilla::gdi

HBITMAP SHLoadImageFile(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  const std::optional<std::string> host = quilla::sys::HostPath(std::u16string_view(path));
  if (!host || host->empty()) return nullptr;
  return quilla::gdi::LoadPngFile(*host);
}
