#!/bin/sh
# Side-by-side figures of the text mesh build against Blender (Debian package "blender", run headless): the same
# line in the same font, the same depth and a round bevel of the same size, built in both; prints each time per build,
# triangles and distinct vertex depths, and the ratios of time and of time per 1,000 triangles. Optional: nothing else
# depends on it.
#
#   bench/sidebyside/side_by_side.sh [BUILD_DIR]       (default build-rel, an optimised build with bench_shapes)
#
# The line is the 23-character one of BM_TextLine23, with its font and depth (depth 20 where the line's font box is
# 100 high); BEVEL_FRACTION (default 0.05) is the round bevel's size as a fraction of the depth, RUNS (default 20)
# the builds timed in Blender, ROUNDS (default 1) the rounds of both. Ours, the library's "Round Edges, Small", is a
# quarter circle of 5 units on its profile's 100-unit depth: 0.05 gives Blender's bevel the same width.
#
# Besides the rebuilds, each round times a first build in a new process on both sides: Blender's first build of its
# run, and first_build (bench/build) on the same line, which builds it in a fresh process of its own; by the wall clock
# and by processor time (on a loaded machine the wall clock also counts the time others ran).
#
# Blender's settings are chosen so that the comparison is at equal or higher triangle density on our side and with
# the same round bevel:
# - RESOLUTION (default 5), the bevel's resolution: Blender's quarter circle has RESOLUTION + 1 segments, and ours
#   ("Round Edges, Small") has 6, so 5 sweeps the same rings: both meshes print 14 depths (the two faces and the
#   rings). Resolution 4 (5 segments) would give Blender fewer rings than ours.
# - RESOLUTION_U (default 5), the points per curve segment of the glyph outlines (Blender's own default is 12): with
#   5 Blender builds 34,324 triangles for the line against our 35,532 (complex mitres); 6 would give it 40,540, more
#   than ours. Check the printed counts after changing either: Blender's triangles must stay at most ours.
#
# Both time the whole way from text to mesh: Blender's script moves the text by a hair before each build, so the
# layout and the mesh are made again, and BM_TextLine23 lays the text out again before each of its builds.
#
# Pin each to a core of its own for steady figures, e.g. PIN_OURS=6 PIN_BLENDER=7 (taskset), and run it several
# rounds (ROUNDS=10): the ratios' spread shows how steady the machine was.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-rel}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
line="Quendrix Titles 2026 3D"
depth=20
bevel_fraction=${BEVEL_FRACTION:-0.05}
resolution=${RESOLUTION:-5}
resolution_u=${RESOLUTION_U:-5}
runs=${RUNS:-20}
rounds=${ROUNDS:-1}
pin_ours=${PIN_OURS:+taskset -c $PIN_OURS}
pin_blender=${PIN_BLENDER:+taskset -c $PIN_BLENDER}

command -v blender >/dev/null 2>&1 || { echo "blender is not installed (apt-get install blender)" >&2; exit 1; }
[ -x "$build/bench_shapes" ] || { echo "no $build/bench_shapes: build the benchmarks first" >&2; exit 1; }
[ -x "$build/first_build" ] || { echo "no $build/first_build: build the benchmarks first" >&2; exit 1; }
[ -f "$font" ] || { echo "DejaVu Sans is not installed (fonts-dejavu-core)" >&2; exit 1; }

# The text profile scales the font's box to 100 high; Blender's text size 1 is the em. The em in our units follows
# from the font's head table.
em=$(python3 - "$font" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
tables = struct.unpack(">H", data[4:6])[0]
for i in range(tables):
    tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
    if tag == b"head":
        units = struct.unpack(">H", data[offset + 18: offset + 20])[0]
        y_min, y_max = struct.unpack(">hxxh", data[offset + 38: offset + 44])
        print(100.0 * units / (y_max - y_min))
        break
PY
)
depth_em=$(python3 -c "print($depth / $em)")
bevel_em=$(python3 -c "print($depth * $bevel_fraction / $em)")

# Each round times Blender and then ours, one after the other; the machine's speed drifts between rounds, so the
# summary takes the median of the rounds' ratios.
results=""
round=0
while [ "$round" -lt "$rounds" ]; do
    round=$((round + 1))
    blender_out=$($pin_blender blender -b --factory-startup --python "$here/blender_text_mesh.py" -- \
        "$font" "$line" "$depth_em" "$bevel_em" "$resolution" "$runs" "$resolution_u" 2>/dev/null | grep '^BLENDER')
    ours=$($pin_ours "$build/bench_shapes" --benchmark_filter='BM_TextLine23/' --benchmark_format=json \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null | tr -d '\n')
    # The data line of first_build: its fifth column is the first build's wall-clock time in ms, its eighth the
    # processor time.
    first=$($pin_ours "$build/first_build" --text "$line" | tail -1 | awk '{print $5 " " $8}')
    results="$results$blender_out	$first	$ours
"
done

printf '%s' "$results" | python3 -c '
import json, statistics, sys
ratios = {}
for line in sys.stdin:
    blender, first, ours = line.rstrip("\n").split("\t", 2)
    fields = blender.split()
    blender_ms, blender_tris, blender_depths = float(fields[2]), int(fields[4]), int(fields[6])
    blender_first, blender_first_cpu = float(fields[12]), float(fields[14])
    first, first_cpu = (float(x) for x in first.split())
    print("Blender: %.2f ms (%s-%s), %d triangles, %d depths"
          % (blender_ms, fields[8], fields[10], blender_tris, blender_depths))
    print("first build in a new process: ours %.2f ms, Blender %.2f ms; time ratio %.2f"
          % (first, blender_first, first / blender_first))
    print("first build in processor time: ours %.2f ms, Blender %.2f ms; ratio %.2f"
          % (first_cpu, blender_first_cpu, first_cpu / blender_first_cpu))
    ratios.setdefault("first build", []).append(first / blender_first)
    ratios.setdefault("first build (processor time)", []).append(first_cpu / blender_first_cpu)
    for b in json.loads(ours)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        ms = b["real_time"] if b.get("time_unit") == "ms" else b["real_time"] / 1e6
        tris, depths = int(b["triangles"]), int(b["depths"])
        mitre = "complex" if b["run_name"].endswith("complexMitre:1") else "fast"
        ratios.setdefault(mitre + " mitres", []).append(ms / blender_ms)
        print("ours, %s mitres: %.2f ms, %d triangles, %d depths; time ratio %.2f, per 1,000 triangles %.2f%s"
              % (mitre, ms, tris, depths, ms / blender_ms, (ms / tris) / (blender_ms / blender_tris),
                 "" if tris >= blender_tris else " (Blender denser: not a fair comparison)"))
if len(next(iter(ratios.values()), [])) > 1:
    for what, r in sorted(ratios.items()):
        print("%s over %d rounds: median time ratio %.2f (%.2f-%.2f)"
              % (what, len(r), statistics.median(r), min(r), max(r)))
'
