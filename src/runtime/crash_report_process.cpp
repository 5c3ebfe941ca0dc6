/*
 * Lists the process's loaded modules, its threads and words of its own memory for the crash
 * report, reading only /proc and using the buffers the caller passes in. WriteModuleSection feeds
 * each line of /proc/self/maps through ForEachFileLine into a MapsModuleReader. The reader merges
 * consecutive mappings of one file and hands each executable run to WriteModuleLine, which prints
 * it and adds its range to the ModuleTable that the stack section's module test consults.
 * WriteThreadSection walks /proc/self/task with getdents64 and reads each thread's stat file for
 * its priority, and ReadOwnWords copies memory with process_vm_readv, falling back to
 * /proc/self/mem.
 */
#include "runtime/crash_report_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tapsmith {

// ---------------------------------------------------------------------------
// Modules

bool ModuleTable::Add(uint64_t base, uint64_t end) {
  // A full table keeps its earlier ranges and drops this one; the module is still listed but its
  // addresses are not marked in the stack.
  if (count_ == kCapacity) return false;
  ranges_[count_++] = {base, end};
  return true;
}

bool ModuleTable::Contains(uint64_t value) const {
  for (std::size_t i = 0; i < count_; ++i) {
    // Ranges are half-open: with base 0x1000 and end 0x2000, 0x1FFF is inside and 0x2000 is not.
    if (value >= ranges_[i].base && value < ranges_[i].end) return true;
  }
  return false;
}

namespace {

// Reads hexadecimal digits from the front of `text`; false when there are none.
bool TakeHex(std::string_view& text, uint64_t& value) {
  value = 0;
  std::size_t used = 0;
  for (; used < text.size(); ++used) {
    char c = text[used];
    // Either case is accepted, and any other character ends the number, so "7f3a-" yields 0x7F3A
    // and leaves "-".
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  text.remove_prefix(used);
  return used > 0;
}

// Drops one field and the blanks after it.
void SkipField(std::string_view& text) {
  while (!text.empty() && text.front() != ' ') text.remove_prefix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

}  // namespace

void MapsModuleReader::Line(std::string_view line) {
  // start-end perms offset device inode [path]
  uint64_t start, end;
  if (!TakeHex(line, start) || line.empty() || line.front() != '-') return;
  line.remove_prefix(1);
  // At least six characters ensure the blank and the four permission letters are present, so
  // line[2] below is the "x" of, say, "r-xp".
  if (!TakeHex(line, end) || line.size() < 6 || line.front() != ' ') return;
  line.remove_prefix(1);
  bool executable = line[2] == 'x';
  for (int field = 0; field < 4; ++field) SkipField(line);  // perms, offset, device, inode
  std::string_view path = line;

  // Every line is checked here, including anonymous ones, since the stack is usually no module.
  if (stackPointer_ >= start && stackPointer_ < end) stackMappingStart_ = start;

  // Only a line with the same path as the open run extends it; any other line, including an
  // anonymous gap, closes the run through Report.
  bool sameRun = pathLength_ != 0 && path == std::string_view(path_, pathLength_);
  if (sameRun) {
    end_ = end;
    executable_ = executable_ || executable;
    return;
  }
  Report();
  // Anonymous mappings and bracketed names such as "[heap]" or "[stack]" open no run; only
  // absolute file paths and "[vdso]" do.
  bool module = (!path.empty() && path.front() == '/') || path == "[vdso]";
  // A path that does not fit path_ with room to spare opens no run, so that file is not listed.
  if (!module || path.size() >= sizeof path_) return;
  std::memcpy(path_, path.data(), path.size());
  pathLength_ = path.size();
  base_ = start;
  end_ = end;
  executable_ = executable;
}

void MapsModuleReader::Finish() { Report(); }

void MapsModuleReader::Report() {
  // Runs with no executable mapping, such as mapped data files, are discarded; resetting the
  // length closes the run either way.
  if (pathLength_ != 0 && executable_) found_(context_, base_, end_, std::string_view(path_, pathLength_));
  pathLength_ = 0;
}

bool ForEachFileLine(const char* path, char* buffer, std::size_t bufferSize,
                     void (*line)(void* context, std::string_view text), void* context) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t held = 0;      // bytes in the buffer not yet handed out
  bool cutting = false;      // dropping the rest of an over-long line
  for (;;) {
    // New bytes go after the unfinished line kept from the last round.
    ssize_t got = read(fd, buffer + held, bufferSize - held);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    held += static_cast<std::size_t>(got);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < held; ++i) {
      if (buffer[i] != '\n') continue;
      if (!cutting) line(context, std::string_view(buffer + begin, i - begin));
      cutting = false;
      begin = i + 1;
    }
    // A full buffer without a newline: with a 4-byte buffer and "abcdefg\nx", "abcd" is handed
    // out, "efg" is dropped up to its newline, and "x" is handed out at the end of the file.
    if (begin == 0 && held == bufferSize) {
      // A line longer than the buffer: hand out its start, skip its rest.
      if (!cutting) line(context, std::string_view(buffer, held));
      cutting = true;
      held = 0;
      continue;
    }
    // The unfinished tail moves to the front so the next read completes it.
    std::memmove(buffer, buffer + begin, held - begin);
    held -= begin;
  }
  // A last line without a newline is still handed out.
  if (held > 0 && !cutting) line(context, std::string_view(buffer, held));
  close(fd);
  return true;
}

namespace {

struct ModuleListing {
  CrashReportWriter* out;
  ModuleTable* modules;
};

// A failed Add is ignored here, so the module is still printed.
void WriteModuleLine(void* context, uint64_t base, uint64_t end, std::string_view path) {
  auto* listing = static_cast<ModuleListing*>(context);
  listing->modules->Add(base, end);
  std::size_t slash = path.rfind('/');
  // The name is what follows the last "/": "/usr/lib/libc.so.6" gives "libc.so.6", and "[vdso]"
  // stays whole.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  listing->out->Text("    ").Hex(base).Text(" - ").Hex(end).Text(" - ").Text(name).Text(" - ").Text(path).EndLine();
}

void ReadMapsLine(void* reader, std::string_view line) { static_cast<MapsModuleReader*>(reader)->Line(line); }

}  // namespace

uint64_t WriteModuleSection(CrashReportWriter& out, ModuleTable& modules, uint64_t stackPointer, char* buffer,
                            std::size_t bufferSize) {
  out.Text("Loaded modules:").EndLine();
  modules.Clear();
  ModuleListing listing{&out, &modules};
  MapsModuleReader reader(WriteModuleLine, &listing, stackPointer);
  // If the maps file cannot be opened, the section holds only its heading and 0 is returned.
  ForEachFileLine("/proc/self/maps", buffer, bufferSize, ReadMapsLine, &reader);
  // Without this the last run would never be reported.
  reader.Finish();
  return reader.StackMappingStart();
}

// ---------------------------------------------------------------------------
// Threads

bool PriorityFromStat(std::string_view stat, int64_t& priority) {
  // "pid (name) state ppid ...": the name may hold blanks and parentheses,
  // so the fields are counted from the last ")". Priority is field 18, the
  // 16th after the name.
  std::size_t close = stat.rfind(')');
  if (close == std::string_view::npos) return false;
  std::string_view rest = stat.substr(close + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  // The text after the blanks begins at the state, field 3, so skipping 15 fields lands on field
  // 18.
  for (int field = 0; field < 15; ++field) SkipField(rest);
  bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  // A leading "-" is allowed, since the priority can be negative.
  if (rest.empty() || rest.front() < '0' || rest.front() > '9') return false;
  int64_t value = 0;
  while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
    value = value * 10 + (rest.front() - '0');
    rest.remove_prefix(1);
  }
  priority = negative ? -value : value;
  return true;
}

namespace {

// "/proc/self/task/<tid>/stat" without a formatter.
void TaskStatPath(char* path, std::size_t capacity, const char* tid) {
  constexpr std::string_view kPrefix = "/proc/self/task/";
  constexpr std::string_view kSuffix = "/stat";
  std::size_t tidLength = std::strlen(tid);
  // The +1 leaves room for the terminator; a tid too long for the buffer gives an empty path, and
  // the line then shows "?".
  if (kPrefix.size() + tidLength + kSuffix.size() + 1 > capacity) {
    path[0] = '\0';
    return;
  }
  std::memcpy(path, kPrefix.data(), kPrefix.size());
  std::memcpy(path + kPrefix.size(), tid, tidLength);
  std::memcpy(path + kPrefix.size() + tidLength, kSuffix.data(), kSuffix.size() + 1);
}

void WriteThreadLine(CrashReportWriter& out, const char* name) {
  int64_t tid = 0;
  for (const char* c = name; *c; ++c) {
    // Only all-digit names are threads; any other entry writes no line.
    if (*c < '0' || *c > '9') return;  // "." and ".."
    tid = tid * 10 + (*c - '0');
  }
  char path[64];
  TaskStatPath(path, sizeof path, name);
  char stat[512];
  std::size_t length = 0;
  int fd = path[0] ? open(path, O_RDONLY | O_CLOEXEC) : -1;
  if (fd >= 0) {
    ssize_t got;
    // A single read is made, so only the first 512 bytes of the stat text are parsed.
    while ((got = read(fd, stat, sizeof stat)) < 0 && errno == EINTR) {
    }
    if (got > 0) length = static_cast<std::size_t>(got);
    close(fd);
  }
  // The tid is shown as eight hexadecimal digits: 1234 prints as "000004D2".
  out.Text("    ID:").Hex(static_cast<uint64_t>(tid), 8).Text("  Pri:");
  int64_t priority;
  if (PriorityFromStat(std::string_view(stat, length), priority)) {
    out.Decimal(priority);
  } else {
    out.Char('?');  // the thread ended meanwhile
  }
  out.EndLine();
}

}  // namespace

void WriteThreadSection(CrashReportWriter& out, char* buffer, std::size_t bufferSize) {
  out.Text("Threads:").EndLine();
  int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  for (;;) {
    // The buffer fills with records of varying length, and d_reclen steps from one record to the
    // next.
    ssize_t got = getdents64(fd, buffer, bufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t offset = 0; offset < got;) {
      auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
      WriteThreadLine(out, entry->d_name);
      offset += entry->d_reclen;
    }
  }
  close(fd);
}

// ---------------------------------------------------------------------------
// Memory

std::size_t ReadOwnWords(uint64_t address, uint64_t* out, std::size_t count) {
  // One remote piece per word: the kernel copies pieces in order and stops
  // at the first it cannot read, so the result is the readable prefix.
  constexpr std::size_t kMaxWords = 256;
  // The clamp keeps count within the 256 entries of the remote array below.
  if (count > kMaxWords) count = kMaxWords;
  if (count == 0) return 0;
  iovec remote[kMaxWords];
  for (std::size_t i = 0; i < count; ++i) {
    remote[i].iov_base = reinterpret_cast<void*>(address + i * sizeof(uint64_t));
    remote[i].iov_len = sizeof(uint64_t);
  }
  iovec local{out, count * sizeof(uint64_t)};
  ssize_t got = process_vm_readv(getpid(), &local, 1, remote, count, 0);
  // The byte count is divided into whole words, so a partly read word is not counted.
  if (got >= 0) return static_cast<std::size_t>(got) / sizeof(uint64_t);
  // EFAULT means not even the first word is readable; other errors fall through to the memory
  // file.
  if (errno == EFAULT) return 0;
  // A sandbox that forbids the call: the memory file serves as well.
  int fd = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::size_t read = 0;
  while (read < count && pread(fd, out + read, sizeof(uint64_t), static_cast<off_t>(address + read * 8)) == 8) ++read;
  close(fd);
  return read;
}

}  // namespace tapsmith
