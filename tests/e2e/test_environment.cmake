# The one environment of the tests that start the programs under the end-to-end harness
# (tests/e2e, tests/hardening, tests/audio): where each program is, the logo and badge pictures
# the screen is held against, and the sanitizer options (sanitizer_options.cmake). Use as a list
# in a test's ENVIRONMENT property. The same list is written, a NAME=VALUE a line, to
# <build>/tests/e2e/test_environment, from which scripts/load-test and scripts/soak take it.
# Included once for the whole tree (tests/CMakeLists.txt), before the folders that use it.
include(${CMAKE_CURRENT_LIST_DIR}/sanitizer_options.cmake)
set(e2e_test_environment
  "INTRO=$<TARGET_FILE:intro>"
  "MODRENDER=$<TARGET_FILE:modrender>"
  "CAPTURE_COMPARE=$<TARGET_FILE:capture_compare>"
  "STALL_WATCH=$<TARGET_FILE:stall_watch>"
  "FIFO_CLOCK=$<TARGET_FILE:fifo_clock>"
  "SCREEN_WATCH=$<TARGET_FILE:screen_watch>"
  "SYNC_OFFSET=$<TARGET_FILE:sync_offset>"
  "SINK_LATENCY_PROBE=$<TARGET_FILE:sink_latency_probe>"
  "SWAP_COUNT_SHIM=$<TARGET_FILE:swap_count_shim>"
  "WM_CLOSE=$<TARGET_FILE:wm_close>"
  "LOGO_BMP=${PROJECT_SOURCE_DIR}/assets/logo/logo.bmp"
  "BADGE_BMP=${PROJECT_SOURCE_DIR}/assets/badge/badge.bmp"
  ${e2e_sanitizer_options})
string(REPLACE ";" "\n" e2e_test_environment_lines "${e2e_test_environment}")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/e2e/test_environment
  CONTENT "${e2e_test_environment_lines}\n")
