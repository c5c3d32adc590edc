# Peer bake for bench_lightmap_bake: imports the scene the baker exported
# (world positions, light-map uvs, one object per submesh; OBJ + ".txt" holds
# the light and each map's size) and bakes diffuse light (direct and
# indirect) of a point light at the same place into images of the same sizes
# on the same uvs. Times only the bake call.
# blender -b --factory-startup --python cycles_bake.py -- OBJ SAMPLES THREADS
import os
import sys
import time

import bpy

args = sys.argv[sys.argv.index("--") + 1:]
obj_path, samples, threads = args[0], int(args[1]), int(args[2])
scale = 1.0 / 62.5  # plan units to metres

sizes = {}
lights = []
with open(obj_path + ".txt") as side:
    for line in side:
        parts = line.split()
        if parts[0] == "map":
            sizes[parts[1]] = int(parts[2])
        elif parts[0] == "light":
            lights.append([float(v) for v in parts[1:4]])

for o in list(bpy.data.objects):
    bpy.data.objects.remove(o, do_unlink=True)

bpy.ops.wm.obj_import(filepath=obj_path, global_scale=scale, forward_axis='NEGATIVE_Z', up_axis='Y')

for i, (x, y, z) in enumerate(lights):
    data = bpy.data.lights.new("peer_light%d" % i, type='POINT')
    data.energy = 100.0
    data.shadow_soft_size = 0.0
    light = bpy.data.objects.new("peer_light%d" % i, data)
    light.location = (x * scale, -z * scale, y * scale)
    bpy.context.scene.collection.objects.link(light)

scene = bpy.context.scene
scene.render.engine = 'CYCLES'
scene.cycles.device = 'CPU'
scene.cycles.samples = samples
scene.cycles.use_denoising = False  # the packaged build has no denoiser
scene.render.threads_mode = 'FIXED'
scene.render.threads = threads
scene.render.bake.margin = 3

out_dir = os.path.join(os.path.dirname(os.path.abspath(obj_path)), "cycles")
os.makedirs(out_dir, exist_ok=True)
meshes = [o for o in scene.objects if o.type == 'MESH']
images = []
for o in meshes:
    name = o.name.split(".")[0]
    size = sizes.get(name, sizes.get(o.name, 128))
    image = bpy.data.images.new(name, size, size)
    material = bpy.data.materials.new("peer_" + name)
    material.use_nodes = True
    node = material.node_tree.nodes.new("ShaderNodeTexImage")
    node.image = image
    material.node_tree.nodes.active = node
    o.data.materials.clear()
    o.data.materials.append(material)
    images.append((name, image))

bpy.ops.object.select_all(action='DESELECT')
for o in meshes:
    o.select_set(True)
if meshes:
    bpy.context.view_layer.objects.active = meshes[0]
start = time.time()
if meshes:
    bpy.ops.object.bake(type='DIFFUSE', pass_filter={'DIRECT', 'INDIRECT'}, margin=3, use_clear=True)
seconds = time.time() - start
for name, image in images:
    image.filepath_raw = os.path.join(out_dir, name + ".png")
    image.file_format = 'PNG'
    image.save()
print("cycles seconds: %.3f" % seconds)
