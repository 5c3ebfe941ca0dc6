/*
 * Checks DecodeByteRuns on two encodings. In the first, a header of three distinct marker bytes is
 * followed by data in which each marker starts a run with a 1-, 2- or 4-byte little-endian count.
 * In the second, a two-byte zero header is followed by control bytes that choose either a stretch
 * of literals or a repeated byte. Every input passes through Decode, which runs the decoder on an
 * exact-size copy and frees its output. Damaged inputs, and outputs larger than the limit, must
 * fail and yield no data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/byte_run_decoder.h"
#include "runtime/memory_zone.h"

namespace tapsmith {
namespace {

using Bytes = std::vector<uint8_t>;

// Decodes and hands back the output; `ok` tells success.
Bytes Decode(const Bytes& input, bool& ok, std::size_t limit = kByteRunDefaultLimit) {
  // A copy of exactly the input's size, so reading past it would be caught
  // by the sanitizer build.
  auto* exact = new uint8_t[input.size() ? input.size() : 1];
  // The copy is freed right after decoding, before the result is read, so the test also shows that
  // the output does not point into the input.
  std::copy(input.begin(), input.end(), exact);
  ByteRunResult result = DecodeByteRuns(exact, input.size(), limit);
  delete[] exact;
  ok = result.ok;
  Bytes output(result.data, result.data + result.length);
  // A failed decode must not hand back a partial buffer.
  if (!result.ok) {
    EXPECT_EQ(result.data, nullptr);
  }
  ZoneFree(result.data);
  return output;
}

// Repeat and Join build expected outputs, such as a literal, five copies of a byte, then another
// literal.
Bytes Repeat(uint8_t value, std::size_t count) { return Bytes(count, value); }
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(ByteRunDecoder, MarkerEncoding) {
  struct Case {
    const char* name;
    Bytes input, output;
  } cases[] = {
      {"header only", {0xF0, 0xF1, 0xF2}, {}},
      {"literals", {0xF0, 0xF1, 0xF2, 'a', 'b', 'c'}, {'a', 'b', 'c'}},
      {"1-byte count", {0xF0, 0xF1, 0xF2, 'x', 0xF0, 5, 'y', 'z'}, Join({{'x'}, Repeat('y', 5), {'z'}})},
      {"2-byte count", {0xF0, 0xF1, 0xF2, 0xF1, 0x2C, 0x01, 7}, Repeat(7, 300)},
      {"4-byte count", {0xF0, 0xF1, 0xF2, 0xF2, 0x01, 0x00, 0x01, 0x00, 0xF1}, Repeat(0xF1, 65537)},
      {"count 0 gives nothing", {0xF0, 0xF1, 0xF2, 'a', 0xF0, 0, 'q', 0xF2, 0, 0, 0, 0, 'q', 'b'}, {'a', 'b'}},
      {"marker value escaped by a run", {1, 2, 3, 2, 1, 0, 3, 1, 1, 1}, {3, 1}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Decode(c.input, ok), c.output) << c.name;
    EXPECT_TRUE(ok) << c.name;
  }
}

TEST(ByteRunDecoder, ControlEncoding) {
  struct Case {
    const char* name;
    Bytes input, output;
  } cases[] = {
      {"header only", {0, 0}, {}},
      {"one literal", {0, 0, 0x80, 'a'}, {'a'}},
      {"128 literals", Join({{0, 0, 0xFF}, Repeat('L', 128)}), Repeat('L', 128)},
      {"shortest run", {0, 0, 0x00, 'r'}, {'r', 'r'}},
      {"longest run", {0, 0, 0x7F, 'r'}, Repeat('r', 129)},
      {"mixed", {0, 0, 0x81, 'a', 'b', 0x01, 0, 0x80, 'c'}, {'a', 'b', 0, 0, 0, 'c'}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    EXPECT_EQ(Decode(c.input, ok), c.output) << c.name;
    EXPECT_TRUE(ok) << c.name;
  }
}

TEST(ByteRunDecoder, DamagedInputFailsWithoutOutput) {
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"shorter than a header", {0}},
      {"two markers only", {0xF0, 0xF1}},
      {"markers not distinct", {0xF0, 0xF0, 0xF2, 'a'}},
      {"first and last marker equal", {0xF0, 0xF1, 0xF0, 'a'}},
      {"1-byte run without its value", {0xF0, 0xF1, 0xF2, 'a', 0xF0, 3}},
      {"2-byte run cut in its count", {0xF0, 0xF1, 0xF2, 0xF1, 0x10}},
      {"4-byte run cut in its count", {0xF0, 0xF1, 0xF2, 0xF2, 1, 0, 0}},
      {"marker last", {0xF0, 0xF1, 0xF2, 'a', 0xF2}},
      {"literals cut short", {0, 0, 0x83, 'a', 'b'}},
      {"run without its value", {0, 0, 0x80, 'a', 0x05}},
  };
  for (const Case& c : cases) {
    bool ok = true;
    EXPECT_TRUE(Decode(c.input, ok).empty()) << c.name;
    EXPECT_FALSE(ok) << c.name;
  }
}

TEST(ByteRunDecoder, OutputBeyondTheLimitFails) {
  // A 4-byte count of 0xFFFFFFFF must fail against the default limit instead of allocating.
  Bytes huge = {0xF0, 0xF1, 0xF2, 0xF2, 0xFF, 0xFF, 0xFF, 0xFF, 'h'};  // 4 GiB of 'h'
  bool ok = true;
  EXPECT_TRUE(Decode(huge, ok).empty());
  EXPECT_FALSE(ok);
  // The count 0x00 0x10 is 0x1000 = 4096, so a limit of 4096 passes and 4095 fails: the limit
  // includes its own value.
  Bytes exact = {0xF0, 0xF1, 0xF2, 0xF1, 0x00, 0x10, 'e'};  // 4096 bytes
  EXPECT_EQ(Decode(exact, ok, 4096).size(), 4096u);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(Decode(exact, ok, 4095).empty());
  EXPECT_FALSE(ok);
}

TEST(ByteRunDecoder, LargeOutputsGrowAcrossManySteps) {
  // Many short runs and literals: the buffer grows far past its first step.
  Bytes input = {0, 0};
  Bytes expected;
  // Each step adds a run whose control byte is i % 100, which is below 0x80, so it repeats its
  // byte i % 100 + 2 times, then a single literal via 0x80. About a million output bytes come from
  // 80,000 input bytes.
  for (int i = 0; i < 20000; ++i) {
    auto value = static_cast<uint8_t>(i * 13);
    input.push_back(static_cast<uint8_t>(i % 100));
    input.push_back(value);
    expected.insert(expected.end(), static_cast<std::size_t>(i % 100) + 2, value);
    input.push_back(0x80);
    input.push_back(static_cast<uint8_t>(i));
    expected.push_back(static_cast<uint8_t>(i));
  }
  bool ok = false;
  EXPECT_EQ(Decode(input, ok), expected);
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace tapsmith
