#include "runtime/system_information.h"

#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tapsmith {
namespace {

#if defined(__x86_64__) || defined(__i386__)
void ReadProcessorIdentification(SystemInformation& info) {
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  unsigned int maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf == 0) return;
  __cpuid(0, eax, ebx, ecx, edx);
  std::memcpy(info.vendor + 0, &ebx, 4);
  std::memcpy(info.vendor + 4, &edx, 4);
  std::memcpy(info.vendor + 8, &ecx, 4);
  __cpuid(1, eax, ebx, ecx, edx);
  info.signature = eax;
  info.standardFeaturesEdx = edx;
  info.standardFeaturesEcx = ecx;
  if (maxLeaf >= 7) {
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    info.structuredFeaturesEbx = ebx;
    info.structuredFeaturesEcx = ecx;
  }
  // AVX needs the OS to save the YMM state (OSXSAVE, then XCR0 bits 1 and 2).
  constexpr uint32_t kOsXsave = 1u << 27, kAvx = 1u << 28;
  if ((info.standardFeaturesEcx & kOsXsave) != 0) {
    unsigned int xcr0Low = 0, xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    info.osSavesAvxState = (xcr0Low & 0x6) == 0x6;
    info.osSavesAvx512State = (xcr0Low & 0xE6) == 0xE6;
  }
  if (!info.osSavesAvxState) info.standardFeaturesEcx &= ~kAvx;
}
#endif

SystemInformation FillSystemInformation() {
  SystemInformation info;
#if defined(__x86_64__) || defined(__i386__)
  ReadProcessorIdentification(info);
#endif
  info.processorCount = std::thread::hardware_concurrency();
  return info;
}

}  // namespace

const SystemInformation& GetSystemInformation() {
  static const SystemInformation info = FillSystemInformation();
  return info;
}

}  // namespace tapsmith
