#!/usr/bin/env bash
# Each folder of src/ includes only folders of lower layers: the application
# on top, the windows, what they share, the ground. Prints every include that
# breaks this and fails when there is one.
set -euo pipefail
src="${1:?usage: layers_test.sh SRC_FOLDER}"

layer() {
  case "$1" in
    .) echo 6 ;;
    shell) echo 5 ;;
    panel | setup | prefs | traffic) echo 4 ;;
    keys | widgets | link) echo 3 ;;
    settings | platform) echo 2 ;;
    text | sim) echo 1 ;;
    *) echo "unknown folder $1" >&2; echo 0 ;;
  esac
}

bad=0
while IFS= read -r file; do
  from=$(dirname "${file#"$src"/}")
  own=$(layer "$from")
  while IFS= read -r to; do
    [ "$to" = "$from" ] && continue
    if [ "$(layer "$to")" -ge "$own" ]; then
      echo "${file#"$src"/} includes $to/ (layer $(layer "$to")) from layer $own"
      bad=1
    fi
  done < <(sed -n 's|^#include "\([^/"]*\)/.*"|\1|p' "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h')
exit "$bad"
