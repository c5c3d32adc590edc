#!/usr/bin/env python3
"""Writes stool_room.nvsx: a sample scene "stool_room.xml" that places one
model (the shipped nestiva_sofa1.mesh), exported with nvsx_pack from a copy
of the shipped working folder. Run once from this folder:
    python3 make_fixture.py BUILD_DIR"""
import os, shutil, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
media = os.path.join(here, '..', '..', '..', 'media')
tool = os.path.join(sys.argv[1], 'bin', 'nvsx_pack')
work = tempfile.mkdtemp(prefix='stool-room-')
shutil.copytree(media, work, dirs_exist_ok=True)

scene = '''<?xml version="1.0" encoding="UTF-8"?>
<tessel version="1" type="Scene">
  <sceneDesc reference="stool_room_desc.xml" path="stool_room_desc.xml"/>
  <nodes>
    <node name="nestiva_sofa1.mesh1" position="40 0 -25" orientation="0.70710677 0 0.70710677 0" scale="1">
      <entity name="e0" mesh="nestiva_sofa1.mesh" baked="0" bakeId="0"/>
    </node>
  </nodes>
</tessel>
'''
desc = '''<?xml version="1.0" encoding="UTF-8"?>
<tessel version="1" type="SceneDesc">
  <sceneInfo name="stool_room.xml" path="stool_room.xml"/>
  <properties>
    <property key="caption" value="凳子间"/>
    <property key="objectType" value="11001"/>
    <property key="pic" value="stool_room_thumb.jpeg"/>
  </properties>
</tessel>
'''
open(os.path.join(work, 'scene', 'stool_room.xml'), 'w').write(scene)
open(os.path.join(work, 'resourcexml', 'stool_room_desc.xml'), 'w').write(desc)
shutil.copy(os.path.join(work, 'smallpic', 'nestiva_sofa1_thumb.jpeg'),
            os.path.join(work, 'smallpic', 'stool_room_thumb.jpeg'))

# Registered and filed under 样板间, as the library's save does.
reg_path = os.path.join(work, 'library', 'resourceMag.txt')
lines = open(reg_path, 'rb').read().decode('utf-8').split('\r\n')
descs, names, imported = (int(x) for x in lines[0].split())
lines.insert(1 + descs, '14 stool_room.xml 19 stool_room_desc.xml')
lines[0] = f'{descs + 1} {names} {imported}'
open(reg_path, 'wb').write('\r\n'.join(lines).encode('utf-8'))
rel_path = os.path.join(work, 'library', 'relation.txt')
rel = open(rel_path, encoding='utf-8').read()
rel = rel.replace('<0(11001 样板间)>', '<0(11001 样板间)<1(11001 stool_room.xml)>>')
open(rel_path, 'w', encoding='utf-8').write(rel)

out = os.path.join(here, 'stool_room.nvsx')
subprocess.run([tool, 'export', work, '-o', out, 'stool_room.xml'], check=True)
subprocess.run([tool, 'list', out], check=True)
shutil.rmtree(work)
