// What the main window brings up to date after a parameter handler: the
// session's observer calls are collected while the handler runs and applied
// once when it returns, so that a handler asking three times for the aliasing
// curves (as the sampling-rate handler does) computes them once, and the
// views are laid out before their taps are loaded into them.
#pragma once

#include <cstdint>

#include "model/filter_session.h"

namespace tapsmith {

enum RefreshRequest : uint32_t {
  kRefreshModuleView = 1u << 0,      // the module view's design changed
  kRefreshPhaseView = 1u << 1,       // the phase view's design changed
  kRefreshFrequencyAxis = 1u << 2,   // the frequency axes run to a new fs/2
  kRefreshMarkers = 1u << 3,         // place the cut-off markers again
  kRefreshTapsLayout = 1u << 4,      // new tap count or numbering of the taps views
  kRefreshTimeDomain = 1u << 5,      // load the taps into the time-domain view
  kRefreshTapsGrid = 1u << 6,        // redraw the taps grid
  kRefreshAliasing = 1u << 7,        // compute the aliasing curves again
  kRefreshFields = 1u << 8,          // show the session's field values
  kRefreshGroups = 1u << 9,          // enable the parameter groups
  kRefreshFirSizeStep = 1u << 10,    // the FIR size field's spin step
  kRefreshShapeRefused = 1u << 11,   // tell the user the loaded-taps shape cannot be picked
};

struct SessionRefresh {
  uint32_t requests = 0;
  double samplingRate = 0.0;  // with kRefreshFrequencyAxis
  uint32_t tapCount = 0;      // with kRefreshTapsLayout
  bool tapsFromZero = false;  // with kRefreshTapsLayout
  uint32_t groups = 0;        // with kRefreshGroups: SessionGroup bits
  uint32_t firSizeStep = 1;   // with kRefreshFirSizeStep

  bool Has(uint32_t request) const { return (requests & request) != 0; }
};

class SessionRefreshCollector final : public FilterSessionObserver {
 public:
  // The requests collected since the last call; the collector starts empty again.
  SessionRefresh Take();
  bool Pending() const { return pending_.requests != 0; }

  void FrequencyViewChanged(SessionView view) override;
  void FrequencyAxisChanged(double samplingRate) override;
  void MarkersChanged() override { pending_.requests |= kRefreshMarkers; }
  void TimeDomainChanged() override { pending_.requests |= kRefreshTimeDomain; }
  void TapsGridChanged() override { pending_.requests |= kRefreshTapsGrid; }
  void AliasingChanged() override { pending_.requests |= kRefreshAliasing; }
  void TapsViewsLaidOut(uint32_t count, bool fromZero) override;
  void FieldsChanged() override { pending_.requests |= kRefreshFields; }
  void GroupsEnabled(uint32_t groups) override;
  void FirSizeStepChanged(uint32_t step) override;
  void ShapeRefused() override { pending_.requests |= kRefreshShapeRefused; }

 private:
  SessionRefresh pending_;
};

}  // namespace tapsmith
