// What the crash report lists about the process, read from /proc inside the
// signal handler: the loaded modules (from the mappings), the threads with
// their priorities, and words of the process's own memory that may or may
// not be readable. Everything here is async-signal-safe and works in storage
// the caller provides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/crash_report_format.h"

namespace tapsmith {

struct ModuleRange {
  uint64_t base;
  uint64_t end;  // exclusive
};

class ModuleTable {
 public:
  static constexpr std::size_t kCapacity = 1024;

  void Clear() { count_ = 0; }
  // False when the table is full (the module is then not marked in the stack).
  bool Add(uint64_t base, uint64_t end);
  bool Contains(uint64_t value) const;
  std::size_t Count() const { return count_; }
  const ModuleRange& operator[](std::size_t index) const { return ranges_[index]; }

  // For CrashReportWriter's stack section.
  static bool ContainsValue(void* table, uint64_t value) { return static_cast<ModuleTable*>(table)->Contains(value); }

 private:
  ModuleRange ranges_[kCapacity];
  std::size_t count_ = 0;
};

// Turns the lines of a maps file, in their (ascending) order, into modules: a
// module is a run of consecutive mappings of one file of which at least one
// is executable (an executable or a shared library; data files mapped by the
// program, such as fonts, are not modules), and the kernel's "[vdso]". Its
// base is the first mapping's start, its end the last mapping's end. On the
// way it notes the start of the mapping holding `stackPointer`.
class MapsModuleReader {
 public:
  using ModuleFound = void (*)(void* context, uint64_t base, uint64_t end, std::string_view path);

  MapsModuleReader(ModuleFound found, void* context, uint64_t stackPointer)
      : found_(found), context_(context), stackPointer_(stackPointer) {}
  void Line(std::string_view line);
  // Reports the last module.
  void Finish();
  uint64_t StackMappingStart() const { return stackMappingStart_; }

 private:
  void Report();

  ModuleFound found_;
  void* context_;
  uint64_t stackPointer_;
  uint64_t stackMappingStart_ = 0;
  uint64_t base_ = 0;
  uint64_t end_ = 0;
  bool executable_ = false;
  std::size_t pathLength_ = 0;  // 0: no run open
  char path_[4096];
};

// Calls `line` for every line of a file read through `buffer` (lines longer
// than the buffer are cut). False when the file cannot be opened.
bool ForEachFileLine(const char* path, char* buffer, std::size_t bufferSize,
                     void (*line)(void* context, std::string_view text), void* context);

// "Loaded modules:" and one line per module of /proc/self/maps; fills
// `modules` and returns the start of the stack pointer's mapping (0 when none
// holds it).
uint64_t WriteModuleSection(CrashReportWriter& out, ModuleTable& modules, uint64_t stackPointer, char* buffer,
                            std::size_t bufferSize);

// "Threads:" and one line per thread of the process, with its priority.
void WriteThreadSection(CrashReportWriter& out, char* buffer, std::size_t bufferSize);

// The kernel's scheduling priority (field 18) in the text of a task's stat
// file; false when the text is not one.
bool PriorityFromStat(std::string_view stat, int64_t& priority);

// Reads up to `count` 8-byte words of the process's own memory from
// `address` upwards, stopping at the first word that cannot be read; returns
// how many were read.
std::size_t ReadOwnWords(uint64_t address, uint64_t* out, std::size_t count);

}  // namespace tapsmith
