// tesmo-convert: pictures to 32×32 icons from the command line, with the
// editor's own import, fitting and icon writer. Needs no display and never asks.

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "convert/batch.h"
#include "convert/options.h"
#include "convert/progress.h"
#include "tesmo/version.h"

namespace {

// More pictures than this get a progress bar (on a terminal only).
constexpr std::size_t kBarAfter = 4;

int TerminalWidth() {
  winsize ws{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tesmo::convert;
  std::vector<std::string> args(argv + 1, argv + argc);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    std::fprintf(stderr, "tesmo-convert: %s\nTry 'tesmo-convert --help' for more information.\n",
                 parsed.error.c_str());
    return kExitUsage;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return kExitAllConverted;
  }
  if (options.version) {
    std::printf("tesmo-convert %s\n", tesmo::kVersionText);
    return kExitAllConverted;
  }
  const bool bar = ::isatty(STDERR_FILENO) == 1 && options.pictures.size() > kBarAfter;
  Reporter reporter(stderr, static_cast<int>(options.pictures.size()), bar, TerminalWidth());
  return RunConversion(options, reporter);
}
