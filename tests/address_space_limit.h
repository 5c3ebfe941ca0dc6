// For tests that need an allocation or a thread start to fail: inside a death
// test's child process, cap the address space a little above what the process
// already uses. Sanitizers reserve far more address space than such a cap
// allows, so those builds skip these tests (TAPSMITH_TEST_NO_ADDRESS_LIMIT).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAPSMITH_TEST_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TAPSMITH_TEST_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace tapsmith {

// Caps the address space `headroomBytes` above the current use; false when the
// current use cannot be read or the limit cannot be set.
inline bool CapAddressSpace(rlim_t headroomBytes) {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) return false;
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + headroomBytes;
  const rlimit capped = {limit, limit};
  return setrlimit(RLIMIT_AS, &capped) == 0;
}

}  // namespace tapsmith
