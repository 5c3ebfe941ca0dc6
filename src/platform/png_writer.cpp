#include "platform/png_writer.h"

#include <cstdio>
#include <cstring>

#include "runtime/memory_zone.h"

namespace tapsmith {
namespace {

// Table of the CRC of every byte value, built once on first use.
struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};

const CrcTable& Crc() {
  static const CrcTable table;
  return table;
}

// CRC-32 (ISO 3309 polynomial, reflected) continued from `crc`; start with 0.
uint32_t PngCrc32(uint32_t crc, const uint8_t* bytes, std::size_t count) {
  const CrcTable& table = Crc();
  crc = ~crc;
  for (std::size_t i = 0; i < count; ++i) crc = table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

// Largest payload of one stored deflate block.
constexpr std::size_t kStoredBlockMax = 65535;
// zlib header + block header + payload + Adler-32.
constexpr std::size_t kBlockBytes = 2 + 5 + kStoredBlockMax + 4;

// Streams the file: one IDAT chunk per stored block, so nothing larger than a
// block is ever held in memory.
class PngStream {
 public:
  // `block` holds kBlockBytes bytes.
  PngStream(std::FILE* file, uint8_t* block) : file_(file), block_(block) {
    block_[0] = 0x78;
    block_[1] = 0x01;
  }

  bool Chunk(const char type[4], const uint8_t* data, std::size_t size) {
    uint8_t head[8];
    PutBigEndian32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = PngCrc32(0, head + 4, 4);
    crc = PngCrc32(crc, data, size);
    uint8_t tail[4];
    PutBigEndian32(tail, crc);
    return Write(head, 8) && Write(data, size) && Write(tail, 4);
  }

  // Appends raw (filtered) image bytes to the zlib stream.
  bool Image(const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
      std::size_t take = kStoredBlockMax - blockFill_;
      if (take > count) take = count;
      std::memcpy(block_ + blockStart_ + blockFill_, bytes, take);
      UpdateAdler(bytes, take);
      blockFill_ += take;
      bytes += take;
      count -= take;
      if (blockFill_ == kStoredBlockMax && !FlushBlock(false)) return false;
    }
    return true;
  }

  // Ends the zlib stream (a final, possibly empty, block and the Adler-32).
  bool Finish() { return FlushBlock(true); }

 private:
  bool Write(const uint8_t* data, std::size_t size) {
    return size == 0 || std::fwrite(data, 1, size, file_) == size;
  }

  void UpdateAdler(const uint8_t* bytes, std::size_t count) {
    // 5552 is the largest run whose sums cannot overflow 32 bits before the modulo.
    while (count > 0) {
      std::size_t run = count < 5552 ? count : 5552;
      for (std::size_t i = 0; i < run; ++i) {
        adlerA_ += bytes[i];
        adlerB_ += adlerA_;
      }
      adlerA_ %= 65521;
      adlerB_ %= 65521;
      bytes += run;
      count -= run;
    }
  }

  bool FlushBlock(bool last) {
    uint8_t* header = block_ + blockStart_ - 5;
    header[0] = last ? 1 : 0;  // BFINAL, BTYPE = 00 (stored), byte aligned
    header[1] = static_cast<uint8_t>(blockFill_);
    header[2] = static_cast<uint8_t>(blockFill_ >> 8);
    header[3] = static_cast<uint8_t>(~blockFill_);
    header[4] = static_cast<uint8_t>(~blockFill_ >> 8);
    std::size_t size = blockStart_ + blockFill_;
    if (last) {
      PutBigEndian32(block_ + size, (adlerB_ << 16) | adlerA_);
      size += 4;
    }
    if (!Chunk("IDAT", block_, size)) return false;
    blockStart_ = 5;
    blockFill_ = 0;
    return true;
  }

  std::FILE* file_;
  // The first block is preceded by the zlib header (CMF 0x78: deflate with a
  // 32 KiB window; FLG 0x01 makes CMF*256+FLG a multiple of 31, level "fastest").
  uint8_t* block_;
  std::size_t blockStart_ = 2 + 5;
  std::size_t blockFill_ = 0;
  uint32_t adlerA_ = 1;
  uint32_t adlerB_ = 0;
};

// Colour types of the IHDR chunk.
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourRgba = 6;

bool WriteRows(PngStream& png, const uint32_t* pixels, int width, int height, int stride, bool alpha) {
  uint8_t header[13];
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = alpha ? kColourRgba : kColourRgb;
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering (each row says "none")
  header[12] = 0;  // not interlaced
  if (!png.Chunk("IHDR", header, sizeof header)) return false;

  // One row at a time through a small stack buffer, converted in pieces.
  constexpr int kChunkPixels = 1024;
  const int sampleCount = alpha ? 4 : 3;
  uint8_t row[4 * kChunkPixels];
  for (int y = 0; y < height; ++y) {
    const uint32_t* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    const uint8_t filterNone = 0;
    if (!png.Image(&filterNone, 1)) return false;
    for (int x = 0; x < width;) {
      int count = width - x < kChunkPixels ? width - x : kChunkPixels;
      uint8_t* out = row;
      for (int i = 0; i < count; ++i) {
        uint32_t p = source[x + i];
        *out++ = static_cast<uint8_t>(p >> 16);
        *out++ = static_cast<uint8_t>(p >> 8);
        *out++ = static_cast<uint8_t>(p);
        if (alpha) *out++ = static_cast<uint8_t>(p >> 24);
      }
      if (!png.Image(row, static_cast<std::size_t>(sampleCount * count))) return false;
      x += count;
    }
  }
  return png.Finish() && png.Chunk("IEND", nullptr, 0);
}

bool WriteAll(std::FILE* file, const uint32_t* pixels, int width, int height, int stride, bool alpha) {
  uint8_t* block = static_cast<uint8_t*>(ZoneAllocate(kBlockBytes));
  if (!block) return false;
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngStream png(file, block);
  bool written = std::fwrite(kSignature, 1, 8, file) == 8 && WriteRows(png, pixels, width, height, stride, alpha);
  ZoneFree(block);
  return written;
}

bool WriteFile(const char* path, const uint32_t* pixels, int width, int height, int strideInPixels, bool alpha) {
  if (!path || !pixels || width < 1 || height < 1 || strideInPixels < width) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  bool written = WriteAll(file, pixels, width, height, strideInPixels, alpha);
  if (std::fflush(file) != 0) written = false;
  if (std::fclose(file) != 0) written = false;
  if (!written) std::remove(path);
  return written;
}

}  // namespace

bool WritePng(const char* path, const uint32_t* pixels, int width, int height, int strideInPixels) {
  return WriteFile(path, pixels, width, height, strideInPixels, false);
}

bool WritePngWithAlpha(const char* path, const uint32_t* pixels, int width, int height, int strideInPixels) {
  return WriteFile(path, pixels, width, height, strideInPixels, true);
}

}  // namespace tapsmith
