// Figures for the editing core: a full canvas rebuild, a long pen stroke (time
// and canvas area repainted per move), a whole-image flood fill and a
// transform, each with its canvas rebuild.
#include <chrono>
#include <cstdio>
#include <functional>

#include "editor/editor.h"

using namespace tesmo;
using Clock = std::chrono::steady_clock;

static double TimeNs(int reps, const std::function<void()>& f) {
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps;
}

int main() {
  Editor ed;
  std::printf("full canvas rebuild (cells and grid):          %8.0f ns\n",
              TimeNs(2000, [&] { ed.RebuildCanvas(); }));

  // A pen stroke of 10,000 moves wandering over the canvas.
  Editor pen;
  pen.TakeDamage();
  pen.PressOnCanvas(MouseButton::kLeft, 5, 5);
  long long area = 0;
  int maxArea = 0;
  const int moves = 10000;
  const auto t0 = Clock::now();
  for (int i = 0; i < moves; ++i) {
    const double x = (i * 7) % 384, y = (i * 13) % 384;
    pen.MoveOnCanvas(MouseButton::kLeft, x, y);
    const CanvasRect d = pen.TakeDamage();
    area += static_cast<long long>(d.width) * d.height;
    if (d.width * d.height > maxArea) maxArea = d.width * d.height;
  }
  const double perMove =
      std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / moves;
  pen.ReleaseOnCanvas(MouseButton::kLeft);
  std::printf(
      "pen stroke, %d moves: %8.0f ns per move, repainted %.1f canvas px per move "
      "(largest %d; the canvas is %d)\n",
      moves, perMove, static_cast<double>(area) / moves, maxArea, kCanvasSize * kCanvasSize);

  Editor fill;
  fill.SelectTool(Tool::kFloodFill);
  int colour = 0;
  std::printf("flood fill of the whole image + rebuild:        %8.0f ns\n", TimeNs(2000, [&] {
                fill.SetPrimary(static_cast<Colour>(++colour));
                fill.PressOnCanvas(MouseButton::kLeft, 100, 100);
                fill.ReleaseOnCanvas(MouseButton::kLeft);
              }));
  Editor rot;
  std::printf("rotate + rebuild:                               %8.0f ns\n",
              TimeNs(2000, [&] { rot.Rotate(); }));
  return 0;
}
