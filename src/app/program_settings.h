// The program's settings between runs: the record with the main window's
// placement, the exponential option, the taps load dialog's choices and the
// last design, kept in the registry store "Software\Veltrano" / "Tapsmith".
#pragma once

#include <string_view>

#include "app/window_placement.h"
#include "model/settings_record.h"
#include "model/settings_store_registry.h"
#include "runtime/memory_zone.h"

namespace tapsmith {

class ProgramSettings : public ZoneObject {
 public:
  // `configFolder`: where the registry files live (empty: the user's
  // configuration folder, $XDG_CONFIG_HOME or ~/.config).
  explicit ProgramSettings(std::string_view configFolder = {});

  SettingsRecord& Record() { return record_; }
  const SettingsRecord& Record() const { return record_; }

  // Start-up: the application keys over their defaults; a first run (no
  // stored key) leaves the defaults.
  void LoadApplicationKeys();
  // The filter keys over the default specification.
  void LoadFilterKeys();
  bool PlacementValid() const { return record_.placementValid != 0; }
  bool StoredMaximised() const { return PlacementValid() && (record_.windowStatus & kWindowStatusMaximised) != 0; }

  // Closing: the placement (the restored rectangle of a maximised window) and
  // the application keys are stored; the filter keys only while `filter` is a
  // design, so that loaded taps leave the previous design stored. False when
  // the settings could not be written.
  bool Save(const WindowPlacement& restored, bool maximised, const FilterSpecification& filter);

  // A damaged settings file that could not be kept aside before it was
  // replaced (errno, 0 when none), and where it should have gone.
  int BackupError() const { return store_.BackupError(); }
  ZoneString BackupPath() const { return store_.BackupPath(); }

 private:
  SettingsRecord record_ = DefaultSettingsRecord;
  RegistrySettingsStore store_;
};

}  // namespace tapsmith
