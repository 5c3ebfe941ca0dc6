// Filter configuration files (*.flt): one filter specification in the INI
// section "Main", ten keys in the order of the filter key table. Floats are
// kept in the struct encoding, so a file holds all 64 bits of each.
#pragma once

#include <string_view>

#include "model/filter_specification.h"

namespace tapsmith {

inline constexpr const char* kConfigurationSection = "Main";

// After CannotWrite or CannotRead, errno tells why.
enum class ConfigurationFileResult {
  Done,
  LoadedTapsNotExported,  // loaded taps are no design: nothing was written
  CannotWrite,            // the file (or its folder) could not be written; it is as it was
  CannotRead,             // missing or unreadable: the record holds what an empty file gives
  NoFilterSection,        // readable, but without a section "Main": likewise
};

// Writes the ten keys into the file's section "Main", keeping every other
// section and key of an existing file.
ConfigurationFileResult ExportFilterConfiguration(std::string_view path,
                                                  const FilterSpecification& specification);

// Fills `specification` as the file gives it: the defaults first, then every
// key read over them. A missing text reads as empty and a missing integer as
// 0; a float that is missing or malformed keeps its default.
ConfigurationFileResult ImportFilterConfiguration(std::string_view path, FilterSpecification& specification);

}  // namespace tapsmith
