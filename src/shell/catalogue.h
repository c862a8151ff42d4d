#pragma once
// The window's toolbar commands, drawing tools and palette colours, each
// described once: the control's object name (by which tests and tools find
// it), its picture, its tool tip or spoken name, and where it stands. The
// tables are made from resources/catalogue.json when the build is configured
// (cmake/Catalogue.cmake); the window's layout, the accessibility layer, the
// tests, the help-page check and the drawing script all read that one file.

#include <QRect>
#include <QString>
#include <span>

#include "editor/editor.h"
#include "editor/image.h"

namespace tesmo {

// A control's rectangle in window pixels.
struct ControlRect {
  int left, top, width, height;
  QRect ToQRect() const { return QRect(left, top, width, height); }
};

// A toolbar button and the command it gives.
struct CommandButton {
  Command command;
  const char* control;  // object name, "saveButton"
  const char* picture;  // resources/buttons/PICTURE.png, "save"
  const char* toolTip;  // UTF-8; assistive technology says it as the name
  ControlRect rect;
};

// A tool button and the tool it makes current.
struct ToolButton {
  Tool tool;
  const char* control;  // "penToolButton"
  const char* picture;  // "pen_tool"
  const char* name;     // UTF-8, as assistive technology says it: "ペン"
  ControlRect rect;
};

// A palette cell's colour and its spoken name.
struct PaletteColour {
  Colour colour;
  const char* name;  // UTF-8: "赤"
};

// The three tables, made from the catalogue (catalogue_data.cpp in the build
// folder). The toolbar's buttons, left to right.
std::span<const CommandButton> CommandButtons();
// The tool buttons, in the order of Tool.
std::span<const ToolButton> ToolButtons();
// The palette, in cell order: two rows of eight.
std::span<const PaletteColour> PaletteColours();

// The entry of one command or tool; a command without a button (none today)
// has a null entry.
const CommandButton* CommandButtonOf(Command command);
const ToolButton& ToolButtonOf(Tool tool);

// Object names and texts as QStrings.
QString CommandButtonName(Command command);
QString ToolButtonName(Tool tool);
QString ToolName(Tool tool);
// "paletteCell0" to "paletteCell15".
QString PaletteCellName(int index);
// A palette cell's rectangle (from the catalogue): neighbours share their
// border pixel.
QRect PaletteCellRect(int index);
// A colour's spoken name: the name of a palette colour ("赤"), or its
// "#RRGGBB" for any other colour.
QString ColourName(Colour c);
// A colour as "#RRGGBB", the notation of the colour dialog.
QString ColourValueText(Colour c);

}  // namespace tesmo
