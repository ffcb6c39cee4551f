# The C and C++ sources keep the one format .clang-format describes; prints the first
# differences and returns non-zero when a file strays from it. Reformat with
#   find src tests tools bench \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | xargs clang-format -i
check_format() {
  find src tests tools bench \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
}
