# What scripts/load-test and scripts/soak share: a long run of one hardening scenario
# (tests/hardening/hardening_e2e.sh) outside the test suite, with the programs and the
# environment the suite gives it (tests/e2e/test_environment.cmake). Sourced from the
# repository's root.
#
# run_hardening_scenario NAME BUILD_DIR TIMEOUT SCENARIO_ARGS... installs the test packages,
# builds the programs when BUILD_DIR is build/release, and runs the scenario for at most TIMEOUT
# seconds; NAME is the calling script's, for its messages.
run_hardening_scenario() {
  local name=$1 build=$2 seconds=$3
  shift 3
  scripts/install-deps test
  if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target intro modrender capture_compare stall_watch
  fi
  local environment=$build/tests/e2e/test_environment variable program
  [ -s "$environment" ] || { echo "$name: $environment is missing; configure $build first" >&2; exit 1; }
  while IFS= read -r variable; do export "$variable"; done <"$environment"
  for program in "$INTRO" "$MODRENDER" "$CAPTURE_COMPARE" "$STALL_WATCH"; do
    [ -x "$program" ] || { echo "$name: $program is missing; build it first" >&2; exit 1; }
  done
  timeout "$seconds" bash tests/hardening/hardening_e2e.sh "$@"
}
