// Speed of the software surface: text with warm glyph caches, full-screen
// fills, copies, blends and stretches, and long polylines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace tapsmith {
namespace {

// The loop times only drawing with a warm glyph cache, because the call before it has already
// drawn the same text once; the 8192-pixel width leaves room for the 1000-character line.
void BM_TextLine1000(benchmark::State& state) {
  Surface surface;
  surface.Create(8192, 20);
  surface.SetFont(OpenFont("Tahoma", 11, false, false));
  surface.SetBackgroundMode(BackgroundMode::kTransparent);
  std::string text;
  // The characters cycle through the 95 codes from space to '~': i = 1 gives 32 + 37 = 69, which
  // is 'E'. Because 37 and 95 share no factor, every run of 95 characters uses each code once.
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(' ' + (i * 37) % 95);
  surface.DrawText(0, 2, text);  // fills the glyph cache
  for (auto _ : state) {
    surface.DrawText(0, 2, text);
    benchmark::ClobberMemory();
  }
  // The width is measured after the timed loop, so it is reported as a counter but not timed.
  state.counters["width"] = surface.MeasureText(text);
}
BENCHMARK(BM_TextLine1000)->Unit(benchmark::kMicrosecond);

void BM_MeasureText1000(benchmark::State& state) {
  FontRef font = OpenFont("Tahoma", 11, false, false);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += static_cast<char>(' ' + (i * 37) % 95);
  // No surface is involved here, so only the font's measuring is timed.
  for (auto _ : state) benchmark::DoNotOptimize(font->MeasureText(text));
}
BENCHMARK(BM_MeasureText1000)->Unit(benchmark::kMicrosecond);

void BM_Fill1920x1080(benchmark::State& state) {
  Surface surface;
  surface.Create(1920, 1080);
  uint32_t colour = 0;
  for (auto _ : state) {
    // The colour goes up by one each pass (0, 1, 2, ...), so no two passes write the same value.
    surface.FillRect({0, 0, 1920, 1080}, colour++);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Fill1920x1080)->Unit(benchmark::kMicrosecond);

void BM_HatchFill1920x1080(benchmark::State& state) {
  Surface surface;
  surface.Create(1920, 1080);
  // The brush is set once; each FillRectWithBrush then fills the whole surface with that hatch.
  surface.SetBrush(Brush::Hatched(HatchStyle::kDiagonalCross, 0x00FF00));
  for (auto _ : state) {
    surface.FillRectWithBrush({0, 0, 1920, 1080});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_HatchFill1920x1080)->Unit(benchmark::kMicrosecond);

void BM_Copy1920x1080(benchmark::State& state) {
  Surface source, target;
  source.Create(1920, 1080);
  target.Create(1920, 1080);
  for (auto _ : state) {
    target.CopyFrom(source.View(), 0, 0, 1920, 1080, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy1920x1080)->Unit(benchmark::kMicrosecond);

void BM_Blend1920x1080(benchmark::State& state) {
  Surface source, target;
  source.Create(1920, 1080);
  target.Create(1920, 1080);
  // The source is filled before the loop, so each pass times only the blend into the target.
  source.FillRect({0, 0, 1920, 1080}, 0x336699);
  for (auto _ : state) {
    target.BlendFrom(source.View(), 0, 0, 1920, 1080, 0, 0, 127);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Blend1920x1080)->Unit(benchmark::kMicrosecond);

void BM_Stretch1000x500To1920x1080(benchmark::State& state) {
  Surface source, target;
  source.Create(1000, 500);
  target.Create(1920, 1080);
  for (auto _ : state) {
    // The whole 1000 x 500 source is stretched onto the whole target, which is 1.92 times wider
    // and 2.16 times taller, so the result is reported in milliseconds.
    target.StretchFrom(source.View(), 0, 0, 1920, 1080, 0, 0, 1000, 500);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Stretch1000x500To1920x1080)->Unit(benchmark::kMillisecond);

// A plot-like curve: one point per column.
void BM_PolylineCurve1000(benchmark::State& state) {
  Surface surface;
  surface.Create(1000, 600);
  std::vector<PixelPoint> points;
  for (int i = 0; i < 1000; ++i)
    points.push_back({i, static_cast<int32_t>(300 + 250 * std::sin(i * 0.05) * std::cos(i * 0.013))});
  // The pen width comes from the argument, which is registered as 1 and 2.
  surface.SetPen({PenStyle::kSolid, static_cast<int32_t>(state.range(0)), 0xFFFFFF});
  for (auto _ : state) {
    surface.DrawPolyline(points.data(), 1000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PolylineCurve1000)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Random points over a full screen: long segments in every direction.
void BM_PolylineRandom1000(benchmark::State& state) {
  Surface surface;
  surface.Create(1920, 1080);
  std::mt19937 random(1);
  std::vector<PixelPoint> points;
  for (int i = 0; i < 1000; ++i)
    points.push_back({static_cast<int32_t>(random() % 1920), static_cast<int32_t>(random() % 1080)});
  surface.SetPen({PenStyle::kSolid, 1, 0xFFFFFF});
  for (auto _ : state) {
    surface.DrawPolyline(points.data(), 1000);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PolylineRandom1000)->Unit(benchmark::kMicrosecond);

void BM_Polygon1000(benchmark::State& state) {
  Surface surface;
  surface.Create(1000, 1000);
  std::vector<PixelPoint> points;
  for (int i = 0; i < 1000; ++i) {
    // The radius swings between 150 and 450 in seven lobes around the centre (500, 500), so every
    // point lies between 50 and 950 on the 1000 x 1000 surface.
    double angle = i * 2 * M_PI / 1000, radius = 300 + 150 * std::sin(angle * 7);
    points.push_back({static_cast<int32_t>(500 + radius * std::cos(angle)),
                      static_cast<int32_t>(500 + radius * std::sin(angle))});
  }
  surface.SetBrush(Brush::Solid(0x808080));
  for (auto _ : state) {
    surface.DrawPolygon(points.data(), 1000, FillRule::kWinding);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Polygon1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tapsmith

BENCHMARK_MAIN();
