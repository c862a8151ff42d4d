/*
 * Looks up the catalogue's entries by command or tool and turns them into QStrings: object names,
 * spoken names, and a colour's palette name or else its hex value.
 */
#include "shell/catalogue.h"

namespace tesmo {

// Linear search of the toolbar table: the first match wins, and a command with no button gives
// null.
const CommandButton* CommandButtonOf(Command command) {
  for (const CommandButton& b : CommandButtons()) {
    if (b.command == command) return &b;
  }
  return nullptr;
}

const ToolButton& ToolButtonOf(Tool tool) {
  // The catalogue lists the tools in the order of Tool.
  return ToolButtons()[static_cast<std::size_t>(tool)];
}

QString CommandButtonName(Command command) {
  const CommandButton* b = CommandButtonOf(command);
  return b ? QString::fromLatin1(b->control) : QString();
}

QString ToolButtonName(Tool tool) {
  return QString::fromLatin1(ToolButtonOf(tool).control);
}

QString ToolName(Tool tool) {
  return QString::fromUtf8(ToolButtonOf(tool).name);
}

QString PaletteCellName(int index) {
  return QStringLiteral("paletteCell%1").arg(index);
}

QString ColourValueText(Colour c) {
  // The mask drops the top byte, so an argb of 0xFF00FF00 becomes 0x00FF00 and prints, zero-padded
  // to six digits and upper-cased, as "#00FF00".
  const std::uint32_t argb = ToArgb(c) & 0xFFFFFFu;
  return QStringLiteral("#%1").arg(argb, 6, 16, QLatin1Char('0')).toUpper();
}

QString ColourName(Colour c) {
  for (const PaletteColour& p : PaletteColours()) {
    if (p.colour == c) return QString::fromUtf8(p.name);
  }
  return ColourValueText(c);
}

}  // namespace tesmo
