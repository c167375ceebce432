#!/bin/sh
# Side-by-side figures of the text mesh build against Blender (Debian package "blender", run headless): the same
# line in the same font, the same depth and a round bevel of the same size, built in both; prints each time per build,
# triangles, distinct vertex depths and bevel widths, and the ratios of time and of time per 1,000 triangles.
# Optional: nothing else depends on it.
#
#   bench/sidebyside/side_by_side.sh [BUILD_DIR]       (default build-rel, an optimised build with first_build)
#
# The line is "Hello World Quendrix 3D" in DejaVu Sans, depth 20 where the line's font box is 100 high, with the
# library's "Round Edges, Small" and complex mitres (first_build, bench/build). BEVEL_FRACTION (default 0.05) is the
# round bevel's size as a fraction of the depth, RUNS (default 20) the builds timed in Blender, ROUNDS (default 1) the
# rounds of both. Ours is a quarter circle of 5 units on its profile's 100-unit depth: 0.05 gives Blender's bevel the
# same width. Both print the width their mesh shows (how far the solid reaches past its front face, in our units):
# they must agree.
#
# Units: Blender's text at size 1 has the font's box (the head table's yMin to yMax) 1 high, as ours has it 100
# high, so one Blender unit is 100 of ours: the depth and the bevel are handed over divided by 100. (Taken as the
# font's em instead, both came out 1.7 times too large in DejaVu Sans: a bevel of 8.5 % of our depth.)
#
# Each round builds the line in a new process on both sides: Blender's first build of its run and the median of its
# rebuilds, and first_build's first build and median rebuild; by the wall clock and, for the first builds, by
# processor time (on a loaded machine the wall clock also counts the time others ran).
#
# Blender's settings are chosen so that the comparison is at equal or higher triangle density on our side and with
# the same round bevel:
# - RESOLUTION (default 5), the bevel's resolution: Blender's quarter circle has RESOLUTION + 1 segments, and ours
#   ("Round Edges, Small") has 6, so 5 sweeps the same rings: both meshes print 14 depths (the two faces and the
#   rings). Resolution 4 (5 segments) would give Blender fewer rings than ours.
# - RESOLUTION_U (default 5), the points per curve segment of the glyph outlines (Blender's own default is 12): with
#   5 Blender builds 28,144 triangles for the line against our 31,892 (complex mitres); 6 would give it 33,128, more
#   than ours. Check the printed counts after changing either: Blender's triangles must stay at most ours.
#
# Both time the whole way from text to mesh: Blender's script moves the text by a hair before each build, so the
# layout and the mesh are made again, and first_build lays the text out again before each of its rebuilds.
#
# Pin each to a core of its own for steady figures, e.g. PIN_OURS=6 PIN_BLENDER=7 (taskset), and run it several
# rounds (ROUNDS=10): the ratios' spread shows how steady the machine was.
#
# Fresh memory: a first build writes its mesh to pages no one used before. On a virtual machine whose host takes back
# the memory its guest has left free for a few seconds, such a page costs ten times or more what it costs when the
# host still backs it, and which of the two a run meets depends on what ran on its core in the seconds before. Each
# round prints what the pages of our first build would cost fresh at the end of its run (first_build's freshMs).
# WARM_MB=N (default 0: off) first touches and frees N MB on each side's core just before that side runs
# (first_build --warm), so that both meet memory the host backs, as on a machine without such a host; compare runs
# with and without it to see what the host's price adds.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-rel}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
line="Hello World Quendrix 3D"
depth=20
bevel_fraction=${BEVEL_FRACTION:-0.05}
resolution=${RESOLUTION:-5}
resolution_u=${RESOLUTION_U:-5}
runs=${RUNS:-20}
warm_mb=${WARM_MB:-0}
rounds=${ROUNDS:-1}
pin_ours=${PIN_OURS:+taskset -c $PIN_OURS}
pin_blender=${PIN_BLENDER:+taskset -c $PIN_BLENDER}

command -v blender >/dev/null 2>&1 || { echo "blender is not installed (apt-get install blender)" >&2; exit 1; }
[ -x "$build/first_build" ] || { echo "no $build/first_build: build the benchmarks first" >&2; exit 1; }
[ -f "$font" ] || { echo "DejaVu Sans is not installed (fonts-dejavu-core)" >&2; exit 1; }

blender_depth=$(python3 -c "print($depth / 100.0)")
blender_bevel=$(python3 -c "print($depth * $bevel_fraction / 100.0)")

# Each round times Blender and then ours, one after the other; the machine's speed drifts between rounds, so the
# summary takes the median of the rounds' ratios.
results=""
round=0
while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    if [ "$warm_mb" -gt 0 ]; then $pin_blender "$build/first_build" --warm "$warm_mb" >/dev/null; fi
    blender_out=$($pin_blender blender -b --factory-startup --python "$here/blender_text_mesh.py" -- \
        "$font" "$line" "$blender_depth" "$blender_bevel" "$resolution" "$runs" "$resolution_u" 2>/dev/null |
        grep '^BLENDER')
    # first_build's data line (its columns: see bench/build/FirstBuild.cpp).
    if [ "$warm_mb" -gt 0 ]; then $pin_ours "$build/first_build" --warm "$warm_mb" >/dev/null; fi
    ours=$($pin_ours "$build/first_build" --text "$line" | awk 'NF == 21 && $1 != "font"')
    results="$results$blender_out	$ours
"
done

printf '%s' "$results" | python3 -c '
import statistics, sys
ratios = {}
for line in sys.stdin:
    blender, ours = line.rstrip("\n").split("\t", 1)
    b = blender.split()
    blender_ms, blender_tris, blender_depths = float(b[2]), int(b[4]), int(b[6])
    blender_first, blender_first_cpu, blender_bevel = float(b[12]), float(b[14]), 100 * float(b[16])
    o = ours.split()
    tris, first, rebuild, first_cpu = int(o[3]), float(o[4]), float(o[5]), float(o[7])
    depths, bevel, fresh = int(o[18]), float(o[19]), float(o[20])
    print("Blender: rebuild %.2f ms (%s-%s), %d triangles, %d depths, bevel %.3f"
          % (blender_ms, b[8], b[10], blender_tris, blender_depths, blender_bevel))
    print("ours: rebuild %.2f ms, %d triangles, %d depths, bevel %.3f%s"
          % (rebuild, tris, depths, bevel, "" if tris >= blender_tris else " (Blender denser: not a fair comparison)"))
    print("first build in a new process: ours %.2f ms, Blender %.2f ms; time ratio %.2f (fresh memory for our pages: %.2f ms)"
          % (first, blender_first, first / blender_first, fresh))
    print("first build in processor time: ours %.2f ms, Blender %.2f ms; ratio %.2f"
          % (first_cpu, blender_first_cpu, first_cpu / blender_first_cpu))
    print("rebuild: time ratio %.2f, per 1,000 triangles %.2f"
          % (rebuild / blender_ms, (rebuild / tris) / (blender_ms / blender_tris)))
    ratios.setdefault("first build", []).append(first / blender_first)
    ratios.setdefault("first build (processor time)", []).append(first_cpu / blender_first_cpu)
    ratios.setdefault("rebuild", []).append(rebuild / blender_ms)
if len(next(iter(ratios.values()), [])) > 1:
    for what, r in sorted(ratios.items()):
        print("%s over %d rounds: median time ratio %.2f (%.2f-%.2f)"
              % (what, len(r), statistics.median(r), min(r), max(r)))
'
