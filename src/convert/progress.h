#pragma once
// The progress bar drawn on standard error while many pictures convert. It is
// drawn only on a terminal; messages printed meanwhile clear it first so that
// no line is left half overwritten.

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace tesmo::convert {

// One line, `width` columns at most, no line break: "[#####.....]  12/40".
// `done` is clamped to 0..total.
std::string RenderProgressBar(int done, int total, int width);

// `text` as it may reach a terminal: every control character (C0, DEL and
// C1, the last also as UTF-8) and every byte that is not part of valid UTF-8
// shown as \xHH for each of its bytes, so that a file name cannot set the
// terminal's title, move its cursor, clear it or start a line of its own.
// Printable text, non-ASCII letters included, is kept as it is.
std::string TerminalSafe(std::string_view text);

// Serialises everything written to the error stream by the worker threads.
class Reporter {
 public:
  // `showBar`: draw the bar (on a terminal with enough pictures).
  Reporter(std::FILE* err, int total, bool showBar, int width = 80);
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Prints one line (a line break is added) to `to` (the error stream when
  // null), keeping the bar below it. The line is made TerminalSafe: names and
  // reasons come from outside the program.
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
