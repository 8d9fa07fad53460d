#!/usr/bin/env bash
# The Debian package route, as the README gives it for a packager:
#  - a fresh build folder with -DKX90_TESTS=OFF configures where neither
#    GoogleTest nor Qt's test library can be found, and builds the programs
#    and nothing else;
#  - `cmake --build BUILD --target kx90 q9sim && cpack` makes a complete,
#    current package. It runs on an already built folder (compiling the
#    programs a second time would double the test's cost) after removing what
#    a fresh folder would lack besides compiled code, the compressed manual
#    pages;
#  - the package and its debug symbols install into a scratch dpkg root, where
#    `dpkg --verify` finds every file as its md5sums say, and the programs
#    carry Debian's hardening (hardening-check or lintian, when installed).
# Skipped where dpkg-deb is missing. Usage: package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(realpath "$1")
build=$(realpath "$2")
fail() {
  echo "FAIL: $*"
  exit 1
}
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is not installed: the package route is not checked"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A packager's configure asks for neither GoogleTest nor Qt's test library.
cmake -S "$source" -B "$scratch/configure" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKX90_TESTS=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$scratch/configure.log" 2>&1 ||
  fail "configure without the tests: $(cat "$scratch/configure.log")"
programs=$(ninja -C "$scratch/configure" -t targets all | sed -n 's/: CXX_EXECUTABLE.*//p' | sort)
[ "$programs" = $'kx90\nq9sim' ] || fail "without the tests the build makes: $programs"

# The shorter route, with the package written to the scratch folder.
rm -f "$build"/desktop/man/*.gz
cmake --build "$build" --target kx90 q9sim >"$scratch/build.log" 2>&1 ||
  fail "building the programs: $(cat "$scratch/build.log")"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(echo "$scratch"/out/kx90_*.deb)
ddeb=$(echo "$scratch"/out/kx90-dbgsym_*.ddeb)
{ [ -f "$deb" ] && [ -f "$ddeb" ]; } || fail "no package made: $(ls "$scratch/out")"

# Installed side by side into a dpkg root of its own, so the system's stays untouched.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-bad-path \
  -i "$deb" "$ddeb" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$scratch/dpkg.log")"
verified=$(dpkg --root="$root" --verify kx90 kx90-dbgsym 2>&1) || fail "dpkg --verify: $verified"
[ -z "$verified" ] || fail "dpkg --verify: $verified"
# dpkg --verify passes over a file whose md5sums line it cannot find, so the
# lists must name the same files.
for package in kx90 kx90-dbgsym; do
  info=$root/var/lib/dpkg/info/$package
  files=$(while read -r path; do
    if [ -f "$root$path" ] && [ ! -L "$root$path" ]; then echo "${path#/}"; fi
  done <"$info.list" | sort)
  summed=$(cut -c35- "$info.md5sums" | sort)
  [ "$files" = "$summed" ] || fail "$package's md5sums name $summed, it holds $files"
done

appid=io.github.kx90.kx90
for file in usr/bin/kx90 usr/bin/q9sim usr/share/kx90/kx90.cbf \
  "usr/share/applications/$appid.desktop" "usr/share/metainfo/$appid.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$appid.svg" \
  "usr/share/icons/hicolor/48x48/apps/$appid.png" \
  usr/share/doc/kx90/copyright usr/share/doc/kx90/README.md; do
  [ -s "$root/$file" ] || fail "not in the package: $file"
done
# The pages are those of the sources as configured now, not an earlier build's.
for page in kx90 q9sim; do
  zcat "$root/usr/share/man/man1/$page.1.gz" | cmp -s - "$build/desktop/man/$page.1" ||
    fail "the packaged $page(1) is not the current page"
done
! grep -rl 'example\.org' "$root/usr/share" || fail "a placeholder address is packaged"
dpkg-deb -f "$deb" Maintainer Homepage | grep -q example && fail "a placeholder address in the control"

# Debug info by build id, as data files; the programs themselves stripped.
for program in kx90 q9sim; do
  binary=$root/usr/bin/$program
  readelf -S "$binary" | grep -q '\.debug_info' && fail "$program is not stripped"
  id=$(readelf -n "$binary" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  debug=$root/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "no debug info for $program"
  [ "$(stat -c %a "$debug")" = 644 ] || fail "$debug has mode $(stat -c %a "$debug")"
done

# Debian 12's build flags give no control-flow protection, so none is asked for.
if command -v hardening-check >/dev/null; then
  hardening-check --quiet --nocfprotection "$root/usr/bin/kx90" "$root/usr/bin/q9sim" ||
    fail "the programs lack some of Debian's hardening"
elif command -v lintian >/dev/null; then
  said=$(lintian -I --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie "$deb" 2>&1 | grep '^[EWI]:' || true)
  [ -z "$said" ] || fail "lintian: $said"
else
  echo "neither hardening-check (devscripts) nor lintian is installed: hardening not checked"
fi
echo "the package route made a complete package: $(basename "$deb") $(basename "$ddeb")"
