// The nine writers of the taps export formats. Each appends the whole file to
// a byte string; the save sequence then writes it in one request.
#include <cmath>
#include <cstring>

#include "design/quantisation.h"
#include "exchange/export_formats.h"

namespace tapsmith {
namespace {

// Writes the low `bytes` bytes of `bits`, least significant first, so the output is little-endian
// whatever the host's byte order; `bytes` must not exceed 8, the buffer size. Example: bits 0x0102
// with bytes 2 appends 0x02, then 0x01.
void AppendLittleEndian(TextString& out, std::uint64_t bits, int bytes) {
  char buffer[8];
  for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  out.Append({buffer, static_cast<std::size_t>(bytes)});
}

// Copies each double's IEEE bit pattern into an integer with memcpy, which avoids reading the
// double through a pointer of another type, and appends its 8 bytes; the reserve makes room for
// exactly count * 8 more bytes.
void WriteRawDouble(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  out.Reserve(out.Length() + std::size_t{count} * 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, &taps[i], sizeof bits);
    AppendLittleEndian(out, bits, 8);
  }
}

// Rounded to nearest; a value beyond the single range becomes an infinity.
void WriteRawSingle(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  out.Reserve(out.Length() + std::size_t{count} * 4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto single = static_cast<float>(taps[i]);
    std::uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    AppendLittleEndian(out, bits, 4);
  }
}

// `format` takes the word's 16-bit two's-complement pattern.
void WriteWords(TextString& out, const double* taps, std::uint32_t first, std::uint32_t step,
                std::uint32_t lines, const char* format) {
  // Both line formats produce exactly 7 bytes ("%04X00\n" and "0x%04X\n"), so the reserve is
  // exact.
  out.Reserve(out.Length() + std::size_t{lines} * 7);
  for (std::uint32_t line = 0; line < lines; ++line) {
    // Line k reads tap first + k * step; the caller must keep the last such index below the tap
    // count.
    const std::int32_t word = TapToWord115(taps[first + line * step]);
    // Masking to 16 bits prints negative words as their two's-complement pattern: -32767 becomes
    // 0x8001, written "8001".
    AppendFormatted(out, format, static_cast<unsigned>(word) & 0xFFFFu);
  }
}

// Example: the word 0x4000 is written "400000".
constexpr const char* kProgramMemoryLine = "%04X00\n";  // 1.15 word in the upper 16 of 24 bits
constexpr const char* kVisualDspLine = "0x%04X\n";

void WriteProgramMemory(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  WriteWords(out, taps, 0, 1, count, kProgramMemoryLine);
}

void WriteProgramMemoryHalf(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  // For 7 taps, ceil(7 / 2) = 4 lines hold taps 0 to 3, the centre tap included.
  WriteWords(out, taps, 0, 1, HalfLengthCount(count), kProgramMemoryLine);
}

void WriteVisualDsp(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  WriteWords(out, taps, 0, 1, count, kVisualDspLine);
}

void WriteVisualDspHalf(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  WriteWords(out, taps, 0, 1, HalfLengthCount(count), kVisualDspLine);
}

// Example: 13 taps give start 1 (13 % 4 == 1) and count (13 / 2) & ~1 = 6, so taps 1, 3, 5, 7, 9
// and 11 are written.
void WriteVisualDspHilbert(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions&) {
  const HilbertSelection selection = SelectHilbertTaps(count);
  WriteWords(out, taps, selection.start, 2, selection.count, kVisualDspLine);
}

void WriteTextFloat(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions& options) {
  // The space flag puts a blank before non-negative values so that signs line up; 25 bytes a line
  // covers the exponential form: sign or blank, 17 digits and the point, "e" with a signed
  // two-digit exponent, and the newline.
  const char* format = options.exponential ? "% .16le\n" : "% .16lf\n";
  out.Reserve(out.Length() + std::size_t{count} * 25);
  for (std::uint32_t i = 0; i < count; ++i) AppendFormatted(out, format, taps[i]);
}

// A floating-point data format is written as 32-bit integers.
void WriteTextInteger(TextString& out, const double* taps, std::uint32_t count, const TapsExportOptions& options) {
  // Example: dataFormat 16 gives width 16; 0 (floating point) and any value above 32 give 32.
  const std::uint32_t width = options.dataFormat == 0 || options.dataFormat > 32 ? 32 : options.dataFormat;
  out.Reserve(out.Length() + std::size_t{count} * 12);
  // 12 bytes a line fit a sign, the ten digits of a 32-bit value and the newline.
  for (std::uint32_t i = 0; i < count; ++i) AppendFormatted(out, "%d\n", ToIntegerFormat(taps[i], width));
}

}  // namespace

// The position of an entry is the export index that WriteTapsExport receives, so reordering
// entries changes which writer every index selects.
const TapsExportFormat kTapsExportFormats[kTapsExportFormatCount] = {
    {"Raw 64-bit little-endian floating point (*.dat)", "*.dat", WriteRawDouble},
    {"Raw 32-bit little-endian floating point (*.dat)", "*.dat", WriteRawSingle},
    {"ADSP-21xx 1.15 data for PM (*.dat)", "*.dat", WriteProgramMemory},
    {"ADSP-21xx 1.15 data for PM - half length (*.dat)", "*.dat", WriteProgramMemoryHalf},
    {"VisualDSP++\xC2\xAE 1.15 data for ADSP-21xx (*.dat)", "*.dat", WriteVisualDsp},
    {"VisualDSP++\xC2\xAE 1.15 data for ADSP-21xx - half length (*.dat)", "*.dat", WriteVisualDspHalf},
    {"VisualDSP++\xC2\xAE 1.15 data for ADSP-21xx - Hilbert optimized(*.dat)", "*.dat", WriteVisualDspHilbert},
    {"Text floating-point 1.16 data (*.txt)", "*.txt", WriteTextFloat},
    {"Text signed integer data (*.txt)", "*.txt", WriteTextInteger},
};

// The order of the checks matters: comparisons with NaN are false, so NaN passes both range tests
// and is caught before the cast, where converting it would be undefined. Examples: 0.5 gives
// 16383.5, truncated to 16383; -0.5 gives -16383; exactly 1.0 gives 32767.
std::int32_t TapToWord115(double tap) {
  if (tap > 1.0) return 32767;
  if (tap < -1.0) return -32767;
  if (std::isnan(tap)) return 0;
  return static_cast<std::int32_t>(tap * 32767.0);
}

bool WriteTapsExport(std::uint32_t index, TextString& out, const double* taps, std::uint32_t count,
                     const TapsExportOptions& options) {
  // The bound check keeps the table read in range; `out` is left unchanged on failure.
  if (index >= kTapsExportFormatCount) return false;
  kTapsExportFormats[index].writer(out, taps, count, options);
  return true;
}

}  // namespace tapsmith
