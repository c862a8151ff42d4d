// How the editor tells its host what changed: once at the end of every
// operation that changed something a view shows, with what changed, and not
// at all when nothing did. The window repaints from nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"

namespace tesmo {
namespace {

// Differs from the editor's starting primary colour, since the "a new colour" case needs
// SetPrimary(kRed) to count as a change.
constexpr Colour kRed = 0x000000FF;

// Records every notification, and what the editor looked like at that moment.
class RecordingHost : public EditorHost {
 public:
  // One notification, paired with whether a block still floated when it arrived; the second test
  // uses this to see that the host hears only after the operation has finished.
  struct Heard {
    EditorChanges changes;
    bool blockFloating;
  };
  // Must be set right after the Editor is built and before any operation, because EditorChanged
  // reads the editor through it.
  Editor* editor = nullptr;
  std::vector<Heard> heard;
  // A 2×2 bitmap sits on the clipboard from the start, so a plain V press has something to float
  // without any setup.
  Bitmap clipboard = Bitmap(2, 2, kRed);
  // When true, TakeClipboard reports kTooLarge with no picture, whatever clipboard holds.
  bool tooLarge = false;
  int pasteErrorsWhileUntold = 0;

  void EditorChanged(const EditorChanges& c) override {
    heard.push_back({c, editor->HasFloatingBlock()});
  }
  void PutClipboard(const Bitmap& b) override { clipboard = b; }
  ClipboardPicture TakeClipboard() override {
    if (tooLarge) return {ClipboardPicture::Status::kTooLarge, {}};
    return {ClipboardPicture::Status::kPicture, clipboard};
  }
  void ShowPasteError() override {
    // The message comes while the operation runs; the views hear after it.
    if (heard.empty()) ++pasteErrorsWhileUntold;
  }
};

// A pixel five in from a cell's corner, with 12 canvas pixels per cell. Cell 3 gives 41, inside
// its square 36..46, so moving it by ±2 (as one case below does) stays in the same cell.
double At(int cell) {
  return 12 * cell + 5;
}

// Builds the expected notification with exactly the five listed flags set as given, in the order
// pixels, overlays, pointer, colours, tool.
EditorChanges Only(bool pixels, bool overlays, bool pointer, bool colours, bool tool) {
  EditorChanges c;
  c.pixels = pixels;
  c.overlays = overlays;
  c.pointer = pointer;
  c.colours = colours;
  c.tool = tool;
  return c;
}

// before brings the editor into a state, and whatever it sets off is discarded. Only the
// notifications of operation are compared with expected, and an empty expected means none at all.
struct Case {
  std::string what;
  std::function<void(Editor&)> before;  // not heard
  std::function<void(Editor&)> operation;
  std::vector<EditorChanges> expected;
};

TEST(EditorChanges, EachOperationTellsOnceWhatChanged) {
  const auto nothing = [](Editor&) {};
  // Leaves a standing selection framing cells 2..5 in both directions, for the cases that need
  // one.
  const auto selectBox = [](Editor& e) {
    e.SelectTool(Tool::kSelection);
    e.PressOnCanvas(MouseButton::kLeft, At(2), At(2));
    e.MoveOnCanvas(MouseButton::kLeft, At(5), At(5));
    e.ReleaseOnCanvas(MouseButton::kLeft);
  };
  const Case cases[] = {
      {"a pen press paints its cell and moves the pointer", nothing,
       [](Editor& e) { e.PressOnCanvas(MouseButton::kLeft, At(3), At(4)); },
       {Only(true, false, true, false, false)}},
      {"a move without a gesture moves only the pointer", nothing,
       [](Editor& e) { e.MoveOnCanvas(MouseButtons(), At(9), At(9)); },
       {Only(false, false, true, false, false)}},
      {"a move within the same cell changes nothing",
       [](Editor& e) { e.MoveOnCanvas(MouseButtons(), At(9), At(9)); },
       [](Editor& e) { e.MoveOnCanvas(MouseButtons(), At(9) + 2, At(9) - 2); },
       {}},
      {"a rectangle's drag shows the rubber band, its release writes the pixels",
       [](Editor& e) {
         // The gesture stays open here so that the operation under test is only the release.
         e.SelectTool(Tool::kRectangle);
         e.PressOnCanvas(MouseButton::kLeft, At(1), At(1));
         e.MoveOnCanvas(MouseButton::kLeft, At(6), At(6));
       },
       [](Editor& e) { e.ReleaseOnCanvas(MouseButton::kLeft); },
       {Only(true, true, false, false, false)}},
      {"choosing a tool while a selection stands ends it", selectBox,
       [](Editor& e) { e.SelectTool(Tool::kLine); },
       {Only(false, true, false, false, true)}},
      {"choosing the tool already current changes nothing", nothing,
       [](Editor& e) { e.SelectTool(Tool::kPen); },
       {}},
      {"a new colour", nothing, [](Editor& e) { e.SetPrimary(kRed); },
       {Only(false, false, false, true, false)}},
      {"the same colour again", [](Editor& e) { e.SetPrimary(kRed); },
       [](Editor& e) { e.SetPrimary(kRed); },
       {}},
      {"a colour given to the middle button goes nowhere", nothing,
       [](Editor& e) { e.GiveColourToButton(MouseButton::kMiddle, kRed); },
       {}},
      {"cut: copy, erase and end of the selection, told once", selectBox,
       [](Editor& e) { e.RunCommand(Command::kCut); },
       {Only(true, true, false, false, false)}},
      {"copy changes no view", selectBox, [](Editor& e) { e.RunCommand(Command::kCopy); },
       {}},
      {"paste floats a block", nothing, [](Editor& e) { e.PressKey(Key::kV, Modifiers()); },
       {Only(false, true, false, false, false)}},
      {"undo without a snapshot changes nothing", nothing,
       [](Editor& e) { e.RunCommand(Command::kUndo); },
       {}},
      {"a new icon from outside", nothing,
       [](Editor& e) { e.ReplaceIcon(Image32::Filled(kRed)); },
       {Only(true, false, false, false, false)}},
  };
  // Each case gets a fresh host and editor, so no state from an earlier case leaks in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost host;
    Editor editor(&host);
    host.editor = &editor;
    c.before(editor);
    // Drops whatever the setup steps notified.
    host.heard.clear();
    c.operation(editor);
    std::vector<EditorChanges> got;
    for (const RecordingHost::Heard& h : host.heard) got.push_back(h.changes);
    // The whole sequence is compared, so splitting one change into two notifications fails as
    // surely as a wrong flag.
    EXPECT_EQ(got, c.expected);
  }
}

TEST(EditorChanges, TheHostHearsAfterTheOperationHasEnded) {
  // Dropping a block by a toolbar command is an operation made of others
  // (settle, drop, rebuild): one notification, and by then the block is down.
  RecordingHost host;
  Editor editor(&host);
  host.editor = &editor;
  // Pastes the host's 2×2 clipboard as a floating block.
  editor.PressKey(Key::kV, Modifiers());
  ASSERT_TRUE(editor.HasFloatingBlock());
  host.heard.clear();
  editor.RunCommand(Command::kRotate);
  // Exactly one notification, even though rotate settles, drops and rebuilds; by then no block
  // floats.
  ASSERT_EQ(host.heard.size(), 1u);
  EXPECT_FALSE(host.heard[0].blockFloating);
  EXPECT_TRUE(host.heard[0].changes.pixels);
  EXPECT_TRUE(host.heard[0].changes.overlays);

  // A paste too large to show: the message first, the views after.
  RecordingHost large;
  Editor other(&large);
  large.editor = &other;
  large.tooLarge = true;
  other.PressKey(Key::kV, Modifiers());
  // ShowPasteError counts only while nothing has been heard, so 1 means the error came before any
  // notification.
  EXPECT_EQ(large.pasteErrorsWhileUntold, 1);
}

TEST(EditorChanges, WithoutAHostNothingIsTold) {
  // Built without a host, the editor still paints: At(1) is pixel 17, so the pen turns cell (1, 1)
  // black.
  Editor editor;
  editor.PressOnCanvas(MouseButton::kLeft, At(1), At(1));
  EXPECT_EQ(editor.icon().at(1, 1), kBlack);
}

}  // namespace
}  // namespace tesmo
