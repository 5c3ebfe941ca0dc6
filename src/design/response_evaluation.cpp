/*
 * Computes the response sums either with one scalar Phasor per point or with vector lane kernels.
 * It folds linear-phase taps first, and EvaluateLanes turns each kernel's sums into the response
 * by fold kind, using the phasor's final cosine and sine. BestLaneKernel picks the widest usable
 * kernel once and keeps it in a function static. Large direct evaluations split the points at a
 * block boundary between the calling thread and one helper, each writing its own part of re and
 * im.
 */
#include "design/response_evaluation.h"

#include "design/phasor.h"
#include "runtime/memory_zone.h"
#include "runtime/system_information.h"
#include "runtime/worker_thread.h"

namespace tapsmith {
namespace {

// Below this many tap-points a second thread costs more than it saves.
constexpr uint64_t kThreadedWork = uint64_t(1) << 20;

void EvaluatePlain(const double* taps, uint32_t count, double rate, double first, double step, uint32_t points,
                   double* re, double* im) {
  Phasor phasor;
  phasor.SetRate(rate);
  for (uint32_t i = 0; i < points; ++i) {
    // Each frequency is computed afresh as first + i*step rather than accumulated, so rounding in
    // step does not build up from point to point.
    phasor.SetFrequency(first + i * step);
    phasor.Reset();
    double sumRe = 0.0, sumIm = 0.0;
    phasor.Correlate(taps, count, &sumRe, &sumIm);
    re[i] = sumRe;
    im[i] = sumIm;
  }
}

// Runs `kernel` over points [begin, end): whole blocks directly, the tail
// through padded scratch lanes.
void EvaluateLanes(const ResponseLaneKernel& kernel, const FoldedTaps& taps, double rate, double first, double step,
                   uint32_t begin, uint32_t end, double* re, double* im) {
  const uint32_t points = end - begin;
  // Rounds the point count up to whole blocks: with a block of 12 and 30 points, lanes = 36. The 6
  // extra lanes keep a = b = 0 from the zeroed scratch, and their results are never copied out.
  const uint32_t lanes = (points + kernel.block - 1) / kernel.block * kernel.block;
  // One zeroed allocation is cut into six arrays of `lanes` doubles: step constants a and b, the
  // two sums, and the final cosine and sine.
  ZoneVector<double> scratch(std::size_t(lanes) * 6, 0.0);
  double* a = scratch.data();
  double* b = a + lanes;
  double* sumRe = b + lanes;
  double* sumIm = sumRe + lanes;
  double* cosine = sumIm + lanes;
  double* sine = cosine + lanes;
  for (uint32_t i = 0; i < points; ++i) Phasor::StepConstants(first + (begin + i) * step, rate, &a[i], &b[i]);
  // Indexing run by the fold kind relies on kDirect, kSymmetric and kAntisymmetric being 0, 1 and
  // 2, matching the both-sums, cosine-only and sine-only kernels.
  kernel.run[taps.kind](taps.values, taps.count, a, b, lanes, sumRe, sumIm, cosine, sine);
  for (uint32_t i = 0; i < points; ++i) {
    switch (taps.kind) {
      case FoldedTaps::kDirect:
        re[begin + i] = sumRe[i];
        im[begin + i] = sumIm[i];
        break;
      // The kernel ran over the m + 1 folded taps, so cosine and sine hold the phasor at tap m,
      // which gives the rotation c_m - i s_m.
      case FoldedTaps::kSymmetric:  // A (c_m - i s_m), A = sum g_k c_k
        re[begin + i] = sumRe[i] * cosine[i];
        im[begin + i] = -(sumRe[i] * sine[i]);
        break;
      case FoldedTaps::kAntisymmetric:  // -i S (c_m - i s_m) with S = sum g_k s_k = -sumIm
        re[begin + i] = sumIm[i] * sine[i];
        im[begin + i] = sumIm[i] * cosine[i];
        break;
    }
  }
}

// The lane kernel of one level; null for the plain level, levels without
// one and levels the build or processor lacks.
const ResponseLaneKernel* LaneKernel(IsaLevel level) {
  if (!IsaLevelUsable(level)) return nullptr;
#if defined(__x86_64__) || defined(__i386__)
  static const ResponseLaneKernel sse2 = ResponseLanesSse2();
  static const ResponseLaneKernel avx = ResponseLanesAvx();
  static const ResponseLaneKernel avx512 = ResponseLanesAvx512();
  switch (level) {
    case IsaLevel::kSse2: return &sse2;
    case IsaLevel::kAvx: return &avx;
    case IsaLevel::kAvx512: return &avx512;
    default: break;
  }
#endif
  return nullptr;
}

// One share of the points for a helper thread.
struct LaneShare {
  const ResponseLaneKernel* kernel;
  const FoldedTaps* taps;
  double rate, first, step;
  uint32_t begin, end;
  double* re;
  double* im;
};

void RunLaneShare(void* context) {
  const LaneShare& share = *static_cast<const LaneShare*>(context);
  EvaluateLanes(*share.kernel, *share.taps, share.rate, share.first, share.step, share.begin, share.end, share.re,
                share.im);
}

// The widest lane kernel this processor runs (null: plain), chosen once.
const ResponseLaneKernel* BestLaneKernel() {
  // Levels are tried upwards from 1, and the last usable one wins.
  static const ResponseLaneKernel* const best = [] {
    const ResponseLaneKernel* chosen = nullptr;
    for (uint32_t level = 1; level < kIsaLevelCount; ++level) {
      if (const ResponseLaneKernel* kernel = LaneKernel(static_cast<IsaLevel>(level))) chosen = kernel;
    }
    return chosen;
  }();
  return best;
}

}  // namespace

void FoldTaps(const double* taps, uint32_t count, FoldedTaps* out) {
  out->kind = FoldedTaps::kDirect;
  out->values = taps;
  out->count = count;
  out->centre = 0;
  uint32_t length = count;
  while (length > 0 && taps[length - 1] == 0.0) --length;
  if (length < 3 || length % 2 == 0) return;
  const uint32_t centre = length / 2;
  bool symmetric = true, antisymmetric = taps[centre] == 0.0;
  for (uint32_t k = 1; k <= centre && (symmetric || antisymmetric); ++k) {
    const double after = taps[centre + k], before = taps[centre - k];
    symmetric = symmetric && after == before;
    antisymmetric = antisymmetric && after == -before;
  }
  if (!symmetric && !antisymmetric) return;
  out->kind = symmetric ? FoldedTaps::kSymmetric : FoldedTaps::kAntisymmetric;
  out->folded.resize(centre + 1);
  out->folded[0] = taps[centre];
  // Each pair h[m-k], h[m+k] becomes one term of weight 2 h[m+k]. For antisymmetric taps, the
  // pair's opposite sign is carried by the -i factor applied afterwards.
  for (uint32_t k = 1; k <= centre; ++k) out->folded[k] = 2.0 * taps[centre + k];
  // values points into out->folded, so it stays valid only while this FoldedTaps lives; for
  // kDirect it points at the caller's taps.
  out->values = out->folded.data();
  out->count = centre + 1;
  out->centre = centre;
}

void EvaluateResponseSumsDirectly(const double* taps, uint32_t count, double rate, double first, double step,
                          uint32_t points, double* re, double* im) {
  const ResponseLaneKernel* kernel = BestLaneKernel();
  if (!kernel) {
    EvaluatePlain(taps, count, rate, first, step, points, re, im);
    return;
  }
  FoldedTaps laneTaps;
  FoldTaps(taps, count, &laneTaps);
  // Work counts folded taps times points. For example, 1025 symmetric taps fold to 513, and at
  // 2048 points work = 1,050,624, which is at least 2^20, so the points are split.
  const uint64_t work = uint64_t(laneTaps.count) * points;
  if (work >= kThreadedWork && points >= 2 * kernel->block && GetSystemInformation().processorCount > 1) {
    // Half the points are rounded up to a block, so the calling thread gets whole blocks: 1000
    // points with a block of 12 gives split 504. Because points >= 2*block, the helper's range is
    // never empty.
    const uint32_t split = (points / 2 + kernel->block - 1) / kernel->block * kernel->block;
    LaneShare upper = {kernel, &laneTaps, rate, first, step, split, points, re, im};
    // A thread that cannot be started (no memory for its stack, a process
    // limit) is no error: its share is then evaluated here as well.
    WorkerThread helper;
    const bool started = helper.Start(&RunLaneShare, &upper);
    EvaluateLanes(*kernel, laneTaps, rate, first, step, 0, split, re, im);
    if (started) {
      helper.Join();
    } else {
      RunLaneShare(&upper);
    }
    return;
  }
  EvaluateLanes(*kernel, laneTaps, rate, first, step, 0, points, re, im);
}

bool EvaluateResponseSumsWith(IsaLevel level, const double* taps, uint32_t count, double rate, double first,
                              double step, uint32_t points, double* re, double* im) {
  if (level == IsaLevel::kPlain) {
    EvaluatePlain(taps, count, rate, first, step, points, re, im);
    return true;
  }
  const ResponseLaneKernel* kernel = LaneKernel(level);
  if (!kernel) return false;
  FoldedTaps laneTaps;
  FoldTaps(taps, count, &laneTaps);
  EvaluateLanes(*kernel, laneTaps, rate, first, step, 0, points, re, im);
  return true;
}

}  // namespace tapsmith
