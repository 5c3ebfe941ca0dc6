/*
 * Runs the save, export and import file commands on a FilterSession and turns any failure into a
 * CommandMessage with caption and text. Saving passes the session's exponential setting and the
 * module view's data format to SaveTapsAtomically, which returns its own reason. Export and import
 * call the configuration file layer and take the reason from errno. The message is filled only
 * when there is something to tell.
 */
#include "app/file_commands.h"

#include <cerrno>
#include <cstring>

#include "app/taps_file_save.h"
#include "model/configuration_file.h"

namespace tapsmith {
namespace {

// An error number of zero becomes EIO, so the message always names a failure reason.
const char* Reason(int error) { return std::strerror(error != 0 ? error : EIO); }

// Sets the caption and empties the text; callers then append the formatted text.
void Tell(CommandMessage& message, const char* caption) {
  message.caption.Clear();
  message.caption.Append(caption);
  message.text.Clear();
}

}  // namespace

bool SaveTapsToFile(const FilterSession& session, const char* path, std::uint32_t formatIndex,
                    CommandMessage& message) {
  const FirFilter& design = session.Module();
  TapsExportOptions options;
  options.exponential = session.Exponential();
  options.dataFormat = design.DataFormat();
  TextString reason;
  if (SaveTapsAtomically(path, formatIndex, design.Taps(), design.TapCount(), options, reason)) return true;
  Tell(message, "Save taps as");
  AppendFormatted(message.text, "Cannot save the taps to\n\"%s\":\n%s.\nThe file was left as it was.", path,
                  reason.CStr());
  return false;
}

bool ExportFilterToFile(const FilterSession& session, const char* path, CommandMessage& message) {
  // errno is cleared first, so a nonzero value afterwards comes from this export and not from an
  // earlier failure.
  errno = 0;
  switch (ExportFilterConfiguration(path, session.Specification())) {
    case ConfigurationFileResult::Done:
      return true;
    case ConfigurationFileResult::LoadedTapsNotExported:
      Tell(message, "Export filter");
      AppendFormatted(message.text, "Loaded taps are no design:\nnothing was written to\n\"%s\".", path);
      return false;
    // Any result other than the two handled above is reported as a write failure with errno's
    // reason.
    default: {
      const int error = errno;
      Tell(message, "Export filter");
      AppendFormatted(message.text, "Cannot write the filter configuration\n\"%s\":\n%s.\nThe file was left as it was.",
                      path, Reason(error));
      return false;
    }
  }
}

bool ImportFilterFromFile(FilterSession& session, const char* path, CommandMessage& message) {
  // Starting from the defaults means keys absent from the file take default values.
  FilterSpecification specification = DefaultFilterSpecification;
  errno = 0;
  const ConfigurationFileResult result = ImportFilterConfiguration(path, specification);
  if (result == ConfigurationFileResult::CannotRead) {
    // ENOENT is used when the layer left errno at zero.
    const int error = errno != 0 ? errno : ENOENT;
    Tell(message, "Import filter");
    AppendFormatted(message.text, "Cannot read the filter configuration\n\"%s\":\n%s.\nThe design was not changed.",
                    path, Reason(error));
    return false;
  }
  // Also applied for a file without the section, which replaces the design with defaults. The
  // message is then set while the result is still true.
  session.ApplySpecification(specification);
  if (result == ConfigurationFileResult::NoFilterSection) {
    Tell(message, "Import filter");
    AppendFormatted(message.text, "\"%s\"\nhas no section [%s]: every value was read as missing.", path,
                    kConfigurationSection);
  }
  return true;
}

}  // namespace tapsmith
