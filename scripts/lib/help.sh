# --help for the scripts of scripts/ (each sources this first, with its arguments): given -h or
# --help first, a script prints its opening comment, which says what it does and how it is
# called, and exits 0 having done nothing else.
#   source "$(dirname "$0")/lib/help.sh" "$@"
case "${1:-}" in
  -h | --help)
    sed -n '2,/^[^#]/ { /^#/ s/^# \{0,1\}//p }' "$0"
    exit 0
    ;;
esac
