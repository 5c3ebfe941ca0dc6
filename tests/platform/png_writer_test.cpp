/*
 * Checks the PNG writers by writing pixel buffers to temporary files and reading them back through
 * a strict, independent decoder. The decoder verifies the signature, chunk order and chunk CRCs,
 * the zlib header, the stored deflate blocks and the Adler-32 checksum. It then unpacks the rows
 * into 0xAARRGGBB or 0x00RRGGBB values. The round-trip test compares these values with the source
 * buffer read through its stride, masking the top byte when alpha is off. The other tests expect
 * false for bad arguments or an unwritable path, and expect an invalid call to leave no file
 * behind.
 */
#include "platform/png_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tapsmith {
namespace {

// Bitwise CRC-32, deliberately written differently from the writer's table.
uint32_t BitwiseCrc(const uint8_t* data, size_t size) {
  // Reflected CRC-32, one bit per step. 0u - (crc & 1) turns the low bit into an all-ones or
  // all-zero mask, so the polynomial is xored in without a branch. The register starts at all ones
  // and is inverted at the end.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// PNG stores chunk lengths, dimensions and CRCs big-endian, and zlib stores its Adler-32 trailer
// the same way. For example, bytes 00 00 01 2C give 300.
uint32_t ReadBig32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Pixels are packed row after row, width per row, with no stride, so the test indexes them as y *
// width + x.
struct DecodedPng {
  uint32_t width = 0, height = 0;
  bool alpha = false;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB with alpha, else 0x00RRGGBB
};

// A strict decoder for what the writer may produce (8-bit RGB or RGBA,
// filter 0, stored deflate blocks). Any deviation fails the test with a message.
::testing::AssertionResult Decode(const std::string& path, DecodedPng& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return ::testing::AssertionFailure() << "cannot open " << path;
  std::vector<uint8_t> bytes;
  uint8_t buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);

  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || !std::equal(signature, signature + 8, bytes.begin()))
    return ::testing::AssertionFailure() << "bad signature";
  std::vector<uint8_t> zlib;
  bool sawHeader = false, sawEnd = false;
  size_t at = 8;
  // Each chunk has 12 bytes of framing: length (4), type (4), data and CRC (4). at must step from
  // chunk to chunk and land exactly on the end of the file.
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return ::testing::AssertionFailure() << "truncated chunk at " << at;
    uint32_t length = ReadBig32(&bytes[at]);
    // The check subtracts from the remaining size instead of adding to at. The 12-byte check above
    // makes the subtraction unable to wrap, and a huge length cannot overflow at + 12 + length.
    if (length > bytes.size() - at - 12) return ::testing::AssertionFailure() << "chunk overruns file";
    std::string type(bytes.begin() + at + 4, bytes.begin() + at + 8);
    const uint8_t* data = &bytes[at + 8];
    // The CRC covers the type and the data but not the length field. That is why it starts at at +
    // 4 and spans length + 4 bytes.
    if (BitwiseCrc(&bytes[at + 4], length + 4) != ReadBig32(data + length))
      return ::testing::AssertionFailure() << "CRC mismatch in " << type;
    // This runs after the CRC check, so any chunk following IEND fails, even a well-formed one.
    if (sawEnd) return ::testing::AssertionFailure() << "data after IEND";
    if (type == "IHDR") {
      if (sawHeader || length != 13) return ::testing::AssertionFailure() << "bad IHDR";
      out.width = ReadBig32(data);
      out.height = ReadBig32(data + 4);
      // IHDR bytes 8 to 12 must be: bit depth 8, colour type 2 (RGB) or 6 (RGBA), and compression,
      // filter and interlace method all 0.
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[10] || data[11] || data[12])
        return ::testing::AssertionFailure() << "not 8-bit RGB or RGBA, plain";
      out.alpha = data[9] == 6;
      sawHeader = true;
    } else if (type == "IDAT") {
      if (!sawHeader) return ::testing::AssertionFailure() << "IDAT before IHDR";
      // IDAT payloads are joined into one zlib stream, so the writer may split its data over any
      // number of IDAT chunks.
      zlib.insert(zlib.end(), data, data + length);
    } else if (type == "IEND") {
      sawEnd = true;
    } else {
      return ::testing::AssertionFailure() << "unexpected chunk " << type;
    }
    at += 12 + length;
  }
  if (!sawEnd) return ::testing::AssertionFailure() << "no IEND";

  // Six bytes is the smallest stream: a 2-byte header plus a 4-byte trailer. The method nibble
  // must be 8 (deflate), the header read big-endian must be a multiple of 31, and the
  // preset-dictionary bit must be clear. For example, 78 01 gives 30721 = 31 × 991.
  if (zlib.size() < 6 || (zlib[0] & 0x0F) != 8 || ((zlib[0] << 8) | zlib[1]) % 31 != 0 || (zlib[1] & 0x20))
    return ::testing::AssertionFailure() << "bad zlib header";
  std::vector<uint8_t> raw;
  size_t z = 2;
  for (bool last = false; !last;) {
    if (zlib.size() - z < 5) return ::testing::AssertionFailure() << "truncated deflate block";
    // Bit 0 of the block header is the final flag and bits 1 to 2 are the block type, which must
    // be 0 (stored). Reading the header as a whole byte works only because every earlier block was
    // also stored and so ended byte-aligned.
    if ((zlib[z] & 0x06) != 0) return ::testing::AssertionFailure() << "not a stored block";
    last = zlib[z] & 1;
    // LEN and NLEN are little-endian, and NLEN must be the ones' complement of LEN. A block holds
    // at most 65535 bytes, so the 1500 × 40 RGB case needs 40 × 4501 = 180040 bytes spread over
    // several blocks.
    uint32_t len = zlib[z + 1] | (zlib[z + 2] << 8);
    uint32_t nlen = zlib[z + 3] | (zlib[z + 4] << 8);
    if ((len ^ 0xFFFF) != nlen) return ::testing::AssertionFailure() << "LEN/NLEN mismatch";
    z += 5;
    if (zlib.size() - z < len) return ::testing::AssertionFailure() << "stored block overruns";
    raw.insert(raw.end(), zlib.begin() + z, zlib.begin() + z + len);
    z += len;
  }
  // After the final block exactly four bytes may remain: the big-endian Adler-32 of the
  // uncompressed data.
  if (zlib.size() - z != 4) return ::testing::AssertionFailure() << "bad zlib trailer size";
  // Adler-32: a starts at 1 and sums the bytes, and b sums the running a, both modulo 65521. The
  // result is b in the high half and a in the low half. A single byte 01 gives a = 2, b = 2, or
  // 00020002.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  if (ReadBig32(&zlib[z]) != ((b << 16) | a)) return ::testing::AssertionFailure() << "Adler-32 mismatch";

  const size_t samples = out.alpha ? 4 : 3;
  // Each row is a filter byte followed by 3 or 4 bytes per pixel. A 3 × 2 RGB image therefore
  // needs 2 × (1 + 9) = 20 raw bytes.
  size_t rowBytes = 1 + samples * size_t(out.width);
  if (raw.size() != rowBytes * out.height) return ::testing::AssertionFailure() << "wrong image data size";
  out.pixels.clear();
  for (uint32_t y = 0; y < out.height; ++y) {
    const uint8_t* row = &raw[y * rowBytes];
    // Only filter type 0 is accepted, so the samples can be copied exactly as stored.
    if (row[0] != 0) return ::testing::AssertionFailure() << "row filter " << int(row[0]);
    for (uint32_t x = 0; x < out.width; ++x) {
      const uint8_t* sample = row + 1 + samples * x;
      const uint32_t alpha = out.alpha ? uint32_t(sample[3]) << 24 : 0;
      out.pixels.push_back(alpha | (uint32_t(sample[0]) << 16) | (sample[1] << 8) | sample[2]);
    }
  }
  return ::testing::AssertionSuccess();
}

std::string TempPath(const char* name) {
  // TempDir returns a path ending in a separator, so the name is appended directly. The process id
  // keeps separate test processes from sharing a file.
  return ::testing::TempDir() + "png_writer_" + std::to_string(getpid()) + "_" + name + ".png";
}

TEST(PngWriter, RoundTripsPixelsWithStrideWithAndWithoutAlpha) {
  // Sizes chosen to cover one tiny image, a row wider than the writer's
  // conversion chunk and image data spanning several stored blocks. Without
  // alpha the top byte is ignored; with it, it is the alpha sample.
  struct Size { int width, height, stride; };
  for (bool alpha : {false, true}) {
    for (Size size : {Size{1, 1, 1}, Size{3, 2, 5}, Size{1500, 40, 1503}}) {
      // The buffer has stride columns per row, and the spare columns after width are filled with
      // noise too. A writer that ignored the stride would therefore produce mismatched pixels.
      std::vector<uint32_t> pixels(size_t(size.stride) * size.height);
      uint32_t seed = 12345;
      // The linear congruential sequence also fills the top byte of every pixel. Masking with kept
      // then shows that RGB output drops that byte and RGBA output keeps it as alpha.
      for (uint32_t& p : pixels) p = seed = seed * 1103515245u + 12345u;  // top byte noise too
      std::string path = TempPath("roundtrip");
      ASSERT_TRUE(alpha ? WritePngWithAlpha(path.c_str(), pixels.data(), size.width, size.height, size.stride)
                        : WritePng(path.c_str(), pixels.data(), size.width, size.height, size.stride));
      DecodedPng png;
      ASSERT_TRUE(Decode(path, png)) << size.width << "x" << size.height << " alpha " << alpha;
      ASSERT_EQ(png.alpha, alpha);
      ASSERT_EQ(png.width, uint32_t(size.width));
      ASSERT_EQ(png.height, uint32_t(size.height));
      const uint32_t kept = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
      for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
          ASSERT_EQ(png.pixels[size_t(y) * size.width + x], pixels[size_t(y) * size.stride + x] & kept)
              << x << "," << y << " alpha " << alpha;
      // The same path is reused for all six combinations, so each file is removed before the next
      // write.
      std::remove(path.c_str());
    }
  }
}

TEST(PngWriter, RejectsInvalidArgumentsWithoutTouchingTheFile) {
  std::string path = TempPath("invalid");
  // Any leftover file is removed first, so the access check at the end proves that none of the
  // rejected calls created the file. The calls cover a null path, null pixels, zero width,
  // negative height and a stride narrower than the width.
  std::remove(path.c_str());
  uint32_t pixels[4] = {};
  EXPECT_FALSE(WritePng(nullptr, pixels, 2, 2, 2));
  EXPECT_FALSE(WritePng(path.c_str(), nullptr, 2, 2, 2));
  EXPECT_FALSE(WritePng(path.c_str(), pixels, 0, 2, 2));
  EXPECT_FALSE(WritePng(path.c_str(), pixels, 2, -1, 2));
  EXPECT_FALSE(WritePng(path.c_str(), pixels, 2, 2, 1));
  EXPECT_FALSE(WritePngWithAlpha(path.c_str(), nullptr, 2, 2, 2));
  EXPECT_FALSE(WritePngWithAlpha(path.c_str(), pixels, 2, 2, 1));
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(PngWriter, ReportsUnwritablePath) {
  uint32_t pixel = 0;
  // The parent directory does not exist, so the file cannot be created, and both writers must
  // report that with false.
  EXPECT_FALSE(WritePng("/nonexistent-directory/x.png", &pixel, 1, 1, 1));
  EXPECT_FALSE(WritePngWithAlpha("/nonexistent-directory/x.png", &pixel, 1, 1, 1));
}

}  // namespace
}  // namespace tapsmith
