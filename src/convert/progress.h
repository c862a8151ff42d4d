#pragma once
// The progress bar drawn on standard error while many pictures convert. It is
// drawn only on a terminal; messages printed meanwhile clear it first so that
// no line is left half overwritten.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace tesmo::convert {

// One line, `width` columns at most, no line break: "[#####.....]  12/40".
// `done` is clamped to 0..total.
std::string RenderProgressBar(int done, int total, int width);

// Serialises everything written to the error stream by the worker threads.
class Reporter {
 public:
  // `showBar`: draw the bar (on a terminal with enough pictures).
  Reporter(std::FILE* err, int total, bool showBar, int width = 80);
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Prints one line (a line break is added) to `to` (the error stream when
  // null), keeping the bar below it.
  void Line(const std::string& text, std::FILE* to = nullptr);
  // One more picture finished, converted or not.
  void Step();
  // Clears the bar for good.
  void Finish();

 private:
  void DrawLocked(bool force);
  void ClearLocked();

  std::FILE* err_;
  int total_;
  bool showBar_;
  int width_;
  int done_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::mutex mutex_;
};

}  // namespace tesmo::convert
