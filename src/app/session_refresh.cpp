/*
 * Gathers the session's observer calls into request bits, plus the last value sent with each one,
 * until Take hands them over and clears them.
 */
#include "app/session_refresh.h"

namespace tapsmith {

SessionRefresh SessionRefreshCollector::Take() {
  const SessionRefresh taken = pending_;
  pending_ = SessionRefresh();
  return taken;
}

void SessionRefreshCollector::FrequencyViewChanged(SessionView view) {
  // Any view other than kModuleView counts as the phase view.
  pending_.requests |= view == kModuleView ? kRefreshModuleView : kRefreshPhaseView;
}

void SessionRefreshCollector::FrequencyAxisChanged(double samplingRate) {
  pending_.requests |= kRefreshFrequencyAxis;
  // A later call overwrites this value, so only the last rate reaches Take.
  pending_.samplingRate = samplingRate;
}

void SessionRefreshCollector::TapsViewsLaidOut(uint32_t count, bool fromZero) {
  pending_.requests |= kRefreshTapsLayout;
  pending_.tapCount = count;
  pending_.tapsFromZero = fromZero;
}

void SessionRefreshCollector::GroupsEnabled(uint32_t groups) {
  pending_.requests |= kRefreshGroups;
  pending_.groups = groups;
}

void SessionRefreshCollector::FirSizeStepChanged(uint32_t step) {
  pending_.requests |= kRefreshFirSizeStep;
  pending_.firSizeStep = step;
}

}  // namespace tapsmith
