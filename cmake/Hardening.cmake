# Hardening that every build gets, whoever configures it (plain `cmake` and
# `cpack` included, not only scripts/build-package.sh): stack protector and
# stack-clash protection, position-independent executables, read-only
# relocations bound at start (RELRO, BIND_NOW), and in optimised builds the
# checked libc functions (_FORTIFY_SOURCE). These are the flags Debian's own
# packages are built with, so lintian finds nothing to say about them.

# A build configured without a type is a release build: without optimisation
# _FORTIFY_SOURCE does nothing (and glibc warns, which -Werror makes fatal).
if(NOT CMAKE_CONFIGURATION_TYPES AND NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING
      "Build type; Debian's packaging uses None with its own flags" FORCE)
endif()

# ELF only: the Windows build has its own means (and its linker no -z).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  add_compile_options(-fstack-protector-strong -fstack-clash-protection)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  # Not where the builder chose a level already (dpkg-buildflags does), and
  # not under the sanitizers, whose own checks of the same calls it would
  # pre-empt. -U first: some compilers define a level of their own.
  if(NOT TESMO_SANITIZE AND NOT TESMO_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE|-fsanitize=")
    set(_tesmo_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    add_compile_options("$<${_tesmo_optimised}:-U_FORTIFY_SOURCE>"
                        "$<${_tesmo_optimised}:-D_FORTIFY_SOURCE=2>")
  endif()
endif()
