// The registry of the current user, kept in text files: one file per product
// key, "Software\<Company>\<Product>" living in
// <config folder>/<Company>/<Product>.reg, where the config folder is
// $XDG_CONFIG_HOME or ~/.config. The file is in the REGEDIT4 text form:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Company\Product]
//   "Name"="text with \\ and \" escaped"
//   "Count"=dword:0000001f
//   "Big"=hex(b):01,00,00,00,00,00,00,00
//   "Blob"=hex:de,ad,be,ef
//   "Path"=hex(2):25,00,48,00,00,00
//
// Strings are kept as the registry keeps them, UTF-16LE with a terminating
// NUL; in the file they are UTF-8 between quotes, or hex(1) when they hold
// what a quoted line cannot (line breaks, NULs, unpaired surrogates). Value
// kinds the program does not know are kept as they are.
//
// Only the opened key is decoded; the rest of the file is carried through
// byte for byte when it is written back. A file whose opened key holds lines
// that cannot be understood (or the same name twice), or that is not REGEDIT4
// text at all, is copied to "<file>.bak" before it is replaced, so nothing is
// lost without a trace. A sound file is replaced without a copy, so the copy
// of a damaged one outlives the saves that follow.
//
// Values set are applied when the key is closed to the file as it is then,
// read again while holding a lock on its folder: two programs saving the
// same key take turns and keep each other's other values, as they would in
// a registry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "storage/atomic_file_writer.h"

namespace tapsmith {

// Value kinds, numbered as the registry numbers them.
inline constexpr uint32_t kRegistryString = 1;
inline constexpr uint32_t kRegistryExpandString = 2;
inline constexpr uint32_t kRegistryBinary = 3;
inline constexpr uint32_t kRegistryDword = 4;
inline constexpr uint32_t kRegistryQword = 11;

struct RegistryValue {
  ZoneString name;  // UTF-8; "" is the key's default value ("@" in the file)
  uint32_t kind;
  ZoneString data;  // the raw bytes
};

// One key of a registry text: its values decoded, everything else kept.
class RegistryKeyContent {
 public:
  // `section` is the full key path of the bracketed header, matched without
  // regard to ASCII case. `text` must outlive the object's use of it.
  void Parse(std::string_view text, std::string_view section);

  bool IsRegistryText() const { return header_; }
  bool HasKey() const { return found_; }
  // True when writing would drop something of the parsed text.
  bool WouldLoseText() const { return lossy_; }
  bool Modified() const { return modified_; }

  // Makes the key exist (an empty section when it is new).
  void CreateKey();
  const RegistryValue* FindValue(std::string_view name) const;
  const ZoneVector<RegistryValue>& Values() const { return values_; }
  // False for a name no file line can hold (line breaks, NUL).
  bool SetValue(std::string_view name, uint32_t kind, std::string_view data);

  // The whole text with this key regenerated in place.
  bool WriteTo(ByteSink& sink) const;

 private:
  struct Range {
    std::size_t begin;
    std::size_t end;
  };
  struct FoldedHash {
    std::size_t operator()(const ZoneString& name) const noexcept;
  };
  struct FoldedEqual {
    bool operator()(const ZoneString& a, const ZoneString& b) const noexcept;
  };
  using Index = std::unordered_map<ZoneString, std::size_t, FoldedHash, FoldedEqual,
                                   ZoneAllocator<std::pair<const ZoneString, std::size_t>>>;

  void Reset();
  void ParseValueLine(std::string_view line);
  // True when a value of that name was there and has been replaced.
  bool Store(ZoneString name, uint32_t kind, ZoneString data);

  std::string_view text_;
  ZoneString section_;
  bool header_ = false;
  bool found_ = false;
  bool lossy_ = false;
  bool modified_ = false;
  ZoneVector<Range> ranges_;  // every block of the text that holds this key
  ZoneVector<RegistryValue> values_;
  Index index_;
};

// The folder that holds the registry files: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config. False when neither can be found.
bool RegistryConfigFolder(ZoneString& folder);

// The file that keeps `keyPath` ("Software\Company\Product", deeper keys
// living in their product's file) under `configFolder`. False for a path
// that names no product or has components unfit for file names.
bool RegistryFilePath(std::string_view configFolder, std::string_view keyPath, ZoneString& path);

// A key opened for reading or writing, like a registry key handle. Values
// set are written back to the file when the key is closed.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey() { Close(); }

  // Opens an existing key: false when the file or the key is missing (first
  // run) or the file cannot be read. An empty folder means the default one.
  bool Open(std::string_view configFolder, std::string_view keyPath);
  // Opens the key, creating it and the folders of its file when missing.
  bool Create(std::string_view configFolder, std::string_view keyPath);

  const RegistryValue* FindValue(std::string_view name) const;
  bool SetValue(std::string_view name, uint32_t kind, std::string_view data);

  // Writes the changes back and releases the key. False when they could not
  // be written: the file on disk is then as it was before. A damaged file
  // whose copy could not be kept aside is replaced all the same (the
  // settings matter more than the damaged text); BackupError tells.
  bool Close();

  // errno of the last Close's failed attempt to copy a damaged file to
  // BackupPath(); 0 when it needed no copy or the copy was written.
  int BackupError() const { return backupError_; }
  ZoneString BackupPath() const { return path_ + ".bak"; }

 private:
  bool Load(std::string_view configFolder, std::string_view keyPath);
  bool Save();

  bool open_ = false;
  int backupError_ = 0;
  ZoneString path_;
  ZoneString section_;
  MappedFile file_;
  RegistryKeyContent content_;
  ZoneVector<RegistryValue> changes_;  // every value set since opening, in order
};

}  // namespace tapsmith
