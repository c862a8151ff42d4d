// tesmo-convert: pictures to 32×32 icons from the command line, with the
// editor's own import, fitting and icon writer. Needs no display and never asks.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "convert/batch.h"
#include "convert/options.h"
#include "convert/progress.h"
#include "system/file_io.h"
#include "tesmo/version.h"

namespace {

// More pictures than this get a progress bar (on a terminal only).
constexpr std::size_t kBarAfter = 4;

int Run(int argc, char** argv) {
  using namespace tesmo::convert;
  // On Windows the arguments come from the wide command line, so that any
  // file name arrives intact (as UTF-8); elsewhere they are argv's own bytes.
  const std::vector<std::string> args = tesmo::ProgramArguments(argc, argv);
  ParseResult parsed = ParseCommandLine(args);
  if (!parsed.ok()) {
    // The error may quote an argument: shown with its control characters escaped.
    std::fprintf(stderr, "tesmo-convert: %s\nTry 'tesmo-convert --help' for more information.\n",
                 TerminalSafe(parsed.error).c_str());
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
  const bool bar = tesmo::ErrorStreamIsTerminal() && options.pictures.size() > kBarAfter;
  Reporter reporter(stderr, static_cast<int>(options.pictures.size()), bar, tesmo::TerminalWidth());
  return RunConversion(options, reporter);
}

}  // namespace

int main(int argc, char** argv) {
  // Failures of single pictures are reported by the batch itself; whatever
  // escapes it (no memory for the plan) still ends with a message and the
  // documented status instead of an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("tesmo-convert: not enough memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tesmo-convert: %s\n", tesmo::convert::TerminalSafe(e.what()).c_str());
  }
  return tesmo::convert::kExitSomeFailed;
}
