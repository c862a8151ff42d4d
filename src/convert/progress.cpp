#include "convert/progress.h"

#include <algorithm>

namespace tesmo::convert {

std::string RenderProgressBar(int done, int total, int width) {
  if (total < 0) total = 0;
  done = std::clamp(done, 0, total);
  std::string count = std::to_string(done) + "/" + std::to_string(total);
  std::string tail = "  " + count;
  // Room for the brackets and at least a few cells; a too narrow terminal gets the count only.
  int cells = width - static_cast<int>(tail.size()) - 2;
  if (cells < 4) return count.substr(0, static_cast<std::size_t>(std::max(width, 0)));
  cells = std::min(cells, 50);
  int filled = total == 0 ? cells : static_cast<int>(static_cast<long long>(done) * cells / total);
  std::string bar = "[";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(cells - filled), '.');
  bar += "]";
  return bar + tail;
}

Reporter::Reporter(std::FILE* err, int total, bool showBar, int width)
    : err_(err), total_(total), showBar_(showBar), width_(width) {
  std::lock_guard lock(mutex_);
  DrawLocked(true);
}

Reporter::~Reporter() {
  Finish();
}

void Reporter::ClearLocked() {
  if (!drawn_) return;
  std::fputs("\r\x1b[2K", err_);
  drawn_ = false;
}

void Reporter::DrawLocked(bool force) {
  if (!showBar_) return;
  // A redraw per picture would flood a slow terminal with thousands of tiny files.
  auto now = std::chrono::steady_clock::now();
  if (!force && drawn_ && now - lastDraw_ < std::chrono::milliseconds(50)) return;
  lastDraw_ = now;
  std::fputs("\r", err_);
  std::fputs(RenderProgressBar(done_, total_, width_ - 1).c_str(), err_);
  std::fputs("\x1b[K", err_);
  std::fflush(err_);
  drawn_ = true;
}

void Reporter::Line(const std::string& text, std::FILE* to) {
  if (to == nullptr) to = err_;
  std::lock_guard lock(mutex_);
  ClearLocked();
  std::fputs(text.c_str(), to);
  std::fputc('\n', to);
  std::fflush(to);
  DrawLocked(true);
}

void Reporter::Step() {
  std::lock_guard lock(mutex_);
  ++done_;
  DrawLocked(done_ == total_);
}

void Reporter::Finish() {
  std::lock_guard lock(mutex_);
  ClearLocked();
  showBar_ = false;
  std::fflush(err_);
}

}  // namespace tesmo::convert
