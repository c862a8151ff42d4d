# The warnings every source of Tesmo's own is compiled with, as the INTERFACE
# library tesmo_warnings: a target gets them by linking it (PRIVATE), so code
# of others built beside ours (GoogleTest in the Windows build) keeps its own.
# With TESMO_WERROR on they are errors; CI turns it on (the sanitizer and fuzz
# presets), a builder with another compiler version need not.
add_library(tesmo_warnings INTERFACE)
set(_tesmo_gcc_or_clang "$<CXX_COMPILER_ID:GNU,Clang,AppleClang>")
set(_tesmo_warning_flags -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
target_compile_options(tesmo_warnings INTERFACE
  "$<${_tesmo_gcc_or_clang}:${_tesmo_warning_flags}>"
  "$<$<AND:${_tesmo_gcc_or_clang},$<BOOL:${TESMO_WERROR}>>:-Werror>")

# Qt's string-safety settings, as the INTERFACE library tesmo_qt_strings for
# our code that uses Qt: no silent conversion between QString and 8-bit
# strings (every text says whether it is UTF-8, Latin-1 or a literal), no
# QUrl made from a bare string, and QStringBuilder for concatenation.
add_library(tesmo_qt_strings INTERFACE)
target_compile_definitions(tesmo_qt_strings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
