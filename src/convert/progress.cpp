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

namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms, surrogates and code points past U+10FFFF are not).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(i);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0x80 ? Utf8SequenceAt(text, i) : 0;
    // U+0080..U+009F, the C1 controls, are C2 80..C2 9F in UTF-8: a terminal
    // may take U+009B as the start of a control sequence.
    const bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if (length == 0 || c1) {
      const std::size_t count = c1 ? 2 : 1;
      for (std::size_t k = 0; k < count; ++k)
        AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
      i += count;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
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
  std::fputs(TerminalSafe(text).c_str(), to);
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
