# Builds the bevelled mesh of one line of text in Blender, headless, and prints the time per build and the
# triangles. Run by side_by_side.sh:
#   blender -b --factory-startup --python blender_text_mesh.py -- FONT TEXT DEPTH BEVEL RESOLUTION RUNS \
#       [RESOLUTION_U]
# DEPTH and BEVEL are the whole depth and the bevel's size in Blender's units at text size 1, where the font's box
# (its head table's yMin to yMax) is 1 high; RESOLUTION is the bevel's resolution, RESOLUTION_U (default 12,
# Blender's own) the points per curve segment of the glyph outlines. Prints the median time per build with the
# fastest and slowest, the triangles, the number of distinct vertex depths (the faces and the bevel's rings), the time
# of the first build, the first of the process, and the bevel's width in plan as the mesh shows it: how far the solid
# reaches past its front face across the line's height, half on each side.
import statistics
import sys
import time

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
font_path, text = args[0], args[1]
depth, bevel = float(args[2]), float(args[3])
resolution, runs = int(args[4]), int(args[5])
resolution_u = int(args[6]) if len(args) > 6 else 12

for obj in list(bpy.data.objects):
    bpy.data.objects.remove(obj, do_unlink=True)

curve = bpy.data.curves.new("line", "FONT")
curve.body = text
curve.font = bpy.data.fonts.load(font_path)
curve.size = 1.0
curve.resolution_u = resolution_u
# Blender grows the solid by the extrusion on both sides of the face and by the bevel beyond that: the whole depth
# is 2 * (extrude + bevel).
curve.bevel_mode = "ROUND"
curve.bevel_depth = bevel
curve.bevel_resolution = resolution
curve.extrude = max(depth / 2 - bevel, 0.0)
obj = bpy.data.objects.new("line", curve)
bpy.context.scene.collection.objects.link(obj)

times = []
# The processor time of the first build too: on a loaded machine the wall clock also counts the time others ran.
first_cpu = 0.0
triangles = 0
for i in range(runs):
    # A change of the text's data makes the next evaluation build the mesh again.
    curve.offset_x = 0.0 if i % 2 == 0 else 1e-9
    start = time.perf_counter()
    start_cpu = time.process_time()
    depsgraph = bpy.context.evaluated_depsgraph_get()
    evaluated = obj.evaluated_get(depsgraph)
    mesh = evaluated.to_mesh()
    mesh.calc_loop_triangles()
    triangles = len(mesh.loop_triangles)
    evaluated.to_mesh_clear()
    times.append((time.perf_counter() - start) * 1000.0)
    if i == 0:
        first_cpu = (time.process_time() - start_cpu) * 1000.0

# The distinct depths of the vertices: the faces and the rings of the bevel; and the bevel's width.
mesh = obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh()
depths = len(set(round(v.co.z, 9) for v in mesh.vertices))
front_z = min(v.co.z for v in mesh.vertices)
front_y = [v.co.y for v in mesh.vertices if v.co.z == front_z]
all_y = [v.co.y for v in mesh.vertices]
bevel_width = ((max(all_y) - min(all_y)) - (max(front_y) - min(front_y))) / 2
obj.evaluated_get(bpy.context.evaluated_depsgraph_get()).to_mesh_clear()

print("BLENDER ms %.3f triangles %d depths %d min %.3f max %.3f first %.3f firstcpu %.3f bevel %.6f"
      % (statistics.median(times), triangles, depths, min(times), max(times), times[0], first_cpu, bevel_width))
