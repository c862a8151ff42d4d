// The converter's command line, output naming and progress bar.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/batch.h"
#include "convert/options.h"
#include "convert/progress.h"

namespace tesmo::convert {
namespace {

using Args = std::vector<std::string>;

// Each row pairs an argument list that ParseCommandLine must reject with a fragment its error
// message must contain, so the check allows rewording around the key phrase but pins down which
// problem is reported. For example, giving both -o and -d must say "cannot be used together" and
// not some other complaint.
TEST(ConvertOptions, UsageErrorsNameTheProblem) {
  struct Case {
    Args args;
    const char* expectedPart;
  };
  // The rows cover a missing picture and a missing destination, -o/-d conflicts and repeats,
  // options lacking their value, an empty -o name, and malformed --background colours: no '#',
  // five digits, or a non-hex 'G'. They also cover bad --flip and --jobs values, unknown long and
  // short options, and a value attached with '=' to --plain, which takes none.
  const Case cases[] = {
      {{}, "no picture"},
      {{"a.png"}, "say where to write"},
      {{"a.png", "b.png", "-o", "x.ico"}, "-o takes one picture"},
      {{"a.png", "-o", "x.ico", "-d", "out"}, "cannot be used together"},
      {{"a.png", "-o"}, "option -o needs a file name"},
      {{"a.png", "-d"}, "option -d needs a folder"},
      {{"a.png", "-o", "x.ico", "-o", "y.ico"}, "only one output file"},
      {{"a.png", "-d", "p", "-d", "q"}, "only one output folder"},
      {{"a.png", "-o", ""}, "output file name (-o) is empty"},
      {{"a.png", "-d", "out", "--background", "0063B1"}, "not of the form #RRGGBB"},
      {{"a.png", "-d", "out", "--background", "#0063B"}, "not of the form #RRGGBB"},
      {{"a.png", "-d", "out", "--background", "#0063BG"}, "not of the form #RRGGBB"},
      {{"a.png", "-d", "out", "--background"}, "needs a colour"},
      {{"a.png", "-d", "out", "--flip", "x"}, "--flip takes h or v"},
      {{"a.png", "-d", "out", "--flip"}, "needs h or v"},
      {{"a.png", "-d", "out", "--jobs", "0"}, "--jobs takes a number"},
      {{"a.png", "-d", "out", "-j", "2x"}, "--jobs takes a number"},
      {{"a.png", "-d", "out", "--frobnicate"}, "unknown option --frobnicate"},
      {{"a.png", "-d", "out", "--plain=yes"}, "--plain takes no value"},
      {{"a.png", "-d", "out", "-x"}, "unknown option -x"},
  };
  for (const Case& c : cases) {
    ParseResult r = ParseCommandLine(c.args);
    std::string joined;
    // Brackets around each argument keep empty strings and spaces visible in the failure message,
    // so {"a.png","-o",""} prints as [a.png][-o][] and the empty name is not lost.
    for (const auto& a : c.args) joined += "[" + a + "]";
    EXPECT_FALSE(r.ok()) << joined;
    // find returns npos when the fragment is absent, so comparing unequal to npos means "the error
    // contains it".
    EXPECT_NE(r.error.find(c.expectedPart), std::string::npos) << joined << " -> " << r.error;
  }
}

// With only a picture and -o, every other field must hold its default: no folder, halftone on,
// background 0x00B16300, force off, no transforms and jobs 0. The background is the value
// ParseColour gives for "#0063B1", with red in the low byte.
TEST(ConvertOptions, DefaultsAreHalftoneOnTheStartBackground) {
  ParseResult r = ParseCommandLine({"cat.jpg", "-o", "cat.ico"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.options.pictures, Args{"cat.jpg"});
  EXPECT_EQ(r.options.output, "cat.ico");
  EXPECT_TRUE(r.options.folder.empty());
  EXPECT_TRUE(r.options.halftone);
  EXPECT_EQ(r.options.background, 0x00B16300u);
  EXPECT_FALSE(r.options.force);
  EXPECT_TRUE(r.options.transforms.empty());
  EXPECT_EQ(r.options.jobs, 0);
}

TEST(ConvertOptions, OptionsInAnyOrderAndBothSpellings) {
  // Options appear before, between and after pictures, in both "--name value" and "--name=value"
  // spellings. After "--" nothing is read as an option, so "-odd.gif" becomes a picture.
  ParseResult r = ParseCommandLine({"--plain", "a.png", "--background=#ff0080", "-d", "out",
                                    "b.bmp", "--rotate", "--flip", "v", "--flip=h", "--rotate",
                                    "--force", "-j", "3", "--", "-odd.gif"});
  ASSERT_TRUE(r.ok()) << r.error;
  const Options& o = r.options;
  EXPECT_EQ(o.pictures, (Args{"a.png", "b.bmp", "-odd.gif"}));
  EXPECT_EQ(o.folder, "out");
  EXPECT_FALSE(o.halftone);
  EXPECT_EQ(o.background, MakeColour(0xFF, 0x00, 0x80));
  // Transforms keep their command-line order with repeats kept, so the two --rotate flags both
  // appear: rotate, flip v, flip h, rotate.
  EXPECT_EQ(o.transforms, (std::vector<Transform>{Transform::kRotate, Transform::kFlipV,
                                                  Transform::kFlipH, Transform::kRotate}));
  EXPECT_TRUE(o.force);
  EXPECT_EQ(o.jobs, 3);

  // The last of --plain / --halftone wins.
  EXPECT_TRUE(ParseCommandLine({"a.png", "-o", "a.ico", "--plain", "--halftone"}).options.halftone);
}

// --help and -h succeed alone or after a picture, even though no output is named. Without help,
// that would fail with "say where to write", as in the first test.
TEST(ConvertOptions, HelpAndVersionNeedNothingElse) {
  for (const Args& args : {Args{"--help"}, Args{"-h"}, Args{"a.png", "--help"}}) {
    ParseResult r = ParseCommandLine(args);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.help);
  }
  ParseResult v = ParseCommandLine({"--version"});
  EXPECT_TRUE(v.ok());
  EXPECT_TRUE(v.options.version);
  // The usage text must at least document the folder form of the output option.
  EXPECT_NE(UsageText().find("-d FOLDER"), std::string::npos);
}

// ParseColour needs '#' and exactly six hex digits of either case, and packs them with red in the
// low byte. For example, "#123456" has red 0x12, green 0x34 and blue 0x56, which gives 0x00563412.
TEST(ConvertOptions, ColourIsRedGreenBlueInHex) {
  struct Case {
    const char* text;
    bool ok;
    Colour colour;
  };
  const Case cases[] = {
      {"#0063B1", true, 0x00B16300},
      {"#0063b1", true, 0x00B16300},
      {"#FFFFFF", true, kWhite},
      {"#000000", true, kBlack},
      {"#123456", true, 0x00563412},
      {"#12345", false, 0},
      {"#1234567", false, 0},
      {"123456", false, 0},
      {"#12 456", false, 0},
      {"#-12345", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // got starts at a sentinel, so a successful parse is seen to overwrite it; on failure its
    // value is not checked.
    Colour got = 0xDEADBEEF;
    EXPECT_EQ(ParseColour(c.text, got), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(got, c.colour) << c.text;
    }
  }
}

// IconNameFor keeps only the last path component, drops its final extension and adds ".ico". So
// "archive.tar.gz" loses only ".gz", ".hidden" keeps its leading dot, and a path ending in '/' has
// no name, so it falls back to "picture.ico".
TEST(ConvertNaming, IconIsNamedAfterThePicture) {
  struct Case {
    const char* picture;
    const char* icon;
  };
  const Case cases[] = {
      {"photo.jpg", "photo.ico"},
      {"dir/sub/Cat.PNG", "Cat.ico"},
      {"archive.tar.gz", "archive.tar.ico"},
      {"noext", "noext.ico"},
      {"/abs/path/x.ico", "x.ico"},
      {".hidden", ".hidden.ico"},
      {"a b.bmp", "a b.ico"},
      {"dir/", "picture.ico"},
  };
  for (const Case& c : cases) EXPECT_EQ(IconNameFor(c.picture), c.icon) << c.picture;
}

// In folder mode each icon path is the folder plus IconNameFor of the picture. PlanJobs marks as
// an error any later picture whose icon path is already taken, but still returns one Job per
// picture, in picture order.
TEST(ConvertNaming, PlanRefusesASecondPictureForTheSameIcon) {
  Options o;
  o.folder = "out";
  o.pictures = {"a/x.png", "b/x.jpg", "y.gif", "./a/x.png", "z.bmp"};
  std::vector<Job> jobs = PlanJobs(o);
  ASSERT_EQ(jobs.size(), 5u);
  EXPECT_EQ(jobs[0].output, "out/x.ico");
  EXPECT_TRUE(jobs[0].error.empty());
  // "b/x.jpg" maps to out/x.ico, which "a/x.png" already claimed, and the error names both
  // pictures and the icon.
  EXPECT_NE(
      jobs[1].error.find("b/x.jpg: its icon out/x.ico would replace the one made from a/x.png"),
      std::string::npos)
      << jobs[1].error;
  EXPECT_TRUE(jobs[2].error.empty());
  EXPECT_EQ(jobs[2].output, "out/y.ico");
  // "./a/x.png" is the same file as job 0 written differently, yet it is refused like any other
  // clash instead of being merged.
  EXPECT_FALSE(jobs[3].error.empty());
  EXPECT_TRUE(jobs[4].error.empty());

  // With -o the single job writes exactly the given path, not a name derived from the picture.
  Options one;
  one.output = "there/icon.ico";
  one.pictures = {"x.png"};
  std::vector<Job> single = PlanJobs(one);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].output, "there/icon.ico");
}

// The width budget covers the whole "[bar]  done/total" text, and the cells get what is left. Done
// is clamped to 0..total, so 12 shows 10/10 and -3 shows 0/10. The number of filled cells is
// proportional to done/total.
TEST(ConvertProgress, BarFillsInProportionAndFitsTheWidth) {
  // Widths chosen so that the bar gets ten (or six) cells.
  struct Case {
    int done, total, width;
    const char* text;
  };
  // Worked widths: 0/10 at width 18 leaves 18 - 4 - 4 = 10 cells, and 1/3 at 13 leaves 13 - 4 - 3
  // = 6 cells with 2 filled. 0/0 at width 11 leaves 4 cells, drawn full. When even an empty bar
  // does not fit, only the count is written, cut to the width: "7/100" at 6, "7/1" at 3.
  const Case cases[] = {
      {0, 10, 18, "[..........]  0/10"},
      {5, 10, 18, "[#####.....]  5/10"},
      {9, 10, 18, "[#########.]  9/10"},
      {10, 10, 19, "[##########]  10/10"},
      {12, 10, 19, "[##########]  10/10"},
      {-3, 10, 18, "[..........]  0/10"},
      {1, 3, 13, "[##....]  1/3"},
      {0, 0, 11, "[####]  0/0"},
      {7, 100, 6, "7/100"},
      {7, 100, 3, "7/1"},
  };
  for (const Case& c : cases) {
    std::string bar = RenderProgressBar(c.done, c.total, c.width);
    EXPECT_EQ(bar, c.text) << c.done << "/" << c.total << " in " << c.width;
    EXPECT_LE(static_cast<int>(bar.size()), c.width);
  }
  // A wide terminal gets at most 50 cells.
  EXPECT_EQ(RenderProgressBar(1, 2, 200).size(), std::string("[]  1/2").size() + 50);
}

// TerminalSafe writes as \xNN every byte a terminal could act on: C0 controls including NUL, tab,
// CR and LF, DEL, and C1 controls encoded as UTF-8. Well-formed UTF-8 for printable characters
// passes through, even four-byte sequences and U+00A0. Stray non-UTF-8 bytes and ill-formed
// sequences (cut short, surrogates, overlong) have each byte escaped.
TEST(ConvertProgress, ControlCharactersFromOutsideAreShownEscaped) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain.png: broken", "plain.png: broken"},
      {"\x1b]0;owned\x07.png", "\\x1b]0;owned\\x07.png"},  // sets the terminal's title
      {"a\x1b[2J\x1b[Hb.png", "a\\x1b[2J\\x1b[Hb.png"},    // clears the screen
      {"x.png\rtesmo-convert: forged", "x.png\\x0dtesmo-convert: forged"},
      {"two\nlines.png", "two\\x0alines.png"},
      {std::string("nul\0inside", 10), "nul\\x00inside"},
      {"tab\there\x7f", "tab\\x09here\\x7f"},
      {"写真 café.png", "写真 café.png"},  // letters stay as they are
      {"\xc2\x9b"
       "2J.png",
       "\\xc2\\x9b2J.png"},              // C1 control sequence introducer
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},  // U+00A0 is printable
      {"\x9b"
       "2J latin1",
       "\\x9b2J latin1"},                  // not UTF-8: each byte shown
      {"cut \xe5\x86", "cut \\xe5\\x86"},  // a sequence cut short
      {"\xed\xa0\x80 surrogate", "\\xed\\xa0\\x80 surrogate"},
      {"\xc0\xaf overlong", "\\xc0\\xaf overlong"},
      {"\xf0\x9f\x96\xbc.png", "\xf0\x9f\x96\xbc.png"},  // four bytes, valid
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown;

  // Through the reporter: one line per message, whatever the name holds.
  char* buf = nullptr;
  std::size_t len = 0;
  // open_memstream gathers the Reporter's writes in a growable buffer. buf and len are final only
  // after fclose, so the string is read after it, and the buffer is released with free.
  std::FILE* mem = open_memstream(&buf, &len);
  ASSERT_NE(mem, nullptr);
  {
    Reporter r(mem, 1, /*showBar=*/false, 30);
    r.Line("tesmo-convert: evil\n\x1b[1Aname.png: no such file");
  }
  std::fclose(mem);
  // The embedded newline becomes \x0a and only the trailing newline is real, so the name cannot
  // start a forged second line or move the cursor up.
  EXPECT_EQ(std::string(buf, len), "tesmo-convert: evil\\x0a\\x1b[1Aname.png: no such file\n");
  free(buf);
}

// With the bar on, the reporter returns to column 0 with \r before drawing. A message first clears
// the line with ESC[2K, then prints itself and a newline, then redraws the bar. The closing brace
// destroys the reporter before fclose, so its final clear is captured.
TEST(ConvertProgress, MessagesClearTheBarAndNothingIsDrawnOffATerminal) {
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* mem = open_memstream(&buf, &len);
  ASSERT_NE(mem, nullptr);
  {
    Reporter r(mem, 2, /*showBar=*/true, 30);
    r.Line("bad.png: broken");
    r.Step();
    r.Step();
  }
  std::fclose(mem);
  std::string out(buf, len);
  free(buf);
  // Bar, clear, the message on its own line, the bar again, ..., cleared at the end.
  EXPECT_EQ(out.find("\r["), 0u) << out;
  EXPECT_NE(out.find("\r\x1b[2Kbad.png: broken\n\r["), std::string::npos) << out;
  EXPECT_NE(out.find("2/2"), std::string::npos) << out;
  // The last five bytes are \r and ESC[2K: the bar is erased when the reporter is destroyed.
  EXPECT_EQ(out.substr(out.size() - 5), "\r\x1b[2K") << out;

  buf = nullptr;
  len = 0;
  mem = open_memstream(&buf, &len);
  {
    // With showBar false, Step writes nothing, and Line writes only the message and a newline.
    Reporter r(mem, 9, /*showBar=*/false, 30);
    r.Line("x: y");
    r.Step();
  }
  std::fclose(mem);
  EXPECT_EQ(std::string(buf, len), "x: y\n");
  free(buf);
}

}  // namespace
}  // namespace tesmo::convert
