# The copy of the source tree a package is built from (sourced): every file git knows or would
# add (tracked, and untracked but not ignored: a developer's edits included), nothing of build/.
#   copy_source_tree SOURCE_DIR DEST
copy_source_tree() {
  local source_dir=$1 dest=$2
  mkdir -p "$dest"
  git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 \
    || fail "$source_dir is not a git checkout: the package is built from the files git lists"
  # (A tracked file deleted in the work tree is listed too, and left out.)
  (cd "$source_dir" && git ls-files -co --exclude-standard -z |
    while IFS= read -r -d '' file; do
      if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
    done | xargs -0 cp -P --parents -t "$dest")
}
