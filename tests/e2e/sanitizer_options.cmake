# Run-time options for sanitizer builds of the programs that end-to-end and audio tests start
# (intro, audio tests); builds without sanitizers ignore them. Any report ends the program with
# status 66, which fails the test. Part of e2e_test_environment (test_environment.cmake).
#   ThreadSanitizer: Mesa's own reports are suppressed (tsan.supp).
#   AddressSanitizer + LeakSanitizer: leaks of the by-design process-lifetime libpulse objects
#   are suppressed (lsan.supp); every other leak is still reported. The list of suppressions
#   used is not printed: scenarios expect a silent standard error.
#   UndefinedBehaviorSanitizer: builds stop at the first report anyway; this adds the stack.
set(e2e_sanitizer_options
  "TSAN_OPTIONS=halt_on_error=1 exitcode=66 suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp"
  "ASAN_OPTIONS=exitcode=66"
  "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=66")
