# Turns resources/catalogue.json (the toolbar commands, the tools and the
# palette) into the C++ tables that src/shell/catalogue.h declares. Runs at
# configure time; CMake configures again whenever the file changes.
function(tesmo_generate_catalogue json out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json})
  file(READ ${json} text)
  # A C++ string literal of a JSON string (UTF-8 passes through as it is).
  macro(literal var value)
    string(REPLACE "\\" "\\\\" _escaped "${value}")
    string(REPLACE "\"" "\\\"" _escaped "${_escaped}")
    set(${var} "\"${_escaped}\"")
  endmacro()

  string(JSON toolbar_top GET "${text}" toolbar top)
  string(JSON toolbar_size GET "${text}" toolbar size)
  string(JSON tool_size GET "${text}" toolButtons size)
  set(body "")

  string(JSON count LENGTH "${text}" toolbar commands)
  math(EXPR last "${count} - 1")
  string(APPEND body "constexpr CommandButton kCommandButtons[] = {\n")
  foreach(i RANGE ${last})
    string(JSON command GET "${text}" toolbar commands ${i} command)
    string(JSON control GET "${text}" toolbar commands ${i} control)
    string(JSON picture GET "${text}" toolbar commands ${i} picture)
    string(JSON tip GET "${text}" toolbar commands ${i} toolTip)
    string(JSON left GET "${text}" toolbar commands ${i} left)
    literal(control "${control}")
    literal(picture "${picture}")
    literal(tip "${tip}")
    string(APPEND body "    {Command::${command}, ${control}, ${picture}, ${tip}, "
                       "{${left}, ${toolbar_top}, ${toolbar_size}, ${toolbar_size}}},\n")
  endforeach()
  string(APPEND body "};\n\n")

  string(JSON count LENGTH "${text}" toolButtons tools)
  math(EXPR last "${count} - 1")
  string(APPEND body "constexpr ToolButton kToolButtons[] = {\n")
  foreach(i RANGE ${last})
    string(JSON tool GET "${text}" toolButtons tools ${i} tool)
    string(JSON control GET "${text}" toolButtons tools ${i} control)
    string(JSON picture GET "${text}" toolButtons tools ${i} picture)
    string(JSON name GET "${text}" toolButtons tools ${i} name)
    string(JSON left GET "${text}" toolButtons tools ${i} left)
    string(JSON top GET "${text}" toolButtons tools ${i} top)
    literal(control "${control}")
    literal(picture "${picture}")
    literal(name "${name}")
    string(APPEND body "    {Tool::${tool}, ${control}, ${picture}, ${name}, "
                       "{${left}, ${top}, ${tool_size}, ${tool_size}}},\n")
  endforeach()
  string(APPEND body "};\n\n")

  foreach(key left top pitch size columns)
    string(JSON palette_${key} GET "${text}" palette ${key})
  endforeach()
  string(JSON count LENGTH "${text}" palette colours)
  math(EXPR last "${count} - 1")
  string(APPEND body "constexpr PaletteColour kPaletteColours[] = {\n")
  foreach(i RANGE ${last})
    string(JSON rgb GET "${text}" palette colours ${i} rgb)
    string(JSON name GET "${text}" palette colours ${i} name)
    if(NOT rgb MATCHES "^#([0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])([0-9A-Fa-f][0-9A-Fa-f])$")
      message(FATAL_ERROR "${json}: palette colour ${i}: \"${rgb}\" is not #RRGGBB")
    endif()
    literal(name "${name}")
    # The core's colours are 0x00BBGGRR.
    string(APPEND body "    {0x00${CMAKE_MATCH_3}${CMAKE_MATCH_2}${CMAKE_MATCH_1}, ${name}},\n")
  endforeach()
  string(APPEND body "};\n")

  file(CONFIGURE OUTPUT ${out} CONTENT
"// Generated from resources/catalogue.json by cmake/Catalogue.cmake; do not edit.
#include \"shell/catalogue.h\"

namespace tesmo {

namespace {

@body@
}  // namespace

std::span<const CommandButton> CommandButtons() {
  return kCommandButtons;
}

std::span<const ToolButton> ToolButtons() {
  return kToolButtons;
}

std::span<const PaletteColour> PaletteColours() {
  return kPaletteColours;
}

QRect PaletteCellRect(int index) {
  const int column = index % @palette_columns@;
  const int row = index / @palette_columns@;
  return QRect(@palette_left@ + @palette_pitch@ * column, @palette_top@ + @palette_pitch@ * row,
               @palette_size@, @palette_size@);
}

}  // namespace tesmo
" @ONLY)
endfunction()
