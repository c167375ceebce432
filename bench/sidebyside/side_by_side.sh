#!/bin/sh
# Side-by-side figures of the text mesh build against Blender (Debian package "blender", run headless): the same
# line in the same font, the same depth and a round bevel of the same size, built in both; prints each time per build
# and triangles, and the ratios of time and of time per 1,000 triangles. Optional: nothing else depends on it.
#
#   bench/sidebyside/side_by_side.sh [BUILD_DIR]       (default build-rel, an optimised build with bench_shapes)
#
# The line, font and depth are those of the text-mesh benchmark (BM_TextMesh, 20 characters, depth 20 where the
# line's font box is 100 high); BEVEL_FRACTION (default 0.083) is the round bevel's size as a fraction of the depth,
# RESOLUTION (default 4) Blender's bevel resolution, RUNS (default 20) the builds timed in Blender. Pin both to one
# core for steady figures, e.g. taskset -c 2 bench/sidebyside/side_by_side.sh.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-rel}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
line="Quendrix Titles 2026"
depth=20
bevel_fraction=${BEVEL_FRACTION:-0.083}
resolution=${RESOLUTION:-4}
runs=${RUNS:-20}

command -v blender >/dev/null 2>&1 || { echo "blender is not installed (apt-get install blender)" >&2; exit 1; }
[ -x "$build/bench_shapes" ] || { echo "no $build/bench_shapes: build the benchmarks first" >&2; exit 1; }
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

blender_out=$(blender -b --factory-startup --python "$here/blender_text_mesh.py" -- \
    "$font" "$line" "$depth_em" "$bevel_em" "$resolution" "$runs" 2>/dev/null | grep '^BLENDER')
ours=$("$build/bench_shapes" --benchmark_filter='BM_TextMesh/chars:20/perLine:0/' --benchmark_format=json \
    2>/dev/null)

python3 - "$blender_out" "$ours" <<'PY'
import json, sys
fields = sys.argv[1].split()
blender_ms, blender_tris = float(fields[2]), int(fields[4])
print("Blender: %.2f ms, %d triangles" % (blender_ms, blender_tris))
for b in json.loads(sys.argv[2])["benchmarks"]:
    ms = b["real_time"] if b.get("time_unit") == "ms" else b["real_time"] / 1e6
    tris = int(b["triangles"])
    mitre = "complex" if b["name"].endswith("complexMitre:1") else "fast"
    print("ours, %s mitres: %.2f ms, %d triangles; time ratio %.2f, per 1,000 triangles %.2f"
          % (mitre, ms, tris, ms / blender_ms, (ms / tris) / (blender_ms / blender_tris)))
PY
