#!/usr/bin/env python3
"""Writes the scene3d fixture working folder: box meshes (mesh XML, then
OgreXMLConverter), their materials, a light map, a registered sample scene
with a table and two chairs (one scaled 2 and baked), a plan, and a broken
scene with a missing and a corrupt mesh. Run from this folder."""
import os, struct, subprocess, zlib

def box_submesh(material, lo, hi, uv2=False):
    (x0, y0, z0), (x1, y1, z1) = lo, hi
    faces = [  # normal, four corners
        ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
        ((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]),
        ((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]),
        ((0, 0, -1), [(x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0)]),
        ((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)]),
        ((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)]),
    ]
    verts, tris = [], []
    for n, quad in faces:
        b = len(verts)
        for i, p in enumerate(quad):
            uv = [(0, 0), (1, 0), (1, 1), (0, 1)][i]
            verts.append((p, n, uv))
        tris += [(b, b + 1, b + 2), (b, b + 2, b + 3)]
    sets = 2 if uv2 else 1
    out = [f'<submesh material="{material}" usesharedvertices="false" use32bitindexes="false" operationtype="triangle_list">',
           f'<faces count="{len(tris)}">']
    out += [f'<face v1="{a}" v2="{b}" v3="{c}"/>' for a, b, c in tris]
    out += ['</faces>', f'<geometry vertexcount="{len(verts)}">',
            f'<vertexbuffer positions="true" normals="true" texture_coords="{sets}"'
            + ''.join(f' texture_coord_dimensions_{i}="2"' for i in range(sets)) + '>']
    for p, n, uv in verts:
        out.append(f'<vertex><position x="{p[0]}" y="{p[1]}" z="{p[2]}"/><normal x="{n[0]}" y="{n[1]}" z="{n[2]}"/>'
                   + f'<texcoord u="{uv[0]}" v="{uv[1]}"/>' * sets + '</vertex>')
    out += ['</vertexbuffer>', '</geometry>', '</submesh>']
    return '\n'.join(out)

def mesh(path, submeshes):
    with open(path + '.xml', 'w') as f:
        f.write('<mesh><submeshes>\n' + '\n'.join(submeshes) + '\n</submeshes></mesh>\n')
    subprocess.run(['OgreXMLConverter', '-q', path + '.xml', path], check=True)
    os.remove(path + '.xml')
    if os.path.exists('OgreXMLConverter.log'):
        os.remove('OgreXMLConverter.log')

def png(path, w, h, rgb):
    raw = b''.join(b'\0' + bytes(rgb) * w for _ in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) \
        + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

for d in ['mesh', 'res', 'texture', 'lightmap', 'pic', 'smallpic', 'plan', 'scene', 'resourcexml', 'library',
          'materials', 'package', 'web']:
    os.makedirs(d, exist_ok=True)

# A table (top and legs) and a chair (seat and back); centres off the origin.
mesh('mesh/table.mesh', [box_submesh('Wood', (-60, 70, -40), (60, 75, 40)),
                         box_submesh('Metal', (-55, 0, -35), (55, 70, 35))])
mesh('mesh/chair.mesh', [box_submesh('Fabric', (-22, 0, -22), (22, 45, 22)),
                         box_submesh('Wood', (-22, 45, 18), (22, 90, 22))])
mesh('mesh/chair_bake.mesh', [box_submesh('Fabric', (-22, 0, -22), (22, 45, 22), uv2=True),
                              box_submesh('Wood', (-22, 45, 18), (22, 90, 22), uv2=True)])
open('mesh/broken.mesh', 'wb').write(b'[MeshSerializer_v1.100]\n' + bytes(range(256)) * 4)

def material(name, diffuse, texture=None):
    unit = f'                texture_unit\n                {{\n                    texture {texture}\n                }}\n' if texture else ''
    return (f'material {name}\n{{\n    technique\n    {{\n        pass\n        {{\n'
            f'            diffuse {diffuse}\n{unit}        }}\n    }}\n}}\n')
open('res/fixture.material', 'w').write(material('Wood', '0.6 0.4 0.2', 'wood.png') +
                                        material('Metal', '0.5 0.5 0.55') + material('Fabric', '0.2 0.3 0.7'))
png('texture/wood.png', 8, 8, (150, 100, 50))
png('lightmap/chair_lm.png', 8, 8, (200, 200, 200))

def tessel(kind, body):
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<tessel version="1" type="{kind}">\n{body}</tessel>\n'

open('resourcexml/table.xml', 'w').write(tessel('MeshDesc',
    '  <meshInfo name="table.mesh" file="table.mesh">\n    <material name="Wood" file="fixture.material">'
    '<texture name="wood.png" name2=""/></material>\n    <material name="Metal" file="fixture.material"/>\n'
    '  </meshInfo>\n  <properties><property key="objectType" value="3"/></properties>\n'))
open('resourcexml/chair.xml', 'w').write(tessel('MeshDesc',
    '  <meshInfo name="chair.mesh" file="chair.mesh">\n    <material name="Fabric" file="fixture.material"/>\n'
    '    <material name="Wood" file="fixture.material"><texture name="wood.png" name2=""/></material>\n'
    '  </meshInfo>\n  <properties><property key="objectType" value="3"/></properties>\n'))
open('resourcexml/room_plan.xml', 'w').write(tessel('2DFileDesc',
    '  <fileInfo name="room_plan.txt" file="room_plan.txt"/>\n  <properties/>\n'))
open('resourcexml/wall_pic.xml', 'w').write(tessel('PicDesc',
    '  <picInfo name="wall.png" file="wall.png"/>\n  <properties/>\n'))
png('pic/wall.png', 8, 8, (220, 210, 190))
# Twice as high as wide: dropped on a wall it covers 1 m by 2 m.
png('pic/tall.png', 256, 512, (150, 170, 200))
open('plan/room_plan.txt', 'w').write(
    '1 2 3\n1 0 0\n0 0.000000 0.000000 250.000000 0.000000 20.000000 175.000000\n')

open('resourcexml/sample_room_desc.xml', 'w').write(tessel('SceneDesc',
    '  <sceneInfo name="sample_room.xml" path="sample_room.xml"/>\n'
    '  <properties><property key="objectType" value="2"/></properties>\n'
    '  <bakeEntities>\n'
    '    <bakeEntity entity="e2" mesh="chair_bake.mesh" bakedMesh="chair_bake.mesh" sourceMesh="chair.mesh" id="2">\n'
    '      <material name="b-0-0-Fabric" file="fixture.material" lightMap="chair_lm.png" lightMap2="chair_lm.png"'
    ' texCoordSet="1"/>\n'
    '      <material name="b-0-1-Wood" file="fixture.material" lightMap="chair_lm.png" lightMap2="chair_lm.png"'
    ' texCoordSet="1"><texture name="wood.png"/></material>\n'
    '    </bakeEntity>\n  </bakeEntities>\n'))
open('scene/sample_room.xml', 'w').write(tessel('Scene',
    '  <sceneDesc reference="sample_room_desc.xml" path="sample_room_desc.xml"/>\n'
    '  <nodes>\n'
    '    <node name="table.mesh1" position="0 0 0" orientation="1 0 0 0" scale="1">\n'
    '      <entity name="e0" mesh="table.mesh" baked="0" bakeId="0"/>\n    </node>\n'
    '    <node name="chair.mesh1" position="-90 0 10" orientation="0.70710677 0 0.70710677 0" scale="1">\n'
    '      <entity name="e1" mesh="chair.mesh" baked="0" bakeId="1"/>\n    </node>\n'
    '    <node name="chair.mesh2" position="100 0 -5" orientation="0.70710677 0 -0.70710677 0" scale="2">\n'
    '      <entity name="e2" mesh="chair_bake.mesh" baked="1" bakeId="2"/>\n    </node>\n'
    '  </nodes>\n'
    '  <house planName="room_plan.txt" planFile="room_plan.txt"/>\n'))
open('resourcexml/broken_room_desc.xml', 'w').write(tessel('SceneDesc',
    '  <sceneInfo name="broken_room.xml" path="broken_room.xml"/>\n  <properties/>\n'))
open('scene/broken_room.xml', 'w').write(tessel('Scene',
    '  <sceneDesc reference="broken_room_desc.xml" path="broken_room_desc.xml"/>\n'
    '  <nodes>\n'
    '    <node name="table.mesh1" position="0 0 0" orientation="1 0 0 0" scale="1">\n'
    '      <entity name="e0" mesh="table.mesh" baked="0" bakeId="0"/>\n    </node>\n'
    '    <node name="ghost.mesh1" position="50 0 0" orientation="1 0 0 0" scale="1">\n'
    '      <entity name="e1" mesh="ghost.mesh" baked="0" bakeId="1"/>\n    </node>\n'
    '    <node name="broken.mesh1" position="-50 0 0" orientation="1 0 0 0" scale="3">\n'
    '      <entity name="e2" mesh="broken.mesh" baked="1" bakeId="2"/>\n    </node>\n'
    '  </nodes>\n'))

# The registry: resource name -> description file (resourcexml), then the names.
entries = sorted([('chair.mesh', 'chair.xml'), ('room_plan.txt', 'room_plan.xml'),
                  ('sample_room.xml', 'sample_room_desc.xml'), ('table.mesh', 'table.xml'),
                  ('wall.png', 'wall_pic.xml'), ('broken_room.xml', 'broken_room_desc.xml')])
lines = [f'{len(entries)} 0 {len(entries)}']
lines += [f'{len(n)} {n} {len(f)} {f}' for n, f in entries]
lines += [f'{len(n)} {n}' for n, _ in entries]
open('library/resourceMag.txt', 'w', newline='').write('\r\n'.join(lines) + '\r\n')
