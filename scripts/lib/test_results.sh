# The verdicts of a script's ctest runs kept as JUnit files (ctest --output-junit), and the
# skipped tests listed from them with their reasons: CTest names a skip once, among hundreds of
# lines, and its summary counts it as passed. Used by scripts/test and the scripts it calls.
#   source scripts/lib/test_results.sh
#   ctest ... --output-junit "$(results_file NAME)"   # NAME: which run (release, tsan, ...)
#   list_skips                                         # one line per skip, then their count

# Where the JUnit files go: INTRO_TEST_RESULTS when the calling script set it, else
# build/test-results of the working directory.
results_file() {
  local dir=${INTRO_TEST_RESULTS:-$PWD/build/test-results}
  mkdir -p "$dir"
  echo "$dir/$1.xml"
}

# Every test a JUnit file records as skipped or disabled, as "skipped: RUN TEST: REASON". The
# reason is the test's own "SKIPPED: ..." line, or the line after GoogleTest's "Skipped", or
# else what CTest says (SKIP_RETURN_CODE=77, Disabled). The last line counts them.
list_skips() {
  local dir=${INTRO_TEST_RESULTS:-$PWD/build/test-results}
  local files=()
  [ -d "$dir" ] && files=("$dir"/*.xml)
  [ -e "${files[0]:-}" ] || files=()
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
      gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
      return s
    }
    function attribute(line, key,    m) {
      if (match(line, key "=\"[^\"]*\"")) return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
      return ""
    }
    FNR == 1 { run = FILENAME; sub(/.*\//, "", run); sub(/\.xml$/, "", run) }
    /<testcase / {
      name = unescape(attribute($0, "name")); status = attribute($0, "status")
      sub(/  # GetParam\(\) = .*/, "", name)  # a parameterised case: its name says enough
      message = ""; reason = ""; output = 0; afterSkipped = 0
    }
    /<skipped message=/ { message = unescape(attribute($0, "message")) }
    /<system-out>/ { output = 1; sub(/.*<system-out>/, "") }
    output {
      line = $0
      if (sub(/<\/system-out>.*/, "", line)) output = 0
      line = unescape(line)
      if (line ~ /SKIPPED: /) { reason = line; sub(/.*SKIPPED: /, "", reason) }
      else if (afterSkipped && reason == "" && line != "") reason = line
      afterSkipped = (line ~ /: Skipped$/)
      if (status == "disabled" && message == "") message = line
    }
    /<\/testcase>/ && (status == "notrun" || status == "disabled") {
      if (reason == "") reason = message
      printf "skipped: %s %s: %s\n", run, name, reason
      ++skips
    }
    END { printf "%d %s skipped\n", skips, skips == 1 ? "test" : "tests" }
  ' "${files[@]}" </dev/null
}
