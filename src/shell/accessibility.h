#pragma once
// What assistive technology (a screen reader, automation through AT-SPI on
// Linux, UI Automation on Windows) learns about the window's controls. The
// controls are plain widgets that paint themselves, so Qt knows nothing of
// them; this gives each one a role, a Japanese name, a state and actions, as
// Qt's own buttons have. Nothing here changes what the window shows or how it
// answers the pointer and the keys.

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "editor/editor.h"
#include "editor/image.h"

class QWidget;

namespace tesmo {

// The cell under the pointer as the readout shows it ("列 5、行 12"), or
// empty while the readout shows none.
QString CellText(const Editor& editor);

// Something a control can be told to do, as a click or a press on it does.
struct AccessibleAction {
  QString name;         // QAccessibleActionInterface::pressAction() or a name of our own
  QString description;  // what it does, in Japanese
  std::function<void()> run;
};

// How one control presents itself. It lives as a child object of the
// control, so it goes when the control goes; the control's interface asks it
// afresh on every question, so names and states are always current.
class AccessibleTraits : public QObject {
 public:
  AccessibleTraits(QWidget* control, QAccessible::Role role);

  QAccessible::Role role;
  std::function<QString()> name;
  std::function<QString()> description;  // none: no description
  std::function<QString()> value;        // none: no value
  std::function<bool()> checked;         // set for controls that can be checked
  // Each runs from the event loop after the request has been answered: a
  // command may open a modal dialog, and the assistive technology waiting
  // for its answer must not wait for the user.
  std::vector<AccessibleAction> actions;

  // The traits given to `control`, or null.
  static AccessibleTraits* Of(const QObject* control);
};

// Lets Qt build interfaces from the traits for the window's own controls
// (the window itself is known by its object name, "mainWindow", which it
// takes before anything can ask). Installing twice does nothing more.
void InstallAccessibleFactory();

// What the window's controls do when assistive technology presses them, as
// the pointer's presses do (the toolbar buttons press themselves).
struct WindowActions {
  std::function<void(Tool tool)> chooseTool;
  std::function<void(int cell, MouseButton button)> pressPaletteCell;
  std::function<void(MouseButton button)> pressBackgroundSwatch;
  std::function<void(MouseButton button)> pressOtherColourChooser;
};

// Describes every control of one window and tells assistive technology what
// changed: the checked tool, the colours in the swatches, the cell under the
// pointer. The controls are found by their object names.
class WindowAccessibility {
 public:
  WindowAccessibility(QWidget& window, const Editor& editor, WindowActions actions);
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;
  // Called with what the editor said changed, once the window's views show it.
  void EditorChanged(const EditorChanges& changes);

 private:
  AccessibleTraits* Describe(QWidget* control, QAccessible::Role role);
  QWidget* Control(const QString& name) const;
  void Announce(const QString& controlName, QAccessible::Event event) const;

  QWidget& window_;
  const Editor& editor_;
  WindowActions actions_;
  std::vector<QPointer<AccessibleTraits>> traits_;
  // What assistive technology was last told.
  Tool toolShown_;
  Colour primaryShown_, secondaryShown_, backgroundShown_;
  QString cellShown_;
};

}  // namespace tesmo
