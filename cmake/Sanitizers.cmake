# AddressSanitizer and UndefinedBehaviorSanitizer (TESMO_SANITIZE, what
# scripts/test.sh builds), and libFuzzer's instrumentation on top of them
# (TESMO_FUZZ), as the INTERFACE library tesmo_sanitizers. Every target of ours
# links it: a sanitized library needs the sanitizers' run time in whatever
# program links it, and a helper program built beside them should be checked
# as well.
add_library(tesmo_sanitizers INTERFACE)
if(TESMO_SANITIZE OR TESMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang|AppleClang)$")
    message(FATAL_ERROR "The sanitizers need GCC or Clang, not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(_tesmo_gcc_or_clang "$<CXX_COMPILER_ID:GNU,Clang,AppleClang>")
  set(_tesmo_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  target_compile_options(tesmo_sanitizers INTERFACE
    "$<${_tesmo_gcc_or_clang}:${_tesmo_sanitizer_flags}>"
    # Coverage for libFuzzer in every object; the fuzz targets alone add its main.
    "$<$<AND:$<CXX_COMPILER_ID:Clang>,$<BOOL:${TESMO_FUZZ}>>:-fsanitize=fuzzer-no-link>")
  target_link_options(tesmo_sanitizers INTERFACE
    "$<${_tesmo_gcc_or_clang}:-fsanitize=address,undefined>")
endif()
