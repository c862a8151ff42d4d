#include "shell/accessibility.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <array>

#include "shell/canvas_widget.h"
#include "shell/controls.h"
#include "shell/main_window.h"

namespace tesmo {

namespace {

// The second action of a colour control: what a right-button press does.
const QString kPressRightAction = QStringLiteral("PressRight");

struct NamedColour {
  Colour colour;
  const char* name;
};
// The palette's colours by how they look; the darker half of the palette
// says so ("暗い"), so no two cells share a name.
constexpr std::array<NamedColour, 16> kColourNames = {{
    {0x00000000, "黒"},
    {0x00800000, "暗い青"},
    {0x00008000, "暗い緑"},
    {0x00808000, "暗い水色"},
    {0x00000080, "暗い赤"},
    {0x00800080, "暗い赤紫"},
    {0x00008080, "暗い黄色"},
    {0x00C0C0C0, "明るい灰色"},
    {0x00808080, "灰色"},
    {0x00FF0000, "青"},
    {0x0000FF00, "緑"},
    {0x00FFFF00, "水色"},
    {0x000000FF, "赤"},
    {0x00FF00FF, "赤紫"},
    {0x0000FFFF, "黄色"},
    {0x00FFFFFF, "白"},
}};

// The interface of a control that carries traits. Whatever the traits do not
// say is answered as for any widget.
class ControlAccessible : public QAccessibleWidget {
 public:
  explicit ControlAccessible(QWidget* control) : QAccessibleWidget(control) {}

  QAccessible::Role role() const override {
    const AccessibleTraits* t = traits();
    return t ? t->role : QAccessibleWidget::role();
  }

  QString text(QAccessible::Text kind) const override {
    const AccessibleTraits* t = traits();
    if (t == nullptr) return QAccessibleWidget::text(kind);
    switch (kind) {
      case QAccessible::Name:
        return t->name ? t->name() : QString();
      case QAccessible::Description:
        return t->description ? t->description() : QString();
      case QAccessible::Value:
        return t->value ? t->value() : QString();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    if (const AccessibleTraits* t = traits(); t && t->checked) {
      s.checkable = true;
      s.checked = t->checked();
    }
    return s;
  }

  QStringList actionNames() const override {
    QStringList names;
    if (const AccessibleTraits* t = traits(); t && widget()->isEnabled()) {
      for (const AccessibleAction& a : t->actions) names << a.name;
    }
    return names + QAccessibleWidget::actionNames();
  }

  QString localizedActionDescription(const QString& name) const override {
    if (const AccessibleAction* a = find(name)) return a->description;
    return QAccessibleWidget::localizedActionDescription(name);
  }

  void doAction(const QString& name) override {
    const AccessibleAction* a = find(name);
    if (a == nullptr) {
      QAccessibleWidget::doAction(name);
      return;
    }
    // Later, from the event loop; not if the control is gone by then.
    QMetaObject::invokeMethod(widget(), a->run, Qt::QueuedConnection);
  }

  QStringList keyBindingsForAction(const QString& name) const override {
    if (find(name) != nullptr) return {};
    return QAccessibleWidget::keyBindingsForAction(name);
  }

 private:
  const AccessibleTraits* traits() const { return AccessibleTraits::Of(object()); }
  const AccessibleAction* find(const QString& name) const {
    const AccessibleTraits* t = traits();
    if (t == nullptr || !widget()->isEnabled()) return nullptr;
    for (const AccessibleAction& a : t->actions) {
      if (a.name == name) return &a;
    }
    return nullptr;
  }
};

// Only the window's own control classes: Qt's labels keep Qt's interfaces.
// The class decides, not whether traits are attached yet, so an interface
// asked for early (a hide during the layout) still learns its traits later.
bool IsOwnControl(QObject* o) {
  return dynamic_cast<MainWindow*>(o) != nullptr || dynamic_cast<ImageButton*>(o) != nullptr ||
         dynamic_cast<ColourBox*>(o) != nullptr || dynamic_cast<SunkenSurface*>(o) != nullptr ||
         dynamic_cast<ActualSizeView*>(o) != nullptr || dynamic_cast<CanvasWidget*>(o) != nullptr;
}

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (w == nullptr || !IsOwnControl(object)) return nullptr;
  return new ControlAccessible(w);
}

// Runs `press` with the left button for the press action and with the right
// button for the second action, as the pointer's presses do.
void AddColourActions(AccessibleTraits* t, std::function<void(MouseButton button)> press,
                      const QString& leftText, const QString& rightText) {
  t->actions.push_back({QAccessibleActionInterface::pressAction(), leftText,
                        [press] { press(MouseButton::kLeft); }});
  t->actions.push_back({kPressRightAction, rightText, [press] { press(MouseButton::kRight); }});
}

QString NameWithColour(const QString& what, Colour c) {
  return what + QStringLiteral(": ") + ColourAccessibleName(c);
}

}  // namespace

QString ToolAccessibleName(Tool tool) {
  switch (tool) {
    case Tool::kPen:
      return QStringLiteral("ペン");
    case Tool::kSelection:
      return QStringLiteral("範囲選択");
    case Tool::kLine:
      return QStringLiteral("直線");
    case Tool::kFloodFill:
      return QStringLiteral("塗りつぶし");
    case Tool::kRectangle:
      return QStringLiteral("四角形");
    case Tool::kFilledRectangle:
      return QStringLiteral("塗りつぶし四角形");
    case Tool::kEllipse:
      return QStringLiteral("楕円");
    case Tool::kFilledEllipse:
      return QStringLiteral("塗りつぶし楕円");
  }
  return QString();
}

QString ColourValueText(Colour c) {
  const std::uint32_t argb = ToArgb(c) & 0xFFFFFFu;
  return QStringLiteral("#%1").arg(argb, 6, 16, QLatin1Char('0')).toUpper();
}

QString ColourAccessibleName(Colour c) {
  for (const NamedColour& n : kColourNames) {
    if (n.colour == c) return QString::fromUtf8(n.name);
  }
  return ColourValueText(c);
}

AccessibleTraits::AccessibleTraits(QWidget* control, QAccessible::Role r)
    : QObject(control), role(r) {}

AccessibleTraits* AccessibleTraits::Of(const QObject* control) {
  if (control == nullptr) return nullptr;
  for (QObject* child : control->children()) {
    if (auto* t = dynamic_cast<AccessibleTraits*>(child)) return t;
  }
  return nullptr;
}

void InstallAccessibleFactory() {
  // Qt keeps a factory only once, so a second window adds nothing.
  QAccessible::installFactory(&Factory);
}

WindowAccessibility::WindowAccessibility(MainWindow& window) : window_(window) {
  InstallAccessibleFactory();
  MainWindow* win = &window;
  Editor* editor = &window.editor();

  // The window: a frame named by its caption.
  {
    auto* t = Describe(win, QAccessible::Window);
    t->name = [win] { return win->windowTitle(); };
  }

  // Toolbar buttons: named by their tool tips; pressing runs the command.
  for (const Command command : kCommands) {
    auto* b = dynamic_cast<ImageButton*>(window.control(CommandButtonName(command)));
    if (b == nullptr) continue;
    auto* t = Describe(b, QAccessible::Button);
    const QPointer<ImageButton> button(b);
    t->name = [button] { return button ? button->toolTip() : QString(); };
    t->actions.push_back({QAccessibleActionInterface::pressAction(), b->toolTip(), [button] {
                            if (button && button->onClick) button->onClick();
                          }});
  }

  // Tool buttons: checkable, the current tool checked.
  for (const Tool tool : kTools) {
    auto* b = dynamic_cast<ImageButton*>(window.control(ToolButtonName(tool)));
    if (b == nullptr) continue;
    auto* t = Describe(b, QAccessible::Button);
    const QString name = ToolAccessibleName(tool);
    t->name = [name] { return name; };
    t->checked = [editor, tool] { return editor->tool() == tool; };
    t->actions.push_back({QAccessibleActionInterface::pressAction(),
                          name + QStringLiteral("を使う"), [win, tool] { win->ChooseTool(tool); }});
  }

  // Palette cells, counted from 1 as a person counts them.
  for (int i = 0; i < static_cast<int>(kPalette.size()); ++i) {
    auto* cell = dynamic_cast<ColourBox*>(window.control(PaletteCellName(i)));
    if (cell == nullptr) continue;
    auto* t = Describe(cell, QAccessible::Button);
    const QPointer<ColourBox> box(cell);
    const QString what = QStringLiteral("パレット %1").arg(i + 1);
    t->name = [box, what] { return box ? NameWithColour(what, box->colour()) : what; };
    t->description = [box] { return box ? ColourValueText(box->colour()) : QString(); };
    t->value = t->description;
    AddColourActions(
        t, [win, i](MouseButton button) { win->PressPaletteCell(i, button); },
        QStringLiteral("左の色にする"), QStringLiteral("右の色にする"));
  }

  // Swatches that show an editing colour.
  struct Swatch {
    const char* control;
    const char* what;
    Colour Editor::*colour;
    QAccessible::Role role;
  };
  const Swatch swatches[] = {
      {"primarySwatch", "左の色", &Editor::primary, QAccessible::Graphic},
      {"secondarySwatch", "右の色", &Editor::secondary, QAccessible::Graphic},
      {"backgroundSwatch", "背景色", &Editor::background, QAccessible::Button},
      {"actualSizeBackground", "実サイズの背景", &Editor::background, QAccessible::Graphic},
  };
  for (const Swatch& s : swatches) {
    QWidget* w = window.control(QString::fromUtf8(s.control));
    if (w == nullptr) continue;
    auto* t = Describe(w, s.role);
    const QString what = QString::fromUtf8(s.what);
    const auto colour = s.colour;
    t->name = [editor, what, colour] { return NameWithColour(what, editor->*colour); };
    t->description = [editor, colour] { return ColourValueText(editor->*colour); };
    t->value = t->description;
  }
  if (auto* t = AccessibleTraits::Of(window.control(QStringLiteral("backgroundSwatch")))) {
    AddColourActions(
        t, [win](MouseButton button) { win->PressBackgroundSwatch(button); },
        QStringLiteral("背景色を選び、左の色にもする"),
        QStringLiteral("背景色を選び、右の色にもする"));
  }

  // The chooser of other colours: its picture is a spectrum, and the colour
  // it keeps never shows, so it is named by what it does.
  if (QWidget* w = window.control(QStringLiteral("otherColourChooser"))) {
    auto* t = Describe(w, QAccessible::Button);
    t->name = [] { return QStringLiteral("他の色を選ぶ"); };
    AddColourActions(
        t, [win](MouseButton button) { win->PressOtherColourChooser(button); },
        QStringLiteral("色を選んで左の色にする"), QStringLiteral("色を選んで右の色にする"));
  }

  // The icon at actual size, and the zoomed canvas telling the cell under
  // the pointer as the readout beside it does.
  if (QWidget* w = window.control(QStringLiteral("actualSizeView"))) {
    auto* t = Describe(w, QAccessible::Graphic);
    t->name = [] { return QStringLiteral("実サイズのアイコン"); };
  }
  if (QWidget* w = window.control(QStringLiteral("canvas"))) {
    auto* t = Describe(w, QAccessible::Canvas);
    t->name = [] { return QStringLiteral("キャンバス"); };
    t->description = [editor] { return CellText(*editor); };
    t->value = t->description;
  }

  shown_ = Current();
}

WindowAccessibility::~WindowAccessibility() {
  // The traits read the window's editing state, which goes before the
  // controls do; from here on the controls answer as plain widgets.
  for (const QPointer<AccessibleTraits>& t : traits_) delete t.data();
}

AccessibleTraits* WindowAccessibility::Describe(QWidget* control, QAccessible::Role role) {
  auto* t = new AccessibleTraits(control, role);
  traits_.emplace_back(t);
  return t;
}

QString CellText(const Editor& e) {
  if (!e.pointerSeen()) return QString();
  return QStringLiteral("列 %1、行 %2").arg(e.pointerCell().column).arg(e.pointerCell().row);
}

WindowAccessibility::Shown WindowAccessibility::Current() const {
  const Editor& e = window_.editor();
  return {e.tool(), e.primary, e.secondary, e.background, CellText(e)};
}

void WindowAccessibility::Announce(const char* controlName, QAccessible::Event event) const {
  QWidget* w = window_.control(QString::fromUtf8(controlName));
  if (w == nullptr) return;
  QAccessibleEvent e(w, event);
  QAccessible::updateAccessibility(&e);
}

void WindowAccessibility::ViewsChanged() {
  const Shown now = Current();
  const Shown before = shown_;
  shown_ = now;
  // As Qt's own widgets do, the events go out whether or not anyone listens;
  // Qt drops them when no assistive technology is on.
  if (now.tool != before.tool) {
    QAccessible::State changed;
    changed.checked = true;
    for (Tool tool : {before.tool, now.tool}) {
      QWidget* b = window_.control(ToolButtonName(tool));
      if (b == nullptr) continue;
      QAccessibleStateChangeEvent e(b, changed);
      QAccessible::updateAccessibility(&e);
    }
  }
  const auto colourChanged = [this](const char* control) {
    Announce(control, QAccessible::NameChanged);
    Announce(control, QAccessible::DescriptionChanged);
  };
  if (now.primary != before.primary) colourChanged("primarySwatch");
  if (now.secondary != before.secondary) colourChanged("secondarySwatch");
  if (now.background != before.background) {
    colourChanged("backgroundSwatch");
    colourChanged("actualSizeBackground");
  }
  if (now.cell != before.cell) Announce("canvas", QAccessible::DescriptionChanged);
}

}  // namespace tesmo
