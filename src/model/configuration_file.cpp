/*
 * Saves and loads one filter specification as an INI section, through IniSettingsStore and the
 * filter key table. Export writes only when the specification's shape has a non-negative parameter
 * mask. Import reads defaults and keys first and judges the file's status afterwards.
 */
#include "model/configuration_file.h"

#include "model/settings_record.h"
#include "model/settings_store.h"
#include "model/settings_store_ini.h"

namespace tapsmith {

ConfigurationFileResult ExportFilterConfiguration(std::string_view path,
                                                  const FilterSpecification& specification) {
  // A shape whose parameter mask is negative returns LoadedTapsNotExported before any store is
  // opened.
  if (ShapeEntry(ResolveShapeLabel(specification.filterShape)).parameterMask < 0) {
    return ConfigurationFileResult::LoadedTapsNotExported;
  }
  IniSettingsStore store(path, kConfigurationSection);
  return SaveTable(store, FilterKeyTable, specification) ? ConfigurationFileResult::Done
                                                         : ConfigurationFileResult::CannotWrite;
}

ConfigurationFileResult ImportFilterConfiguration(std::string_view path, FilterSpecification& specification) {
  IniSettingsStore store(path, kConfigurationSection);
  store.BeginReading();
  // Loading runs before any status check, so even an unreadable file leaves the record filled with
  // the defaults plus whatever the reads gave.
  LoadTable(store, FilterKeyTable, specification, &DefaultFilterSpecification);
  ConfigurationFileResult result = ConfigurationFileResult::Done;
  if (store.FileStatus() != MappedFile::Status::Mapped) {
    result = ConfigurationFileResult::CannotRead;
  } else if (!store.HasSection()) {
    result = ConfigurationFileResult::NoFilterSection;
  }
  // EndReading runs for every result, after the status and section queries.
  store.EndReading();
  return result;
}

}  // namespace tapsmith
