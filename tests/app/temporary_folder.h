// A folder under /tmp for one test, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tapsmith::testing {

// Owns one directory for its whole lifetime. Copying is deleted, so only one object ever removes a
// given directory.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp rewrites the six X characters in place, so the pattern must be a writable array, not
    // a pointer to a literal.
    char pattern[] = "/tmp/tapsmith-app-XXXXXX";
    const char* made = mkdtemp(pattern);
    // On failure mkdtemp returns null; path_ then stays empty and the destructor removes nothing.
    path_ = made ? made : "";
  }
  ~TemporaryFolder() {
    // The error_code overload reports removal failures here instead of throwing from a destructor.
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that could not be opened gives no characters, so the result is an empty string.
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace tapsmith::testing
