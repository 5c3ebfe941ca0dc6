// The File menu's commands without their dialogs: saving the taps, exporting
// and importing a filter configuration, each with the message the user is
// shown when it did not do what was asked. The old file is never left half
// written: taps are saved the way the command line saves them.
#pragma once

#include <cstdint>

#include "model/filter_session.h"
#include "runtime/text_string.h"

namespace tapsmith {

// A message box for the user: empty when there is nothing to tell.
struct CommandMessage {
  TextString caption;
  TextString text;
  bool Empty() const { return text.Empty(); }
};

// Saves the module view's taps in export format `formatIndex`. False, with
// the message naming the path and the system's reason, when the file could
// not be written; it then holds what it held before.
bool SaveTapsToFile(const FilterSession& session, const char* path, std::uint32_t formatIndex,
                    CommandMessage& message);

// Writes the specification into the file's section "Main". Loaded taps are
// no design: nothing is written and the message says so.
bool ExportFilterToFile(const FilterSession& session, const char* path, CommandMessage& message);

// Reads a configuration and applies it as a whole. A file that cannot be read
// changes nothing (false, with the reason); a readable file without a section
// "Main" is applied as all keys missing (true), and the message says so.
bool ImportFilterFromFile(FilterSession& session, const char* path, CommandMessage& message);

}  // namespace tapsmith
