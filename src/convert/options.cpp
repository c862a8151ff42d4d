/*
 * Parses tesmo-convert's arguments from left to right into Options, stopping at the first error
 * with its message in ParseResult.error. An argument not starting with '-', a lone "-", an empty
 * argument and everything after "--" is a picture, and long options may carry "=value". After the
 * loop, help or version end parsing without the checks on pictures and outputs; otherwise exactly
 * one of -o (with one picture) or -d must be given. ParseColour and ParseJobs check option values,
 * and UsageText is the help text.
 */
#include "convert/options.h"

#include <charconv>

namespace tesmo::convert {

namespace {

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// p != end rejects trailing text, and the range check does the rest: "4x" fails, "08" reads 8, and
// "0", "-3" and "257" fail. A number too large for int gives an error code and fails too.
bool ParseJobs(const std::string& text, int& jobs) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v < 1 || v > 256) return false;
  jobs = v;
  return true;
}

}  // namespace

bool ParseColour(const std::string& text, Colour& colour) {
  // Exactly seven characters, with every digit checked first, so from_chars reads all six and its
  // result needs no check. Example: "#0063B1" gives v = 0x0063B1, so red 0x00, green 0x63 and blue
  // 0xB1 are passed to MakeColour in that order.
  if (text.size() != 7 || text[0] != '#') return false;
  for (std::size_t i = 1; i < 7; ++i)
    if (!IsHex(text[i])) return false;
  unsigned v = 0;
  std::from_chars(text.data() + 1, text.data() + 7, v, 16);
  colour = MakeColour(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>(v & 0xFF));
  return true;
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  bool outputGiven = false, folderGiven = false;
  bool optionsEnded = false;

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      o.pictures.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "--name=value" is the same as "--name value".
    std::string value;
    bool inlineValue = false;
    // Only long options split at '=': "--jobs=4" gives arg "--jobs" and value "4", while "-j=4"
    // stays whole and is an unknown option. The split is at the first '=', so "--output=a=b.ico"
    // writes "a=b.ico".
    if (arg.rfind("--", 0) == 0) {
      auto eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        inlineValue = true;
      }
    }
    // takeValue consumes the next argument even when it starts with '-', so "-o -v" names the
    // output "-v". An inline empty value such as "--output=" counts as given and then fails the
    // empty check.
    auto takeValue = [&](const char* what) -> bool {
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        r.error = "option " + arg + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (!inlineValue) return true;
      r.error = "option " + arg + " takes no value";
      return false;
    };

    if (arg == "-h" || arg == "--help") {
      if (!noValue()) return r;
      o.help = true;
    } else if (arg == "--version") {
      if (!noValue()) return r;
      o.version = true;
    } else if (arg == "-o" || arg == "--output") {
      if (!takeValue("a file name")) return r;
      if (outputGiven) {
        r.error = "only one output file (-o) can be given";
        return r;
      }
      if (value.empty()) {
        r.error = "the output file name (-o) is empty";
        return r;
      }
      o.output = value;
      outputGiven = true;
    } else if (arg == "-d" || arg == "--folder") {
      if (!takeValue("a folder")) return r;
      if (folderGiven) {
        r.error = "only one output folder (-d) can be given";
        return r;
      }
      if (value.empty()) {
        r.error = "the output folder name (-d) is empty";
        return r;
      }
      o.folder = value;
      folderGiven = true;
    } else if (arg == "--halftone") {
      if (!noValue()) return r;
      o.halftone = true;
    } else if (arg == "--plain") {
      if (!noValue()) return r;
      o.halftone = false;
    } else if (arg == "--background" || arg == "-b") {
      if (!takeValue("a colour #RRGGBB")) return r;
      if (!ParseColour(value, o.background)) {
        r.error = "background colour '" + value + "' is not of the form #RRGGBB";
        return r;
      }
    } else if (arg == "--rotate") {
      if (!noValue()) return r;
      o.transforms.push_back(Transform::kRotate);
    } else if (arg == "--flip") {
      if (!takeValue("h or v")) return r;
      if (value == "h") {
        o.transforms.push_back(Transform::kFlipH);
      } else if (value == "v") {
        o.transforms.push_back(Transform::kFlipV);
      } else {
        r.error = "--flip takes h or v, not '" + value + "'";
        return r;
      }
    } else if (arg == "-f" || arg == "--force") {
      if (!noValue()) return r;
      o.force = true;
    } else if (arg == "-v" || arg == "--verbose") {
      if (!noValue()) return r;
      o.verbose = true;
    } else if (arg == "-j" || arg == "--jobs") {
      if (!takeValue("a number")) return r;
      if (!ParseJobs(value, o.jobs)) {
        r.error = "--jobs takes a number from 1 to 256, not '" + value + "'";
        return r;
      }
    } else {
      r.error = "unknown option " + arg;
      return r;
    }
  }

  // Help or version skips the checks below, so "--help" alone, with no picture or output, is
  // accepted.
  if (o.help || o.version) return r;
  if (o.pictures.empty()) {
    r.error = "no picture given";
  } else if (!outputGiven && !folderGiven) {
    r.error = "say where to write: -o OUT.ico for one picture, -d FOLDER for many";
  } else if (outputGiven && folderGiven) {
    r.error = "-o and -d cannot be used together";
  } else if (outputGiven && o.pictures.size() > 1) {
    r.error = "-o takes one picture; use -d FOLDER for " + std::to_string(o.pictures.size()) +
              " pictures";
  }
  return r;
}

std::string UsageText() {
  return R"(Usage: tesmo-convert [options] PICTURE -o OUT.ico
       tesmo-convert [options] PICTURE... -d FOLDER

Turns pictures (ICO, BMP, JPEG, GIF, PNG) into 32x32 icons: the centred square
of each picture is scaled to 32x32 and written as a 32-bit .ico in which every
pixel of the background colour is transparent. With -d, each icon is named after
its picture with ".ico" (photo.jpg -> FOLDER/photo.ico).

Options:
  -o, --output FILE        write the one picture's icon to FILE
  -d, --folder FOLDER      write one icon per picture into FOLDER (made if missing)
      --halftone           scale by averaging (smooth; the default)
      --plain              scale by taking one pixel per icon pixel (sharp)
  -b, --background #RRGGBB the colour written as transparent (default #0063B1);
                           a picture's own transparent parts arrive as #0063B1,
                           as in the editor
      --rotate             turn the icon a quarter turn clockwise (may repeat)
      --flip h|v           mirror the icon left-right (h) or top-bottom (v)
                           (--rotate and --flip apply in the order given)
  -f, --force              replace icons that already exist
  -j, --jobs N             convert N pictures at a time (default: one per core)
  -v, --verbose            name each icon written
  -h, --help               show this text
      --version            show the version

Exit status: 0 all pictures converted, 1 some failed, 2 usage error.
)";
}

}  // namespace tesmo::convert
