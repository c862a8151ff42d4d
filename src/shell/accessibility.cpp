#include "shell/accessibility.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "shell/canvas_widget.h"
#include "shell/catalogue.h"
#include "shell/controls.h"

namespace tesmo {

namespace {

// The second action of a colour control: what a right-button press does.
const QString kPressRightAction = QStringLiteral("PressRight");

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
  return o->objectName() == QLatin1String("mainWindow") ||
         dynamic_cast<ImageButton*>(o) != nullptr || dynamic_cast<ColourSurface*>(o) != nullptr ||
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
  return what + QStringLiteral(": ") + ColourName(c);
}

}  // namespace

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

WindowAccessibility::WindowAccessibility(QWidget& window, const Editor& editor,
                                         WindowActions actions)
    : window_(window),
      editor_(editor),
      actions_(std::move(actions)),
      toolShown_(editor.tool()),
      primaryShown_(editor.primary()),
      secondaryShown_(editor.secondary()),
      backgroundShown_(editor.background()),
      cellShown_(CellText(editor)) {
  InstallAccessibleFactory();
  const Editor* e = &editor;
  const WindowActions* act = &actions_;

  // The window: a frame named by its caption.
  {
    auto* t = Describe(&window, QAccessible::Window);
    QWidget* win = &window;
    t->name = [win] { return win->windowTitle(); };
  }

  // Toolbar buttons: named by their tool tips; pressing runs the command.
  for (const CommandButton& entry : CommandButtons()) {
    auto* b = dynamic_cast<ImageButton*>(Control(QString::fromLatin1(entry.control)));
    if (b == nullptr) continue;
    auto* t = Describe(b, QAccessible::Button);
    const QPointer<ImageButton> button(b);
    t->name = [button] { return button ? button->toolTip() : QString(); };
    t->actions.push_back({QAccessibleActionInterface::pressAction(), b->toolTip(), [button] {
                            if (button && button->onClick) button->onClick();
                          }});
  }

  // Tool buttons: radio buttons, one of eight checked (the current tool), so
  // a screen reader says which is current and that a choice checks it.
  for (const ToolButton& entry : ToolButtons()) {
    QWidget* b = Control(QString::fromLatin1(entry.control));
    if (b == nullptr) continue;
    auto* t = Describe(b, QAccessible::RadioButton);
    const Tool tool = entry.tool;
    const QString name = ToolName(tool);
    t->name = [name] { return name; };
    t->checked = [e, tool] { return e->tool() == tool; };
    t->actions.push_back({QAccessibleActionInterface::pressAction(),
                          name + QStringLiteral("を使う"), [act, tool] { act->chooseTool(tool); }});
  }

  // Palette cells, counted from 1 as a person counts them.
  for (int i = 0; i < static_cast<int>(PaletteColours().size()); ++i) {
    auto* cell = dynamic_cast<ColourSurface*>(Control(PaletteCellName(i)));
    if (cell == nullptr) continue;
    auto* t = Describe(cell, QAccessible::Button);
    const QPointer<ColourSurface> box(cell);
    const QString what = QStringLiteral("パレット %1").arg(i + 1);
    t->name = [box, what] { return box ? NameWithColour(what, box->colour()) : what; };
    t->description = [box] { return box ? ColourValueText(box->colour()) : QString(); };
    t->value = t->description;
    AddColourActions(
        t, [act, i](MouseButton button) { act->pressPaletteCell(i, button); },
        QStringLiteral("左の色にする"), QStringLiteral("右の色にする"));
  }

  // Swatches that show an editing colour.
  struct Swatch {
    const char* control;
    const char* what;
    Colour (Editor::*colour)() const;
    QAccessible::Role role;
  };
  const Swatch swatches[] = {
      {"primarySwatch", "左の色", &Editor::primary, QAccessible::Graphic},
      {"secondarySwatch", "右の色", &Editor::secondary, QAccessible::Graphic},
      {"backgroundSwatch", "背景色", &Editor::background, QAccessible::Button},
      {"actualSizeBackground", "実サイズの背景", &Editor::background, QAccessible::Graphic},
  };
  for (const Swatch& s : swatches) {
    QWidget* w = Control(QString::fromLatin1(s.control));
    if (w == nullptr) continue;
    auto* t = Describe(w, s.role);
    const QString what = QString::fromUtf8(s.what);
    const auto colour = s.colour;
    t->name = [e, what, colour] { return NameWithColour(what, (e->*colour)()); };
    t->description = [e, colour] { return ColourValueText((e->*colour)()); };
    t->value = t->description;
  }
  if (auto* t = AccessibleTraits::Of(Control(QStringLiteral("backgroundSwatch")))) {
    AddColourActions(
        t, [act](MouseButton button) { act->pressBackgroundSwatch(button); },
        QStringLiteral("背景色を選び、左の色にもする"),
        QStringLiteral("背景色を選び、右の色にもする"));
  }

  // The chooser of other colours: its picture is a spectrum, and the colour
  // it keeps never shows, so it is named by what it does.
  if (QWidget* w = Control(QStringLiteral("otherColourChooser"))) {
    auto* t = Describe(w, QAccessible::Button);
    t->name = [] { return QStringLiteral("他の色を選ぶ"); };
    AddColourActions(
        t, [act](MouseButton button) { act->pressOtherColourChooser(button); },
        QStringLiteral("色を選んで左の色にする"), QStringLiteral("色を選んで右の色にする"));
  }

  // The icon at actual size, and the zoomed canvas telling the cell under
  // the pointer as the readout beside it does.
  if (QWidget* w = Control(QStringLiteral("actualSizeView"))) {
    auto* t = Describe(w, QAccessible::Graphic);
    t->name = [] { return QStringLiteral("実サイズのアイコン"); };
  }
  if (QWidget* w = Control(QStringLiteral("canvas"))) {
    auto* t = Describe(w, QAccessible::Canvas);
    t->name = [] { return QStringLiteral("キャンバス"); };
    t->description = [e] { return CellText(*e); };
    t->value = t->description;
  }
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

QWidget* WindowAccessibility::Control(const QString& name) const {
  return window_.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void WindowAccessibility::Announce(const QString& controlName, QAccessible::Event event) const {
  QWidget* w = Control(controlName);
  if (w == nullptr) return;
  QAccessibleEvent e(w, event);
  QAccessible::updateAccessibility(&e);
}

void WindowAccessibility::EditorChanged(const EditorChanges& changes) {
  // As Qt's own widgets do, the events go out whether or not anyone listens;
  // Qt drops them when no assistive technology is on.
  if (changes.tool && editor_.tool() != toolShown_) {
    QAccessible::State changed;
    changed.checked = true;
    for (Tool tool : {toolShown_, editor_.tool()}) {
      QWidget* b = Control(ToolButtonName(tool));
      if (b == nullptr) continue;
      QAccessibleStateChangeEvent e(b, changed);
      QAccessible::updateAccessibility(&e);
    }
    toolShown_ = editor_.tool();
  }
  const auto colourChanged = [this](const char* control) {
    Announce(QString::fromLatin1(control), QAccessible::NameChanged);
    Announce(QString::fromLatin1(control), QAccessible::DescriptionChanged);
  };
  if (changes.colours) {
    if (editor_.primary() != primaryShown_) colourChanged("primarySwatch");
    if (editor_.secondary() != secondaryShown_) colourChanged("secondarySwatch");
    if (editor_.background() != backgroundShown_) {
      colourChanged("backgroundSwatch");
      colourChanged("actualSizeBackground");
    }
    primaryShown_ = editor_.primary();
    secondaryShown_ = editor_.secondary();
    backgroundShown_ = editor_.background();
  }
  if (changes.pointer) {
    const QString cell = CellText(editor_);
    if (cell != cellShown_) Announce(QStringLiteral("canvas"), QAccessible::DescriptionChanged);
    cellShown_ = cell;
  }
}

}  // namespace tesmo
