# Builds the Debian package of a build tree with cpack and unpacks it (sourced by the packaging
# tests, after they define fail).
#   unpack_package BUILD_DIR DEB_ARCH SCRATCH    sets deb (the .deb) and root (SCRATCH/root,
#                                                the package's files as dpkg -x lays them out)
unpack_package() {
  local build=$1 arch=$2 scratch=$3
  cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
  local debs=("$scratch"/out/intro_*_"$arch".deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    fail "cpack made no single intro_*_$arch.deb: $(ls "$scratch/out")"
  fi
  deb=${debs[0]}
  root=$scratch/root
  dpkg -x "$deb" "$root"
}
