#!/bin/sh
# Instruction counts of the font load beside FreeType's, under callgrind: the second figure of font_load_ratio, which
# a busy machine cannot spread. Each side runs once with 1 load and once with LOADS + 1 (default 20), so that the
# start-up both runs share drops out; prints the instructions per load of each side and their ratio, per font.
#
#   bench/fonts/font_load_instructions.sh [BUILD_DIR] [LOADS]     (default build-rel, an optimised build)
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build-rel}
loads=${2:-20}
bin="$build/font_load_ratio"
[ -x "$bin" ] || { echo "font_load_instructions: no $bin (ninja -C $build font_load_ratio)" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "font_load_instructions: valgrind is not installed" >&2; exit 2; }

count() { # side font loads -> instructions of the run
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin" --only "$1" "$2" "$3" 2>&1 |
    sed -n 's/.*Collected : *\([0-9][0-9]*\).*/\1/p'
}
# font_load_ratio makes the binary Type 1 font in the temporary folder on its first run.
"$bin" --only ours /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 1 >/dev/null
type1="${TMPDIR:-/tmp}/qx-bench-NimbusSans-Regular.pfb"
[ -e "$type1" ] || "$bin" --rounds 1 >/dev/null
printf '%-32s %12s %12s %8s\n' font ours FreeType ratio
for font in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf \
  /usr/share/fonts/truetype/freefont/FreeSerif.ttf "$type1"; do
  if [ ! -e "$font" ]; then
    printf '%-32s not installed\n' "$(basename "$font")"
    continue
  fi
  o1=$(count ours "$font" 1)
  on=$(count ours "$font" $((loads + 1)))
  f1=$(count freetype "$font" 1)
  fn=$(count freetype "$font" $((loads + 1)))
  awk -v name="$(basename "$font")" -v o1="$o1" -v on="$on" -v f1="$f1" -v fn="$fn" -v n="$loads" \
    'BEGIN { o = (on - o1) / n; f = (fn - f1) / n; printf "%-32s %12d %12d %8.2f\n", name, o, f, o / f }'
done
