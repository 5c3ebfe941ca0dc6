// Constant tables of the system information record: vendors, processor
// generations by signature, and the cache sizes of leaf-2 descriptor bytes.
#include <cstring>

#include "runtime/system_information.h"

namespace tapsmith {
namespace {

// Maps a 12-character vendor string to its vendor code.
struct VendorRow {
  const char* name;
  uint32_t code;
};
constexpr VendorRow kVendors[] = {
    {"AuthenticAMD", kVendorCodeAmd},
    {"GenuineIntel", kVendorCodeIntel},
};

// The first row whose vendor matches and whose value equals the signature
// under its mask wins; each vendor closes with a catch-all row.
struct ModelRow {
  uint32_t vendorCode, mask, value, generationCode;
};
// Rows are tried in order, so narrower masks must come before broader ones of the same vendor. For
// example, an Intel signature 0x206A7 matches 0x206A0 under mask 0xF0FF0 and gives 0x1000600D. If
// the 0xFF0 rows came first, it would match 0x6A0 and give 0x10006003. The mask-0 row must stay
// last for its vendor.
constexpr ModelRow kModels[] = {
    {0x20000000, 0xFF0, 0x500, 0x20005001},
    {0x20000000, 0xFF0, 0x510, 0x20005001},
    {0x20000000, 0xFF0, 0x520, 0x20005001},
    {0x20000000, 0xFF0, 0x530, 0x20005001},
    {0x20000000, 0xFF0, 0x560, 0x20006000},
    {0x20000000, 0xFF0, 0x570, 0x20006000},
    {0x20000000, 0xFF0, 0x580, 0x20006001},
    {0x20000000, 0xFF0, 0x590, 0x20006002},
    {0x20000000, 0xFF0, 0x5A0, 0x20006003},
    {0x20000000, 0xF00, 0x600, 0x20007000},
    {0x20000000, 0xFF00F00, 0xF00, 0x20008000},
    {0x20000000, 0xFF00FF0, 0x100F40, 0x20009001},
    {0x20000000, 0xFF00FF0, 0x500F10, 0x2000A000},
    {0x20000000, 0, 0, 0x20000000},
    {0x10000000, 0xF0FF0, 0x20650, 0x10006009},
    {0x10000000, 0xF0FF0, 0x106A0, 0x1000600B},
    {0x10000000, 0xF0FF0, 0x206A0, 0x1000600D},
    {0x10000000, 0xF0FF0, 0x206D0, 0x1000600D},
    {0x10000000, 0xF0FF0, 0x306A0, 0x1000600E},
    {0x10000000, 0xF0FF0, 0x106C0, 0x10006005},
    {0x10000000, 0xF0FF0, 0x106D0, 0x1000600C},
    {0x10000000, 0xF0FF0, 0x106E0, 0x1000600A},
    {0x10000000, 0xF00, 0x500, 0x10005000},
    {0x10000000, 0xFF0, 0x610, 0x10006000},
    {0x10000000, 0xFF0, 0x630, 0x10006001},
    {0x10000000, 0xFF0, 0x650, 0x10006001},
    {0x10000000, 0xFF0, 0x660, 0x10006002},
    {0x10000000, 0xFF0, 0x670, 0x10006003},
    {0x10000000, 0xFF0, 0x680, 0x10006003},
    {0x10000000, 0xFF0, 0x690, 0x10006004},
    {0x10000000, 0xFF0, 0x6A0, 0x10006003},
    {0x10000000, 0xFF0, 0x6B0, 0x10006003},
    {0x10000000, 0xFF0, 0x6D0, 0x10006004},
    {0x10000000, 0xFF0, 0x6E0, 0x10006006},
    {0x10000000, 0xFF0, 0x6F0, 0x10006007},
    {0x10000000, 0xFF00F00, 0xF00, 0x10006008},
    {0x10000000, 0, 0, 0x10000000},
};
// Guards the row count, so adding or removing a row also means updating this number.
static_assert(sizeof(kModels) / sizeof(kModels[0]) == 37);

// Leaf-2 descriptors that state a cache size, in KiB, ascending by
// descriptor: (descriptor, level-1 instruction, level-1 data, level 2, level 3).
constexpr CacheDescriptor kCacheDescriptors[] = {
    {0x06, 8, 0, 0, 0},       {0x08, 16, 0, 0, 0},      {0x09, 32, 0, 0, 0},
    {0x0A, 0, 8, 0, 0},       {0x0C, 0, 16, 0, 0},      {0x0D, 0, 16, 0, 0},
    {0x0E, 0, 24, 0, 0},      {0x1D, 0, 0, 128, 0},     {0x21, 0, 0, 256, 0},
    {0x22, 0, 0, 0, 512},     {0x23, 0, 0, 0, 1024},    {0x24, 0, 0, 1024, 0},
    {0x25, 0, 0, 0, 2048},    {0x29, 0, 0, 0, 4096},    {0x2C, 0, 32, 0, 0},
    {0x30, 32, 0, 0, 0},      {0x39, 0, 0, 128, 0},     {0x3A, 0, 0, 192, 0},
    {0x3B, 0, 0, 128, 0},     {0x3C, 0, 0, 256, 0},     {0x3D, 0, 0, 384, 0},
    {0x3E, 0, 0, 512, 0},     {0x41, 0, 0, 128, 0},     {0x42, 0, 0, 256, 0},
    {0x43, 0, 0, 512, 0},     {0x44, 0, 0, 1024, 0},    {0x45, 0, 0, 2048, 0},
    {0x46, 0, 0, 0, 4096},    {0x47, 0, 0, 0, 8192},    {0x48, 0, 0, 3072, 0},
    {0x49, 0, 0, 4096, 0},    {0x4A, 0, 0, 0, 6144},    {0x4B, 0, 0, 0, 8192},
    {0x4C, 0, 0, 0, 12288},   {0x4D, 0, 0, 0, 16384},   {0x4E, 0, 0, 6144, 0},
    {0x60, 0, 16, 0, 0},      {0x66, 0, 8, 0, 0},       {0x67, 0, 16, 0, 0},
    {0x68, 0, 32, 0, 0},      {0x78, 0, 0, 1024, 0},    {0x79, 0, 0, 128, 0},
    {0x7A, 0, 0, 256, 0},     {0x7B, 0, 0, 512, 0},     {0x7C, 0, 0, 1024, 0},
    {0x7D, 0, 0, 2048, 0},    {0x7F, 0, 0, 512, 0},     {0x80, 0, 0, 512, 0},
    {0x82, 0, 0, 256, 0},     {0x83, 0, 0, 512, 0},     {0x84, 0, 0, 1024, 0},
    {0x85, 0, 0, 2048, 0},    {0x86, 0, 0, 512, 0},     {0x87, 0, 0, 1024, 0},
    {0xD0, 0, 0, 0, 512},     {0xD1, 0, 0, 0, 1024},    {0xD2, 0, 0, 0, 2048},
    {0xD6, 0, 0, 0, 1024},    {0xD7, 0, 0, 0, 2048},    {0xD8, 0, 0, 0, 4096},
    {0xDC, 0, 0, 0, 1536},    {0xDD, 0, 0, 0, 3072},    {0xDE, 0, 0, 0, 6144},
    {0xE2, 0, 0, 0, 2048},    {0xE3, 0, 0, 0, 4096},    {0xE4, 0, 0, 0, 8192},
    {0xEA, 0, 0, 0, 12288},   {0xEB, 0, 0, 0, 18432},   {0xEC, 0, 0, 0, 24576},
};

}  // namespace

// Compares at most 12 characters, so `vendor` need not be terminated right after the twelfth. Any
// string matching neither row gives 0.
uint32_t VendorCodeOf(const char* vendor) {
  for (const VendorRow& row : kVendors)
    if (std::strncmp(vendor, row.name, 12) == 0) return row.code;
  return 0;
}

// A vendor code of 0 returns before the table is searched.
uint32_t GenerationCodeOf(uint32_t vendorCode, uint32_t signature) {
  if (vendorCode == 0) return 0;
  for (const ModelRow& row : kModels)
    if (row.vendorCode == vendorCode && (signature & row.mask) == row.value) return row.generationCode;
  // Reached only for a nonzero vendor code with no rows, because each listed vendor ends with a
  // mask-0 row that matches any signature.
  return 0;
}

// A linear search that relies on the table being sorted ascending by descriptor.
const CacheDescriptor* FindCacheDescriptor(uint8_t descriptor) {
  for (const CacheDescriptor& row : kCacheDescriptors) {
    if (row.descriptor == descriptor) return &row;
    // Once a row's descriptor exceeds the one sought, no later row can match, so the search stops
    // early. For example, 0x0B stops at 0x0C and returns null.
    if (row.descriptor > descriptor) break;
  }
  return nullptr;
}

}  // namespace tapsmith
