#include "app/session_refresh.h"

namespace tapsmith {

SessionRefresh SessionRefreshCollector::Take() {
  const SessionRefresh taken = pending_;
  pending_ = SessionRefresh();
  return taken;
}

void SessionRefreshCollector::Request(uint32_t request) {
  const bool first = pending_.requests == 0;
  pending_.requests |= request;
  if (first && onPending_) onPending_(pendingContext_);
}

void SessionRefreshCollector::FrequencyViewChanged(SessionView view) {
  Request(view == kModuleView ? kRefreshModuleView : kRefreshPhaseView);
}

void SessionRefreshCollector::FrequencyAxisChanged(double samplingRate) {
  pending_.samplingRate = samplingRate;
  Request(kRefreshFrequencyAxis);
}

void SessionRefreshCollector::TapsViewsLaidOut(uint32_t count, bool fromZero) {
  pending_.tapCount = count;
  pending_.tapsFromZero = fromZero;
  Request(kRefreshTapsLayout);
}

void SessionRefreshCollector::GroupsEnabled(uint32_t groups) {
  pending_.groups = groups;
  Request(kRefreshGroups);
}

void SessionRefreshCollector::FirSizeStepChanged(uint32_t step) {
  pending_.firSizeStep = step;
  Request(kRefreshFirSizeStep);
}

}  // namespace tapsmith
