# Sanitizer settings per test (they override what scripts/test.sh exports).
# Unit, converter and GUI tests run with LeakSanitizer; the end-to-end tests
# run the real program in a real display server, whose output nobody reads
# at exit, and keep leak checks off. Harmless in a build without sanitizers.
set(TESMO_LEAK_CHECK_ENV
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan-suppressions.txt:print_suppressions=0")
set(TESMO_NO_LEAK_CHECK_ENV "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")

# The same for the tests gtest_discover_tests finds in `target` (called after
# it), whose own PROPERTIES cannot carry a list: a script that ctest reads
# after the discovered tests sets their whole environment.
function(tesmo_leak_checks_for_gtest target)
  set(env "QT_QPA_PLATFORM=offscreen" ${TESMO_LEAK_CHECK_ENV})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}_leak_checks.cmake")
  file(WRITE "${script}"
       "if(${target}_TESTS)\n"
       "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${env}]==])\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
