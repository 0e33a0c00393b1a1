#!/usr/bin/env python3
"""Lays out the stage room's terrain and writes data/rooms/stage.tmj with its two tile sets.

    python3 tools/stage_layout.py BUILD_DIR

BUILD_DIR holds orvak_catalog.json (made by the collision_tiles tool): the shape families of the
collision set with the shape of every tile they cover. Run it again after changing the layout
below; the .tmj it writes is the room's source and is committed (Tiled opens it as it is).

The stage reads from left to right; positions are in tiles (16 px) unless they say px.
  start      flat ground, the player's start, 60 tiles of floor and open sky
  hills      hills and valleys of 1:2, 1:1, 1:4 and 1:8 slopes
  descent    a 1:1 run down into the loop
  loop       a full loop of radius 96 px on layer A alone: the player enters over a TopSolid
             bridge, goes round, comes down the far side into a tunnel below the bridge and
             leaves it running right (a sideways or upward sensor of the grounded player passes
             through TopSolid, so the bridge and the thin TopSolid wall above it stop nothing)
  wall       a 3-tile wall to push against; its top is a plateau under a low ceiling (jumps
             bump it) that ends in a ledge to balance on
  platforms  TopSolid platforms to jump up through, in a staircase
  pit        a pit down past the room's bottom: falling in kills
  sinking    a wide pit for the sinking platforms (placed by the level content)
  blocks     flat ground for the wall blocks (placed by the level content)
  arena      the boss arena: flat floor well over one screen wide, walled at the room's end
"""
import json
import sys
from pathlib import Path

SHAPES = 255
FULL = 1
ROCK = 7  # also full: the terrain picture draws it as plain earth
TOP_SOLID = SHAPES
SIDE_BOTTOM_SOLID = 2 * SHAPES

ROWS = 366            # 5856 px: the stage's bottom boundary
COLUMNS = 430
GROUND = 350          # the start's surface row (y 5600)

MIRROR, FLIP = 0x80000000, 0x40000000


class Terrain:
    def __init__(self, catalog):
        self.families = catalog["families"]
        self.cells = [[(0, False, False)] * COLUMNS for _ in range(ROWS)]
        self.marks = []     # where the level content goes: (name, x px, y px)
        self.features = []  # what the layout holds where, for the record: (what, column, row)

    def put(self, c, r, shape, kind=0, mirror=False, flip=False):
        if 0 <= c < COLUMNS and 0 <= r < ROWS:
            self.cells[r][c] = (shape + kind, mirror, flip)

    def fill(self, c0, c1, r0, r1=ROWS, kind=0):
        """Full tiles over columns c0 .. c1 - 1 and rows r0 .. r1 - 1."""
        for r in range(r0, r1):
            for c in range(c0, c1):
                self.put(c, r, FULL, kind)

    def clear(self, c0, c1, r0, r1=ROWS):
        for r in range(r0, r1):
            for c in range(c0, c1):
                self.cells[r][c] = (0, False, False)

    def family(self, name, c, bottom, mirror=False, flip=False, kind=0):
        """Stamps a family into the rows `bottom` - rows + 1 .. `bottom`, its left column at c;
        mirror and flip turn it within that box."""
        f = self.families[name]
        rows, cols = f["rows"], f["columns"]
        for i, row in enumerate(f["grid"]):
            for j, shape in enumerate(row):
                if shape == 0:
                    continue
                rr = bottom - rows + 1 + (rows - 1 - i if flip else i)
                cc = c + (cols - 1 - j if mirror else j)
                self.put(cc, rr, shape, kind, mirror, flip)
        return cols


class Ground:
    """Walks the ground's surface from left to right: solid from the surface row down."""

    def __init__(self, terrain, column, surface):
        self.t, self.c, self.s = terrain, column, surface

    def flat(self, n):
        self.t.fill(self.c, self.c + n, self.s)
        self.c += n
        return self

    def up(self, run, times=1):
        """Rises one tile every `run` tiles, `times` times (run 1 is 1:1, 2 is 1:2 ...)."""
        for _ in range(times):
            self.t.fill(self.c, self.c + run, self.s)
            self.s -= 1
            self.c += self.t.family(f"slope {16 * run} 16 right", self.c, self.s)
        return self

    def down(self, run, times=1):
        for _ in range(times):
            self.t.fill(self.c, self.c + run, self.s + 1)
            self.t.family(f"slope {16 * run} 16 left", self.c, self.s)
            self.s += 1
            self.c += run
        return self

    def gap(self, n):
        self.c += n
        return self

    def to(self, surface):
        self.s = surface
        return self


def build(catalog):
    t = Terrain(catalog)
    g = Ground(t, 0, GROUND)

    # start: a rock wall at the far left, then flat floor
    t.fill(0, 2, GROUND - 20, GROUND)
    g.flat(64)
    t.marks.append(("Player", 160, GROUND * 16))

    # hills and valleys
    g.up(2, 2).flat(6).down(1, 2).flat(4)
    g.down(4, 1).flat(3).up(4, 1).flat(4)
    g.up(8, 1).flat(6).down(8, 1).flat(3)
    g.up(1, 3).flat(5).down(2, 3).flat(8)

    # descent into the loop: 6 tiles down at 1:1
    g.down(1, 6).flat(4)
    yb = g.s                       # the loop's floor row (the bridge row)
    xw = g.c                       # the wall face column: the ground ends here
    # the ground below the bridge row ends at the wall face; the way out curves down from it
    tunnel = yb + 4                # the exit floor, 64 px below the bridge
    t.fill(xw - 1, xw, yb - 12, yb, kind=TOP_SOLID)          # thin wall above the bridge row
    t.clear(xw, xw + 40, yb, tunnel)                          # the shaft and the tunnel
    t.family("arc concave 64 left", xw, tunnel - 1)          # down the wall into the tunnel
    t.fill(xw, xw + 60, tunnel)                              # the tunnel floor, and on
    cx = xw + 6                    # the loop's centre column boundary
    t.fill(xw + 1, cx + 8, yb, yb + 1, kind=TOP_SOLID)       # the bridge (one tile clear of the wall)
    t.family("arc concave 96 right", cx, yb - 1)             # lower right quarter
    t.family("arc concave 96 right", cx, yb - 7, flip=True)   # upper right quarter
    t.family("arc concave 96 left", xw, yb - 7, flip=True)    # upper left quarter
    t.fill(cx + 6, cx + 8, yb - 12, yb)                      # the loop's back
    t.fill(xw, cx + 8, yb - 13, yb - 12)                     # its roof
    g.c, g.s = cx + 8, tunnel
    t.features += [("loop centre (radius 96 px)", cx, yb - 6), ("loop bridge row, wall face column", xw, yb),
                   ("tunnel floor", xw, tunnel)]

    # after the loop: open ground at the tunnel's level
    g.flat(16)
    # wall, plateau under a low ceiling, ledge
    g.flat(4)
    wall = g.c
    t.features += [("wall to push (48 px)", wall, tunnel), ("low ceiling over the plateau", wall + 6, tunnel - 7),
                   ("ledge", wall + 20, tunnel - 3)]
    g.to(tunnel - 3).flat(20)
    t.fill(wall + 6, wall + 16, tunnel - 3 - 6, tunnel - 3 - 4)   # ceiling 64 px over the plateau
    g.to(tunnel).flat(10)          # the ledge: a 48 px drop

    # TopSolid platforms in a staircase, then back down
    base = g.s
    t.features.append(("TopSolid platforms from", g.c + 2, base - 3))
    for i, (dc, dr) in enumerate([(2, 3), (8, 6), (14, 9), (20, 12)]):
        t.fill(g.c + dc, g.c + dc + 5, base - dr, base - dr + 1, kind=TOP_SOLID)
    g.flat(30)

    # pit: down past the bottom of the room
    g.flat(4)
    t.features.append(("pit (6 columns)", g.c, base))
    g.gap(6).flat(10)

    # the gap crossed on sinking platforms (64 x 20 px each)
    g.flat(2)
    sink = g.c
    t.features.append(("sinking platform gap (36 columns)", sink, base))
    g.gap(36).flat(8)
    for i in range(3):
        t.marks.append(("im_exhausted_as_it_is", (sink + 6 + 12 * i) * 16, (base - 1) * 16))

    # wall blocks (16 x 64 px each), on flat ground
    blocks = g.c
    t.features.append(("wall block ground (50 columns)", blocks, base))
    g.flat(50)
    for i in range(19):
        t.marks.append(("yeah_speaking_of_how_far_is_it", (blocks + 2 + 2 * i) * 16 + 8, base * 16 - 32))

    # boss arena: flat floor, the trigger over its middle, walled at the end of the room
    arena = g.c
    t.features.append(("boss arena floor to the end wall", arena, base))
    g.flat(COLUMNS - g.c)
    t.fill(COLUMNS - 2, COLUMNS, base - 20, base)
    middle = (arena + COLUMNS - 2) // 2
    t.marks.append(("_123456789_123456789__", middle * 16, base * 16 - 112))
    t.marks.append(("i_dont_want_to_talk", middle * 16 + 96, base * 16 - 24))
    return t


def gid_of(cell, firstgid):
    index, mirror, flip = cell
    if index == 0:
        return 0
    return (firstgid + index) | (MIRROR if mirror else 0) | (FLIP if flip else 0)


def picture_of(t):
    """The terrain picture layer: the collision tiles drawn as ground; full tiles with ground
    above them are plain earth."""
    out = []
    for r in range(ROWS):
        row = []
        for c in range(COLUMNS):
            index, mirror, flip = t.cells[r][c]
            if index == FULL and r > 0 and t.cells[r - 1][c][0] != 0:
                index = ROCK
            row.append((index, mirror, flip))
        out.append(row)
    return out


def tile_layer(layer_id, name, cells, firstgid, depth, visible):
    data = [gid_of(cell, firstgid) for row in cells for cell in row]
    return {"id": layer_id, "name": name, "type": "tilelayer", "x": 0, "y": 0, "width": COLUMNS,
            "height": ROWS, "opacity": 1, "visible": visible, "data": data,
            "properties": [{"name": "depth", "type": "int", "value": depth}]}


def point(obj_id, kind, x, y, code=None):
    o = {"id": obj_id, "name": "", "type": kind, "x": x, "y": y, "width": 0, "height": 0,
         "rotation": 0, "visible": True, "point": True}
    if code is not None:
        o["properties"] = [{"name": "creationCode", "type": "int", "value": code}]
    return o


def tileset(name, image):
    count = 1 + 3 * SHAPES
    return {"type": "tileset", "version": "1.10", "tiledversion": "1.10.2", "name": name,
            "tilewidth": 16, "tileheight": 16, "columns": 16, "tilecount": count, "margin": 0,
            "spacing": 0, "image": image, "imagewidth": 256, "imageheight": 16 * ((count + 15) // 16)}


def write_map(t, rooms):
    # The controllers come first, in this order; the level content is for the level issue.
    player = next(m for m in t.marks if m[0] == "Player")
    objects = [point(1, "Framework", 0, 0), point(2, "Stage", 0, 0), point(3, "Interface", 0, 0),
               point(4, "Player", player[1], player[2])]
    collision_first, terrain_first = 1, 1 + 1 + 3 * SHAPES
    layers = [
        {"id": 1, "name": "Instances", "type": "objectgroup", "draworder": "index", "opacity": 1,
         "visible": True, "x": 0, "y": 0, "objects": objects,
         "properties": [{"name": "depth", "type": "int", "value": 0}]},
        tile_layer(2, "CollisionLayerA", t.cells, collision_first, 100, False),
        tile_layer(3, "CollisionLayerB", t.cells, collision_first, 100, False),
        tile_layer(4, "Terrain", picture_of(t), terrain_first, 50, True),
    ]
    room = {"type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
            "renderorder": "right-down", "width": COLUMNS, "height": ROWS, "tilewidth": 16,
            "tileheight": 16, "infinite": False, "backgroundcolor": "#3060a0",
            "nextlayerid": 5, "nextobjectid": len(objects) + 1,
            "properties": [{"name": "levelContent", "type": "string",
                            "value": "; ".join(f"{n} at {x},{y}" for n, x, y in t.marks if n != "Player")}],
            "layers": layers,
            "tilesets": [{"firstgid": collision_first, "source": "orvak_collision.tsj"},
                         {"firstgid": terrain_first, "source": "orvak_terrain.tsj"}]}
    # One tile row a line keeps the file readable and diffable.
    (rooms / "stage.tmj").write_text(compact(room) + "\n")
    (rooms / "orvak_collision.tsj").write_text(json.dumps(
        tileset("orvak_collision", "../tilesets/orvak_collision.png"), indent=1) + "\n")
    (rooms / "orvak_terrain.tsj").write_text(json.dumps(
        tileset("orvak_terrain", "../tilesets/orvak_terrain.png"), indent=1) + "\n")


def compact(room):
    """JSON with every tile layer's data written one tile row a line."""
    placeholder = {}
    for layer in room["layers"]:
        if layer["type"] == "tilelayer":
            key = f"@@{layer['name']}@@"
            placeholder[key] = layer["data"]
            layer["data"] = key
    text = json.dumps(room, indent=1)
    for key, data in placeholder.items():
        rows = [",".join(str(v) for v in data[r * COLUMNS:(r + 1) * COLUMNS]) for r in range(ROWS)]
        text = text.replace(f'"{key}"', "[\n" + ",\n".join(rows) + "]")
    return text


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    catalog = json.loads((build_dir / "orvak_catalog.json").read_text())
    rooms = Path(__file__).resolve().parent.parent / "data" / "rooms"
    t = build(catalog)
    write_map(t, rooms)
    for what, c, r in t.features:
        print(f"{what:40} column {c:4} row {r:4}  ({c * 16}, {r * 16})")
    for name, x, y in t.marks:
        print(f"{name:40} at {x}, {y}")


if __name__ == "__main__":
    main()
