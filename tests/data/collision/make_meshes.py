#!/usr/bin/env python3
"""Writes the collision fixture meshes as mesh XML; convert each with
OgreXMLConverter -q NAME.mesh.xml NAME.mesh (see README in this folder)."""


def vbuf(verts):
    rows = ''.join('        <vertex><position x="%g" y="%g" z="%g"/></vertex>\n' % v for v in verts)
    return '      <vertexbuffer positions="true">\n%s      </vertexbuffer>\n' % rows


def faces(tris):
    rows = ''.join('        <face v1="%d" v2="%d" v3="%d"/>\n' % t for t in tris)
    return '      <faces count="%d">\n%s      </faces>\n' % (len(tris), rows)


def submesh(tris, verts=None, use32=False, material='collision/plain'):
    shared = 'false' if verts is not None else 'true'
    text = '    <submesh material="%s" usesharedvertices="%s" use32bitindexes="%s" operationtype="triangle_list">\n' % (
        material, shared, 'true' if use32 else 'false')
    text += faces(tris)
    if verts is not None:
        text += '      <geometry vertexcount="%d">\n%s      </geometry>\n' % (len(verts), vbuf(verts))
    return text + '    </submesh>\n'


def mesh(name, subs, shared=None):
    text = '<mesh>\n'
    if shared is not None:
        text += '  <sharedgeometry vertexcount="%d">\n%s  </sharedgeometry>\n' % (len(shared), vbuf(shared))
    text += '  <submeshes>\n%s  </submeshes>\n</mesh>\n' % ''.join(subs)
    with open(name + '.mesh.xml', 'w') as f:
        f.write(text)


def box(lo, hi, n=1):
    """A box with every face cut into n x n quads; outward winding."""
    verts, tris = [], []
    for axis in range(3):
        for side in (0, 1):
            u, v = [a for a in range(3) if a != axis]
            base = len(verts)
            for i in range(n + 1):
                for j in range(n + 1):
                    p = [0.0, 0.0, 0.0]
                    p[axis] = hi[axis] if side else lo[axis]
                    p[u] = lo[u] + (hi[u] - lo[u]) * i / n
                    p[v] = lo[v] + (hi[v] - lo[v]) * j / n
                    verts.append(tuple(p))
            for i in range(n):
                for j in range(n):
                    a = base + i * (n + 1) + j
                    b, c, d = a + n + 1, a + n + 2, a + 1
                    # (u x v) points along +axis for axes 0 and 2, along -axis for 1
                    outward = (side == 1) != (axis == 1)
                    if outward:
                        tris += [(a, b, c), (a, c, d)]
                    else:
                        tris += [(a, c, b), (a, d, c)]
    return verts, tris


def merged(parts):
    verts, tris = [], []
    for pv, pt in parts:
        off = len(verts)
        verts += pv
        tris += [(a + off, b + off, c + off) for a, b, c in pt]
    return verts, tris


# Unit cubes about the origin, the same triangles with 16- and 32-bit indices.
cv, ct = box((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5))
mesh('cube16', [submesh(ct)], shared=cv)
mesh('cube32', [submesh(ct, use32=True)], shared=cv)

# Shared vertices (a cube) plus a sub-mesh with its own (a slab beside it).
sv, st = box((2, 0, 0), (3, 0.5, 1))
mesh('mixed', [submesh(ct), submesh(st, verts=sv, material='collision/slab')], shared=cv)

# A chair of about a thousand triangles standing on y = 0: legs, seat, back.
legs = [box((x, 0, z), (x + 0.05, 0.45, z + 0.05), 2) for x in (-0.25, 0.2) for z in (-0.25, 0.2)]
seat = box((-0.25, 0.45, -0.25), (0.25, 0.5, 0.25), 6)
back = box((-0.25, 0.5, -0.25), (0.25, 1.0, -0.2), 5)
chv, cht = merged(legs + [seat, back])
mesh('chair', [submesh(cht)], shared=chv)

# A wall face: a quad 10 wide and 3 high in the plane z = 0, facing +z.
mesh('wallface', [submesh([(0, 1, 2), (0, 2, 3)])],
     shared=[(-5, 0, 0), (5, 0, 0), (5, 3, 0), (-5, 3, 0)])

# A floor: a quad 10 by 10 in the plane y = 0, facing up.
mesh('floor', [submesh([(0, 1, 2), (0, 2, 3)])],
     shared=[(-5, 0, -5), (-5, 0, 5), (5, 0, 5), (5, 0, -5)])

print('chair triangles:', len(cht))
