/*
 * Keeps one settings record in a registry store: at start-up two key tables are loaded over their
 * defaults, and at closing they are written back in a single pass.
 */
#include "app/program_settings.h"

#include "model/settings_store.h"

namespace tapsmith {

ProgramSettings::ProgramSettings(std::string_view configFolder)
    : store_(kSettingsCompanyKey, kSettingsProductName, configFolder) {}

void ProgramSettings::LoadApplicationKeys() { LoadTable(store_, ApplicationKeyTable, record_, &DefaultSettingsRecord); }

void ProgramSettings::LoadFilterKeys() {
  LoadTable(store_, FilterKeyTable, record_.filter, &DefaultFilterSpecification);
}

bool ProgramSettings::Save(const WindowPlacement& restored, bool maximised, const FilterSpecification& filter) {
  record_.windowLeft = restored.left;
  record_.windowTop = restored.top;
  record_.windowWidth = static_cast<uint32_t>(restored.width);
  record_.windowHeight = static_cast<uint32_t>(restored.height);
  record_.windowStatus = maximised ? kWindowStatusMaximised : 0;
  record_.placementValid = 1;
  // A shape whose parameterMask is negative is not a design, so the filter keys stored earlier are
  // left as they were.
  const bool design = ShapeEntry(ResolveShapeLabel(filter.filterShape)).parameterMask >= 0;
  if (design) record_.filter = filter;
  // One write of the file for both tables.
  if (!store_.BeginWriting()) return false;
  bool saved = SaveTable(store_, ApplicationKeyTable, record_);
  // SaveTable runs before `&& saved`, so the filter table is written even when the first table
  // failed.
  if (design) saved = SaveTable(store_, FilterKeyTable, record_.filter) && saved;
  // EndWriting runs whatever happened before it; the result is false if any step failed.
  return store_.EndWriting() && saved;
}

}  // namespace tapsmith
