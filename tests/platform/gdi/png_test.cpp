// PNG decoding and writing, and SHLoadImageFile's device paths.
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/device.h"
#include "tests/platform/gdi/gdi_test_util.h"

namespace quilla::gdi::testing {
namespace {

std::vector<std::uint8_t> Encode(png_uint_32 w, png_uint_32 h, png_uint_32 format, const void* pixels,
                                 const void* colormap = nullptr, png_uint_32 entries = 0) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  image.colormap_entries = entries;
  png_alloc_size_t size = 0;
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colormap), 0);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap), 0);
  out.resize(size);
  return out;
}

std::vector<std::uint32_t> Pixels(HBITMAP b) {
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  const auto* p = static_cast<const std::uint32_t*>(bm.bmBits);
  return std::vector<std::uint32_t>(p, p + bm.bmWidth * bm.bmHeight);
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  const auto n = static_cast<std::uint32_t>(data.size());
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(n >> s));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
  for (int s : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(crc >> s));
}

TEST(PngTest, RgbRoundTripThroughWritePng) {
  Surface s;
  s.Resize(3, 2);
  s.pixels = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456, 0x00FFFFFF, 0x00000000};
  const std::string path = ::testing::TempDir() + "gdi_roundtrip.png";
  ASSERT_TRUE(WritePng(s, path));
  HBITMAP b = LoadPngFile(path);
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  EXPECT_EQ(Pixels(b), s.pixels);
  DeleteObject(b);
  std::filesystem::remove(path);
  EXPECT_FALSE(WritePng(s, "/nonexistent-dir/x.png"));
  Surface empty;
  EXPECT_FALSE(WritePng(empty, path));
}

TEST(PngTest, PaletteImage) {
  const std::uint8_t colormap[] = {255, 0, 0, 0, 0, 255};  // red, blue
  const std::uint8_t indices[] = {0, 1, 1, 0};
  auto bytes = Encode(2, 2, PNG_FORMAT_RGB_COLORMAP, indices, colormap, 2);
  HBITMAP b = LoadPngMemory(bytes.data(), bytes.size());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Pixels(b), (std::vector<std::uint32_t>{0x00FF0000, 0x000000FF, 0x000000FF, 0x00FF0000}));
  DeleteObject(b);
}

TEST(PngTest, RgbaKeepsAlphaForAlphaBlend) {
  // Opaque red, transparent green, half-transparent white.
  const std::uint8_t rgba[] = {255, 0, 0, 255, 0, 255, 0, 0, 255, 255, 255, 128};
  auto bytes = Encode(3, 1, PNG_FORMAT_RGBA, rgba);
  HBITMAP b = LoadPngMemory(bytes.data(), bytes.size());
  ASSERT_NE(b, nullptr);
  // Colours are premultiplied: the transparent pixel is black, as a colour key expects.
  EXPECT_EQ(Pixels(b)[1], 0u);
  HDC src = CreateCompatibleDC(nullptr);
  SelectObject(src, b);
  HDC dst = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(dst, 3, 1);  // black
  SelectObject(dst, canvas);
  AlphaBlend(dst, 0, 0, 3, 1, src, 0, 0, 3, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
  EXPECT_EQ(GetPixel(dst, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dst, 2, 0), RGB(128, 128, 128));
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(b);
  DeleteObject(canvas);
}

TEST(PngTest, BrokenInputGivesNull) {
  Surface s;
  s.Resize(16, 16, 0x00336699);
  const std::string path = ::testing::TempDir() + "gdi_valid.png";
  ASSERT_TRUE(WritePng(s, path));
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  ASSERT_NE(LoadPngMemory(bytes.data(), bytes.size()), nullptr);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
  };
  std::vector<Case> cases;
  cases.push_back({"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2))});
  cases.push_back({"signature only", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8)});
  cases.push_back({"empty", {}});
  cases.push_back({"not a png", std::vector<std::uint8_t>(64, 0x41)});
  auto corrupt = bytes;
  for (std::size_t i = 40; i < corrupt.size() - 12; i += 3) corrupt[i] ^= 0x5A;
  cases.push_back({"corrupt data", corrupt});
  // A valid header announcing 100,000 × 100,000 pixels.
  std::vector<std::uint8_t> huge = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Chunk(huge, "IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0});
  Chunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  Chunk(huge, "IEND", {});
  cases.push_back({"100000 x 100000", huge});
  for (const auto& c : cases) EXPECT_EQ(LoadPngMemory(c.data.data(), c.data.size()), nullptr) << c.name;
  EXPECT_EQ(LoadPngMemory(nullptr, 0), nullptr);
  EXPECT_EQ(LoadPngFile("/nonexistent/file.png"), nullptr);
}

TEST(PngTest, ShLoadImageFileReadsDevicePathsInsideTheRoot) {
  const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "gdi_device_root";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "Program Files" / "Quilla" / "ImageBig");
  quilla::device::SetRoot(root.string());
  Surface s;
  s.Resize(5, 4, 0x00FF00FF);
  ASSERT_TRUE(WritePng(s, (root / "Program Files" / "Quilla" / "ImageBig" / "01.png").string()));
  ASSERT_TRUE(WritePng(s, (root.parent_path() / "outside.png").string()));

  HBITMAP b = SHLoadImageFile(u"\\Program Files\\Quilla\\ImageBig\\\\01.png");
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  GetObject(b, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 4);
  // The bitmap serves as a blit source once selected into a memory DC.
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, b);
  EXPECT_EQ(GetPixel(mem, 4, 3), RGB(255, 0, 255));
  DeleteDC(mem);
  DeleteObject(b);
  EXPECT_NE(SHLoadImageFile(u"/Program Files/Quilla/ImageBig/01.png"), nullptr);
  EXPECT_EQ(SHLoadImageFile(u"\\..\\outside.png"), nullptr);
  EXPECT_EQ(SHLoadImageFile(u"\\Program Files\\missing.png"), nullptr);
  EXPECT_EQ(SHLoadImageFile(u""), nullptr);
  EXPECT_EQ(SHLoadImageFile(nullptr), nullptr);
  std::filesystem::remove(root.parent_path() / "outside.png");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace quilla::gdi::testing
