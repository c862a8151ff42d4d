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

class MainWindow;

// The tool's name as assistive technology says it: "ペン", "範囲選択", ...
QString ToolAccessibleName(Tool tool);
// A colour as "#RRGGBB", the notation of the colour dialog.
QString ColourValueText(Colour c);
// The cell under the pointer as the readout shows it ("列 5、行 12"), or
// empty while the readout shows none.
QString CellText(const Editor& editor);
// A colour's spoken name: the Japanese name of a palette colour ("赤"), or
// its "#RRGGBB" for any other colour.
QString ColourAccessibleName(Colour c);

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

// Lets Qt build interfaces from the traits. Installing twice does nothing more.
void InstallAccessibleFactory();

// Describes every control of one window and tells assistive technology what
// changed: the checked tool, the colours in the swatches, the cell under the
// pointer.
class WindowAccessibility {
 public:
  explicit WindowAccessibility(MainWindow& window);
  ~WindowAccessibility();
  WindowAccessibility(const WindowAccessibility&) = delete;
  WindowAccessibility& operator=(const WindowAccessibility&) = delete;
  // Called after the window brought its views up to date.
  void ViewsChanged();

 private:
  struct Shown {
    Tool tool = Tool::kPen;
    Colour primary = 0, secondary = 0, background = 0;
    QString cell;
  };
  AccessibleTraits* Describe(QWidget* control, QAccessible::Role role);
  Shown Current() const;
  void Announce(const char* controlName, QAccessible::Event event) const;

  MainWindow& window_;
  std::vector<QPointer<AccessibleTraits>> traits_;
  Shown shown_;
};

}  // namespace tesmo
