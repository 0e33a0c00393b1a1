#!/usr/bin/env python3
"""Lays out the stage room's terrain and writes data/rooms/stage.tmj with its two tile sets.

    python3 tools/stage_layout.py BUILD_DIR [ROOMS_DIR]

BUILD_DIR holds orvak_catalog.json (made by the collision_tiles tool): the shape families of the
collision set with the shape of every tile they cover, and how the terrain tiles are laid. Run it
again after changing the layout below or the terrain's pictures; the .tmj it writes is the room's
source and is committed (Tiled opens it as it is). ROOMS_DIR, data/rooms if not given, is where
the map and its tile sets are written.

The stage reads from left to right; positions are in tiles (16 px) unless they say px.
  start      flat ground, the player's start, 64 tiles of floor and open sky
  hills      hills and valleys of 1:2, 1:1, 1:4 and 1:8 slopes, a gentle rise to the descent
  loop       a full loop of radius 96 px on layer A alone: the player enters over a TopSolid
             bridge, goes round, comes down the far side and a curve of 128 px into a tunnel
             below the bridge and leaves it running right (a sideways or upward sensor of the
             grounded player passes through TopSolid, so the bridge stops nothing)
  wall       a 3-tile wall to push against; its top is a plateau under a low ceiling (jumps
             bump it) that ends in a ledge to balance on
  moor       1:16, 1:3 and the steep 4:1, 3:1 and 2:1 slopes taken downhill
  fork       TopSolid steps up to a high road over the low road, which dips to the pit and its
             sinking platforms; the roads meet again on a road of wall blocks
  heights    a top road over a middle road that crosses a gap on four sinking platforms
  downs      rolling ground down to a second loop, then a ridge, the marsh's bog holes, a
             quarter pipe and a climb
  highlands  the scarp, the tableland, the gorge, the terraces, the tors, the long valley, the
             fells, the stepping stones and the mesa (see highlands())
  arena      the boss arena: flat floor well over one screen wide, walled at the room's end
"""
import base64
import json
import struct
import sys
import zlib
from pathlib import Path

SHAPES = 255
FULL = 1
ROCK = 7  # also full, the rock beyond the map
TOP_SOLID = SHAPES
SIDE_BOTTOM_SOLID = 2 * SHAPES

CONTROLLER_DEPTH = -10000  # in front of every layer the stage draws
ROWS = 366            # 5856 px: the stage's bottom boundary
COLUMNS = 2400        # room enough to lay out in; the map is cut to the layout's width
GROUND = 350          # the start's surface row (y 5600)

MIRROR, FLIP = 0x80000000, 0x40000000
FOOT = "arc concave 32 left"   # the curve at the foot of a steep drop


class Terrain:
    def __init__(self, catalog):
        self.families = catalog["families"]
        self.art = catalog["terrain"]  # how the terrain picture is laid (see picture_of)
        self.finish = {}  # (row, column): the pictures a full cell near a family's surface may take
        self.cells = [[(0, False, False)] * COLUMNS for _ in range(ROWS)]
        self.marks = []     # the placed objects: (name, x px, y px[, creation code])
        self.features = []  # what the layout holds where, for the record: (what, column, row)
        self.bogs = set()   # the columns whose deadly gaps hold water, not a chasm
        self.columns = COLUMNS  # the map's width, set when the layout is done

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
        for i, j, k, sides, upright, flipped in self.art.get("finish", {}).get(name, []):
            if k == kind // SHAPES:
                rr = bottom - rows + 1 + (rows - 1 - i if flip else i)
                cc = c + (cols - 1 - j if mirror else j)
                if flip:
                    sides = sides & ~3 | (sides & 1) << 1 | (sides & 2) >> 1
                if mirror:
                    sides = sides & ~12 | (sides & 4) << 1 | (sides & 8) >> 1
                beside = i < rows and not 0 <= j < cols
                self.finish.setdefault((rr, cc), []).append((beside, k, sides, flipped if flip else upright, mirror))
        return cols


class Ground:
    """Walks the ground's surface from left to right: solid from the surface row down to the
    room's bottom, or to `bottom` for a slab with room under it."""

    def __init__(self, terrain, column, surface, bottom=ROWS):
        self.t, self.c, self.s, self.bottom = terrain, column, surface, bottom

    def _fill(self, c0, c1, r0):
        self.t.fill(c0, c1, r0, self.bottom)

    def flat(self, n):
        self._fill(self.c, self.c + n, self.s)
        self.c += n
        return self

    def up(self, run, times=1):
        """Rises one tile every `run` tiles, `times` times (run 1 is 1:1, 2 is 1:2 ...)."""
        for _ in range(times):
            self._fill(self.c, self.c + run, self.s)
            self.s -= 1
            self.c += self.t.family(f"slope {16 * run} 16 right", self.c, self.s)
        return self

    def down(self, run, times=1):
        for _ in range(times):
            self._fill(self.c, self.c + run, self.s + 1)
            self.t.family(f"slope {16 * run} 16 left", self.c, self.s)
            self.s += 1
            self.c += run
        return self

    def steep_up(self, rise):
        """Rises `rise` tiles in one column (2 is 2:1, 3 is 3:1, 4 is 4:1)."""
        self._fill(self.c, self.c + 1, self.s)
        self.t.family(f"slope 16 {16 * rise} right", self.c, self.s - 1)
        self.s -= rise
        self.c += 1
        return self

    def steep_down(self, rise):
        """Falls `rise` tiles in one column (2 is 2:1, 3 is 3:1, 4 is 4:1)."""
        self.t.family(f"slope 16 {16 * rise} left", self.c, self.s + rise - 1)
        self._fill(self.c, self.c + 1, self.s + rise)
        self.s += rise
        self.c += 1
        return self

    def fall(self, family, n):
        """Falls n tiles over n columns along a curve family (a rounded ledge), its high end first."""
        self.t.family(family, self.c, self.s + n - 1)
        self._fill(self.c, self.c + n, self.s + n)
        self.s += n
        self.c += n
        return self

    def rise(self, family, n):
        """Rises n tiles over n columns along a curve family (an arc), its low end first."""
        self._fill(self.c, self.c + n, self.s)
        self.t.family(family, self.c, self.s - 1)
        self.s -= n
        self.c += n
        return self

    def gap(self, n):
        self.c += n
        return self

    def to(self, surface):
        self.s = surface
        return self


def loop(t, g, backed=False):
    """A loop of radius 96 px where the ground `g` ends: the player runs in over a TopSolid bridge,
    goes round, drops from its far side down the clear shaft left of the bridge onto the curve into
    a tunnel below it, and leaves running right. Leaves `g` on the tunnel floor past the loop and
    gives the tunnel floor's row."""
    yb = g.s                       # the loop's floor row (the bridge row)
    xw = g.c                       # the wall face column: the ground ends here
    # the ground below the bridge row ends at the wall face; the way out curves down from it on a
    # radius of 128 px, so a player falling off the wall at the doorway lands where the curve is
    # steeper than 60 degrees, a slide and not a landing, however fast the round was
    tunnel = yb + 8                # the tunnel floor, 128 px below the bridge
    t.clear(xw, xw + 40, yb, tunnel)                          # the shaft and the tunnel
    t.family("arc concave 128 left", xw, tunnel - 1)         # down the wall into the tunnel
    t.fill(xw, xw + 60, tunnel)                              # the tunnel floor, and on
    cx = xw + 6                    # the loop's centre column boundary
    t.fill(xw + 3, cx, yb, yb + 1, kind=TOP_SOLID)           # the bridge, clear of the way down
    # under the lower right quarter the bridge is rock: the quarter's low end is a sliver a few
    # pixels thin, which a jump up from the tunnel through TopSolid would pass its head through
    # and then stand in
    t.fill(cx, cx + 8, yb, yb + 1)
    t.family("arc concave 96 right", cx, yb - 1)             # lower right quarter
    t.family("arc concave 96 right", cx, yb - 7, flip=True)   # upper right quarter
    t.family("arc concave 96 left", xw, yb - 7, flip=True)    # upper left quarter
    # A jump in the upper left quarter, from 10 to 70 degrees past the top, leaves downward at 7.4
    # to 8.9 px a frame: it would reach the long fall's 10.5 before the bridge, but not before a
    # TopSolid shelf 16 px under the centre, over the left half of the floor where it comes down.
    # A runner's sensors pass through it; the shelf starts clear of the way down the left side.
    t.fill(xw + 2, cx, yb - 5, yb - 4, kind=TOP_SOLID)
    t.fill(cx + 6, cx + 8, yb - 12, yb)                      # the loop's back
    t.fill(xw, cx + 8, yb - 13, yb - 12)                     # its roof
    # backed: rock behind the upper left quarter down to 48 px over the bridge row, so its tip
    # is no thin spike to catch on and the way out falls only from there (a fast round drops
    # 10 px a frame already), over the doorway the player runs in by
    if backed:
        t.fill(xw - 1, xw, yb - 13, yb - 3)
    # TopSolid shelves off the roof's far end, so that no jump from the roof or from a shelf drops
    # more than 160 px from its top (a fall from a jump's top kills past 257 px): an upper one
    # 144 px under the roof, long enough to catch a jump off the roof's end, and a lower one 48 px
    # under it and 144 px over the tunnel floor that reaches on past the upper one's end as far as
    # a jump off that end goes
    t.fill(cx + 8, xw + 44, yb - 4, yb - 3, kind=TOP_SOLID)
    t.fill(cx + 8, xw + 70, yb - 1, yb, kind=TOP_SOLID)
    g.c, g.s = cx + 8, tunnel
    t.features += [("loop centre (radius 96 px)", cx, yb - 6), ("loop bridge row, wall face column", xw, yb),
                   ("tunnel floor", xw, tunnel)]
    return tunnel


def crossing(t, g, spans, sinking=()):
    """A gap down to the room's bottom, crossed on TopSolid platforms at the ground's height:
    `spans` are (air, platform) widths in tiles, the last air before the far side; `sinking`
    the indexes of the platforms that are sinking platforms instead (64 px, their middle there)."""
    c = g.c
    for i, (air, width) in enumerate(spans):
        c += air
        if width:
            if i in sinking:
                t.marks.append(("im_exhausted_as_it_is", (c + width / 2) * 16, g.s * 16 + 10))
            else:
                t.fill(c, c + width, g.s, g.s + 1, kind=TOP_SOLID)
        c += width
    g.gap(c - g.c)
    return g


def rounded_drop(g, n):
    """A rounded ledge n tiles high: a convex curve over the edge turns down into a concave one
    onto the ground below, so a runner who keeps to the face is never caught in a corner at its
    foot, and nothing past the edge lies deeper than the ground it comes down to: a jump off it
    falls n tiles and no more (a dip below that would take a jump's landing past the long fall).
    The concave curve is 32 px under a ledge of 64 px or less, 64 px under a higher one, down
    whose face a runner comes too fast to follow the tighter curve."""
    lower = 2 if n <= 4 else 4
    g.fall(f"arc convex {16 * (n - lower)} left", n - lower)
    return g.fall(f"arc concave {16 * lower} left", lower)


def highlands(t, g):
    """The long way over the high ground to the arena: each stretch asks something else of the
    player; its drops of 128 px come down onto curves and treads that a runner, or a player who
    hops off the edge, lands on alive."""
    # the scarp: steep faces of 2:1 to 4:1 up onto treads, taken at a run or jumped from a stand
    t.features.append(("the scarp: steep 2:1, 3:1 and 4:1 faces up", g.c, g.s))
    g.flat(6)
    for rise, tread in ((2, 10), (3, 10), (2, 8), (4, 12), (3, 10), (2, 14)):
        g.steep_up(rise).flat(tread)

    # the tableland: long rolls at 1:16 under open sky, then a low roof to run under
    t.features.append(("the tableland: 1:16 rolls, a low roof over the flat", g.c, g.s))
    g.flat(8).down(16, 2).flat(6).up(16, 1).flat(4).down(16, 1).flat(6).up(16, 2).flat(6)
    roof = g.c
    g.flat(40)
    t.fill(roof + 8, roof + 32, g.s - 6, g.s - 4)      # 64 px over the floor: a jump bumps it
    t.features.append(("the tableland's low roof (64 px of headroom)", roof + 8, g.s - 6))

    # the gorge: down to the room's bottom, crossed on planks and a sinking platform
    t.features.append(("the gorge: planks and a sinking platform over a gap to the room's bottom", g.c, g.s))
    crossing(t, g, ((8, 4), (6, 4), (6, 4), (6, 0)), sinking=(1,))
    g.flat(18)

    # the terraces: rounded ledges down, 64, 96 and 128 px, each onto a tread long enough to
    # land a jump off the one above
    t.features.append(("the terraces: rounded ledges of 64, 96 and 128 px down", g.c, g.s))
    rounded_drop(g, 4).flat(22)
    rounded_drop(g, 6).flat(26)
    rounded_drop(g, 8).flat(28)

    # the tors: knolls of 64, 48 and 32 px on 1:4 sides, the first with a rounded far side. The
    # terraces send a runner in at 10 px a frame. A jump up a steeper side at that speed flies so
    # high that its fall kills: up 1:1 it leaves at 11.7 px a frame, as fast as it would land back
    # at the same height, up 1:2 at 10.3; an upright foot would stop the runner dead. Up 1:4 it
    # leaves at 8.7 px a frame and climbs 175 px, and from the highest knoll's top to the level
    # is 64 px more: the fall stays short of the 252 px that kill; the lowest knoll comes last, as
    # a jump off it comes down in the long valley, which is lower. A slow player climbs 1:4 from a
    # stand, so no bowl between them holds it
    t.features.append(("the tors: knolls of 64, 48 and 32 px on 1:4 sides", g.c, g.s))
    g.up(4, 4).flat(6)
    rounded_drop(g, 4).flat(10)
    g.up(4, 3).flat(4).down(4, 3).flat(10)
    g.up(4, 2).flat(4).down(4, 2).flat(12)

    # the long valley: down and up at 1:16, the fastest running on the stage
    t.features.append(("the long valley: 1:16 down and up", g.c, g.s))
    g.down(16, 3).flat(10).up(16, 3).flat(8)

    # the fells: rolling ground of 1:8, 1:4 and 1:2 broken by three clefts down to the room's
    # bottom, each 144 px or more of air: too wide to run over, a jump at a run clears it
    t.features.append(("the fells: 1:8, 1:4 and 1:2 rolls and three clefts", g.c, g.s))
    g.flat(6).up(4, 2).flat(8).down(4, 2).flat(12)
    g.gap(9).flat(22)              # a jump at a run comes down on the level, not on the 1:2 rise
    g.up(2, 3).flat(10).down(2, 3).flat(8)
    g.gap(10).flat(12)
    g.down(8, 2).flat(12).up(8, 2).flat(10)
    g.gap(11).flat(14)
    g.up(4, 1).flat(20).down(4, 1).flat(16)

    # the stepping stones: planks over the gap again, farther apart, then ground enough that a
    # player rolling back out of the mesa's quarter pipe comes to a stop before the last gap. A
    # full jump at top speed carries about 360 px, the plank's pitch, so one taken anywhere on a
    # plank lands on the next; the shortest hop (some 230 px) from a plank's far half does too,
    # and so does a jump from a stand at its end (Right held, about 160 px) over 128 px of air
    t.features.append(("the stepping stones: planks over a gap to the room's bottom", g.c, g.s))
    crossing(t, g, ((8, 15), (8, 15), (8, 0)))
    g.flat(24)

    # the mesa: up 1:2 and then a quarter pipe of 128 px that stands upright at the mesa's edge: a
    # runner flies up out of it and on over the top, a slow one rolls back and tries again
    t.features.append(("the mesa: 1:2 and a quarter pipe of 128 px up its side", g.c, g.s))
    g.flat(4).up(2, 4).flat(6).rise("arc concave 128 right", 8).flat(40)
    t.features.append(("the mesa's far side: a rounded shoulder of 128 px", g.c, g.s))
    rounded_drop(g, 8).flat(24).down(2, 4).flat(12)

    # the last run: a 1:16 rise and a 1:2 climb up to the arena's floor
    t.features.append(("the last run: 1:16 and 1:2 up to the arena", g.c, g.s))
    g.up(16, 2).flat(6).up(2, 2).flat(8)


def build(catalog):
    t = Terrain(catalog)
    g = Ground(t, 0, GROUND)

    # start: a rock wall at the far left, then flat floor
    t.fill(0, 2, GROUND - 20, GROUND)
    g.flat(64)
    t.marks.append(("Player", 160, GROUND * 16))

    # hills and valleys
    g.up(2, 2).flat(6).down(1, 2).flat(4)
    g.up(4, 2).flat(4).down(4, 1).flat(2).up(4, 1).flat(2)
    # the last rise is gentle and well back from the edge: a jump from it lands on the flat
    g.up(8, 2).flat(22)

    # descent into the loop: 6 tiles down at 1:1
    g.down(1, 6).flat(4)
    tunnel = loop(t, g, backed=True)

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

    base = tunnel                  # the lower route's floor from here to the fork's end
    # the moor: the gentlest slope, 1:3, and the steep 4:1, 3:1 and 2:1 taken downhill
    g.flat(4)
    t.features.append(("moor: 1:16, 1:3 and the steep 4:1, 3:1, 2:1 slopes", g.c, base))
    g.up(16, 1).flat(2).down(3, 1).flat(2)
    # each steep drop ends in a dip: a concave 32 px curve down from its foot, a 1:1 back up; from
    # the dip's floor the ground turns to the drop's face gradually, so a player going back up
    # it is never caught in the corner at its foot. The way up to the 4:1 drop is a 1:4: a jump
    # on the frame a runner tops a rise keeps the rise's upward speed under the jump's, and off
    # a 1:1 at 5.5 px a frame it would climb 248 px and come down in the dips beyond, 96 px under
    # its crest, too fast to live; off a 1:4 it climbs 140 px
    g.up(4, 4).flat(4).steep_down(4).fall(FOOT, 2).up(1, 2)
    g.up(2, 3).flat(3).steep_down(3).fall(FOOT, 2).up(1, 2)
    g.up(1, 2).flat(2).steep_down(2).fall(FOOT, 2).up(1, 2).flat(2)

    # the fork: TopSolid steps up to the high road, the low road runs on under it
    high = base - 12               # the high road's surface, 192 px over the low road
    slab = 4                       # the high road's thickness; the low road's headroom is 128 px
    fork = g.c
    t.features.append(("fork: TopSolid steps up to the high road", fork, base - 4))
    for dc, dr, width in [(2, 4, 5), (8, 8, 5), (14, 12, 6)]:   # the last one reaches the slab
        t.fill(fork + dc, fork + dc + width, base - dr, base - dr + 1, kind=TOP_SOLID)
    g.flat(20)
    # the low road: under the high road's slab, a dip, then the pit with the sinking platforms
    low = Ground(t, g.c, base)
    high_start = g.c
    low.flat(6).down(4, 1).flat(8).up(4, 1).flat(8)
    pit = low.c
    t.features.append(("pit under the high road (26 columns)", pit, base))
    low.gap(26).flat(6)
    # 64 px platforms with 64 px, 160 px and 64 px of air between them: even at the loop's 10 px a
    # frame the middle gap drops the player deeper than a platform catches, so it takes a jump
    for dx in (96, 320):
        t.marks.append(("im_exhausted_as_it_is", pit * 16 + dx, base * 16 + 10))
    low_end = low.c
    # the high road: a slab over the low road, with a hump and a wall of blocks to get past
    hi = Ground(t, high_start, high, bottom=high + slab)
    hi.flat(8).up(2, 1).flat(4).down(2, 1).flat(6)
    t.features.append(("high road wall: solid blocks over a dark one that lets you through", hi.c, high))
    gate = hi.c
    hi.flat(24)
    # a three-block wall: two Normal blocks over a Dark one that is not solid
    t.marks += [("yeah_speaking_of_how_far_is_it", gate * 16 + 8, high * 16 - 32, 14),
                ("yeah_speaking_of_how_far_is_it", gate * 16 + 8, high * 16 - 96, 5),
                ("yeah_speaking_of_how_far_is_it", gate * 16 + 8, high * 16 - 160, 6)]
    # low blocks to hop one at a time, two Bright ones and an edge, 96 px apart with room to
    # stand between them: a block has no top to stand on, and a player come down on solid blocks
    # side by side is pushed out of one into the next and on through them all in one frame
    t.marks += [("yeah_speaking_of_how_far_is_it", (gate + 8) * 16 + 8, high * 16 - 32, 2),
                ("yeah_speaking_of_how_far_is_it", (gate + 14) * 16 + 8, high * 16 - 32, 3),
                ("yeah_speaking_of_how_far_is_it", (gate + 20) * 16 + 8, high * 16 - 32, 1)]
    # a crag and a spire: the steep slopes taken uphill, 2:1 up and down, 3:1 up, 4:1 down
    t.features.append(("high road crag and spire: 2:1, 3:1 and 4:1 up and down", hi.c + 2, high))
    hi.flat(2).steep_up(2).flat(1).steep_down(2).flat(2).steep_up(3).steep_up(1).flat(1).steep_down(4)
    hi.flat(max(0, low_end - hi.c))
    t.features.append(("the high road ends in a ledge over the low road's climb", hi.c, high))
    # the low road climbs to the high road's height, the high road's ledge dropping onto it
    low.up(8, 1).up(4, 1).up(3, 2).up(2, 2).up(1, 4).flat(4).up(1, 2)
    g.c, g.s = low.c, low.s

    # wall blocks on the road: a jumpable edge, two walls too tall to jump with a way through
    # their dark feet, edges and Normal blocks that are only pictures, the first of these the foot
    # of a third such wall, and a last edge to jump (a block has no top: nothing here asks the
    # player to stand on one). No solid block stands beside another: pushed out of one, the player
    # would be pushed into the next. Solid blocks in a row would have to stand a run's jump apart,
    # some 450 px, to be jumped one at a time; closer, one jump must clear them all, and two of
    # them 96 px apart leave a runner a single frame to do it
    g.flat(6)
    blocks = g.c
    t.features.append(("wall blocks on the road", blocks, g.s))
    road = g.s * 16

    def block(col, level, code=None):
        t.marks.append(("yeah_speaking_of_how_far_is_it", col * 16 + 8, road - 32 - 64 * level, code))
    # the edge stands far enough along the road for a running jump from it, and the first tall
    # wall far enough past the edge that such a jump has come down under its solid blocks by then
    block(blocks + 6, 0)                                   # an edge to jump, no override
    block(blocks + 20, 0, 13); block(blocks + 20, 1, 7); block(blocks + 20, 2, 8)
    block(blocks + 26, 0, 4); block(blocks + 26, 1, 15); block(blocks + 26, 2, 16)
    block(blocks + 32, 0, 0); block(blocks + 33, 0, 9)    # edges that are only a picture
    block(blocks + 40, 0, 10); block(blocks + 41, 0, 11); block(blocks + 42, 0, 12)  # Normal ghosts
    block(blocks + 40, 1, 17); block(blocks + 40, 2, 18)  # a solid wall over the first
    block(blocks + 54, 0)                                  # and a last edge
    g.flat(56)

    # the heights: a top road on a slab over the middle road, split by TopSolid steps; the middle
    # road crosses a deadly gap on four sinking platforms under the top road's ceiling, the top
    # road runs over humps with rounded far edges and has a gap of its own, with a platform in
    # it, that drops a careless runner onto the middle road; its end drops onto it again
    middle = g.s
    top_road = middle - 12
    split = g.c
    t.features.append(("the heights: TopSolid steps up to the top road", split, middle - 4))
    for dc, dr, width in [(2, 4, 5), (8, 8, 5), (14, 12, 6)]:
        t.fill(split + dc, split + dc + width, middle - dr, middle - dr + 1, kind=TOP_SOLID)
    g.flat(20)
    top_start = g.c
    mid = Ground(t, g.c, middle)
    mid.flat(10)
    gap = mid.c
    t.features.append(("middle road: a gap to the room's bottom on four sinking platforms", gap, middle))
    mid.gap(24).flat(12)
    for dx in (64, 160, 256, 352):     # 64 px platforms, 32 px of air before each; the last meets the far side
        t.marks.append(("im_exhausted_as_it_is", gap * 16 + dx, middle * 16 + 10))
    mid.flat(10)
    top = Ground(t, top_start, top_road, bottom=top_road + 3)
    top.flat(6).up(2, 2).flat(4).fall("arc convex 32 left", 2).flat(4)
    top.up(1, 2).flat(3).fall("arc convex 32 left", 2)
    top.flat(max(0, gap + 26 - top.c))
    drop = top.c                       # past the middle road's gap: a fall here is safe
    t.features.append(("top road: a gap down to the middle road, with a sinking platform in it", drop, top_road))
    top.gap(10).flat(max(0, mid.c - top.c - 4))
    t.marks.append(("im_exhausted_as_it_is", (drop + 5) * 16, top_road * 16 + 10))
    t.features.append(("the top road ends in a ledge over the middle road", top.c, top_road))
    g.c, g.s = mid.c, mid.s
    g.flat(6)

    # the downs: rolling ground of 1:4 and 1:8, then down into a second loop
    t.features.append(("the downs: rolling 1:4 and 1:8 ground down to the second loop", g.c, g.s))
    g.up(4, 1).flat(3).down(4, 1).flat(2).up(8, 1).flat(4).down(8, 1).flat(4)
    g.up(4, 2).flat(6).down(2, 2).flat(2)
    g.flat(10).down(1, 4).flat(4)
    loop(t, g, backed=True)
    g.flat(48)                     # past the tunnel floor the loop lays

    # the ridge: a long rise at 1:16 over humps, then down at 1:4
    t.features.append(("the ridge: 1:16 up over humps, 1:4 down", g.c, g.s))
    # the humps fall away at 1:1: a rounded edge ends in a wall, and a runner coming off it as fast
    # as the ridge lets him is caught in the corner at its foot. They rise at 1:4: a jump on the
    # frame a runner tops one keeps the rise's upward speed, and at the 10.5 px a frame the loop
    # gives, off a 1:2 that would take it 289 px up and kill it on the way down
    g.up(16, 1).flat(2).up(4, 1).flat(3).down(1, 2).up(16, 1).flat(2)
    g.up(4, 1).flat(3).down(1, 2).up(16, 2).flat(2)
    g.down(4, 4).flat(20)          # level ground to jump the first hole from at speed
    # the marsh: bog holes down to the room's bottom between tussocks that step up a tile each;
    # 144 px and more of air is too wide to run over even at the 11 px a frame the ridge's descent
    # gives (10 frames drop 12 px), and a tussock is long enough to land a jump taken at that
    # speed; a wall block stands on the third tussock
    t.features.append(("the marsh: four bog holes between rising tussocks", g.c, g.s))
    for i, width in enumerate((9, 10, 11, 10)):
        t.bogs.update(range(g.c, g.c + width))
        g.gap(width)
        g.to(g.s - 1)
        if i == 2:
            # the block has no top: it is hopped. A jump over the hole comes down up to 184 px
            # on, and one over the block clears it from 72 px before it and comes down up to 288
            # px past it: room to land, to hop it from a run or a stand, and to run and jump on
            g.flat(19)
            t.marks.append(("yeah_speaking_of_how_far_is_it", g.c * 16 + 8, g.s * 16 - 32))
            g.flat(23)
        else:
            g.flat(24)

    # the quarter pipe: down a 1:1 slope into a hollow whose far side curves up to a wall
    t.features.append(("quarter pipe (64 px)", g.c + 4 + 6, g.s + 4))
    g.down(1, 4).flat(6).rise("arc concave 64 right", 4).flat(30)

    # the climb to the highlands: slopes from the gentlest to 1:1, 256 px in all
    t.features.append(("climb: 1:8, 1:4, 1:2 and 1:1 slopes up to the highlands", g.c, g.s))
    g.up(8, 1).flat(2).up(4, 1).flat(2).up(2, 2).flat(2).up(1, 2).flat(4)
    g.up(1, 4).flat(3).up(2, 4).flat(3).up(1, 4).flat(3).up(1, 4).flat(6)

    highlands(t, g)

    # boss arena: flat floor over more than a screen, the trigger over its middle, walled at the end
    arena = g.c
    t.features.append(("boss arena floor to the end wall", arena, g.s))
    g.flat(48)
    t.fill(g.c, g.c + 2, g.s - 20, g.s)
    g.flat(2)
    middle = arena + 24
    t.marks.append(("_123456789_123456789__", middle * 16, g.s * 16 - 80))
    t.marks.append(("i_dont_want_to_talk", middle * 16 + 96, g.s * 16 - 20))
    t.columns = g.c
    return t


def gid_of(cell, firstgid):
    index, mirror, flip = cell
    if index == 0:
        return 0
    return (firstgid + index) | (MIRROR if mirror else 0) | (FLIP if flip else 0)


def picture_of(t):
    """The terrain picture layer: each cell painted as the ground it is. A shape drawn flipped has
    a tile of its own with its texture the right way up; a full cell that a family's surface band
    reaches, with the sides open to the air that the family's tile was painted with, carries the
    band on; any other full cell shows the sides it turns to the air."""
    def open_to_air(r, c):
        return 0 <= r < ROWS and 0 <= c < t.columns and t.cells[r][c][0] == 0

    def deck_shows(r, c):
        """A plank cell shows its deck unless more planks lie on it (ground may rest on a bridge)."""
        return r == 0 or (t.cells[r - 1][c][0] - 1) // SHAPES != TOP_SOLID // SHAPES

    out = []
    for r in range(ROWS):
        row = []
        for c in range(t.columns):
            index, mirror, flip = t.cells[r][c]
            kind, shape = (index - 1) // SHAPES, (index - 1) % SHAPES + 1
            if index == 0:
                pass
            elif shape in (FULL, ROCK):
                deck = kind == TOP_SOLID // SHAPES and deck_shows(r, c)
                sides = ((open_to_air(r - 1, c) or deck) | open_to_air(r + 1, c) << 1 |
                         open_to_air(r, c - 1) << 2 | open_to_air(r, c + 1) << 3)
                # The band of a surface above the cell before one beside it. A family's cell that
                # its painting saw closed on a side now open to the air (the ground beside a
                # ledge's foot dips away) keeps the family's band: better the band run on than
                # stop at the cell's top.
                mine = [f for f in t.finish.get((r, c), []) if f[1] == kind]
                fits = sorted(f for f in mine if f[2] == sides) or sorted(f for f in mine if f[2] & ~sides == 0)
                if fits:
                    index, mirror, flip = fits[0][3], fits[0][4], False
                else:
                    index, mirror, flip = t.art["faces"][kind][sides], False, False
            elif flip and str(index) in t.art["flipped"]:
                index, flip = t.art["flipped"][str(index)], False
            row.append((index, mirror, flip))
        out.append(row)
    lay_hollows(t, out)
    return out


def deadly_gaps(t):
    """The runs of columns whose air goes down to the room's bottom, where a player falls out of
    the room: (first column, column past the last)."""
    gaps, start = [], None
    for c in range(t.columns + 1):
        deadly = c < t.columns and t.cells[ROWS - 1][c][0] == 0
        if deadly and start is None:
            start = c
        elif not deadly and start is not None:
            gaps.append((start, c))
            start = None
    return gaps


def surface_of(t, c):
    """The top row of the ground that stands on the room's bottom in column c."""
    r = ROWS - 1
    while r > 0 and t.cells[r - 1][c][0] != 0:
        r -= 1
    return r


def lay_hollows(t, out):
    """Every deadly gap drawn dark from the lower of the ground's surfaces beside it down to the
    room's bottom, in front of the backdrop, so that it reads as a fall: a chasm, or dark water in
    the marsh, level as water lies. A crossing's plank deck shows the chasm between its braces."""
    for first, end in deadly_gaps(t):
        banks = [c for c in (first - 1, end) if 0 <= c < t.columns]
        if not banks:
            continue
        top = max(surface_of(t, bank) for bank in banks)
        for c in range(first, end):
            tiles = t.art["hollows"]["bog" if c in t.bogs else "chasm"]
            for r in range(top, ROWS):
                index = out[r][c][0]
                if index == 0:
                    out[r][c] = (tiles[min(r - top, len(tiles) - 1)], False, False)
                elif r == top and str(index) in t.art["decks"]:
                    out[r][c] = (t.art["decks"][str(index)], out[r][c][1], False)


def tile_layer(layer_id, name, cells, firstgid, depth, visible, columns):
    """A layer in Tiled's Base64 (zlib compressed) format: the game inflates a few kilobytes at
    start-up where it would parse a third of a million numbers."""
    gids = [gid_of(cell, firstgid) for row in cells for cell in row[:columns]]
    data = base64.b64encode(zlib.compress(struct.pack(f"<{len(gids)}I", *gids), 9)).decode("ascii")
    return {"id": layer_id, "name": name, "type": "tilelayer", "x": 0, "y": 0, "width": columns,
            "height": ROWS, "opacity": 1, "visible": visible, "encoding": "base64",
            "compression": "zlib", "data": data,
            "properties": [{"name": "depth", "type": "int", "value": depth}]}


def point(obj_id, kind, x, y, code=None):
    o = {"id": obj_id, "name": "", "type": kind, "x": x, "y": y, "width": 0, "height": 0,
         "rotation": 0, "visible": True, "point": True}
    if code is not None:
        o["properties"] = [{"name": "creationCode", "type": "int", "value": code}]
    return o


def tileset(name, image, count=1 + 3 * SHAPES):
    return {"type": "tileset", "version": "1.10", "tiledversion": "1.10.2", "name": name,
            "tilewidth": 16, "tileheight": 16, "columns": 16, "tilecount": count, "margin": 0,
            "spacing": 0, "image": image, "imagewidth": 256, "imageheight": 16 * ((count + 15) // 16)}


def write_map(t, rooms):
    # The controllers come first, in this order; then the level content in the stage's order.
    player = next(m for m in t.marks if m[0] == "Player")
    # The controllers stand in front of everything drawn: the Renderer, made at the Framework's
    # depth, switches the palette shader off when the draw reaches it.
    controllers = [point(1, "Framework", 0, 0), point(2, "Stage", 0, 0), point(3, "Interface", 0, 0)]
    objects = [point(4, "Player", player[1], player[2])]
    for mark in t.marks:
        if mark[0] != "Player":
            objects.append(point(len(controllers) + len(objects) + 1, mark[0], mark[1], mark[2],
                                 mark[3] if len(mark) > 3 else None))
    collision_first, terrain_first = 1, 1 + 1 + 3 * SHAPES
    width = t.columns
    layers = [
        {"id": 5, "name": "Controllers", "type": "objectgroup", "draworder": "index", "opacity": 1,
         "visible": True, "x": 0, "y": 0, "objects": controllers,
         "properties": [{"name": "depth", "type": "int", "value": CONTROLLER_DEPTH}]},
        {"id": 1, "name": "Instances", "type": "objectgroup", "draworder": "index", "opacity": 1,
         "visible": True, "x": 0, "y": 0, "objects": objects,
         "properties": [{"name": "depth", "type": "int", "value": 0}]},
        tile_layer(2, "CollisionLayerA", t.cells, collision_first, 100, False, width),
        tile_layer(3, "CollisionLayerB", t.cells, collision_first, 100, False, width),
        tile_layer(4, "Terrain", picture_of(t), terrain_first, 50, True, width),
    ]
    room = {"type": "map", "version": "1.10", "tiledversion": "1.10.2", "orientation": "orthogonal",
            "renderorder": "right-down", "width": width, "height": ROWS, "tilewidth": 16,
            "tileheight": 16, "infinite": False, "backgroundcolor": "#3060a0",
            "nextlayerid": 6, "nextobjectid": len(controllers) + len(objects) + 1,
            "layers": layers,
            "tilesets": [{"firstgid": collision_first, "source": "orvak_collision.tsj"},
                         {"firstgid": terrain_first, "source": "orvak_terrain.tsj"}]}
    (rooms / "stage.tmj").write_text(json.dumps(room, indent=1) + "\n")
    (rooms / "orvak_collision.tsj").write_text(json.dumps(
        tileset("orvak_collision", "../tilesets/orvak_collision.png"), indent=1) + "\n")
    (rooms / "orvak_terrain.tsj").write_text(json.dumps(
        tileset("orvak_terrain", "../tilesets/orvak_terrain.png", t.art["count"]), indent=1) + "\n")


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    catalog = json.loads((build_dir / "orvak_catalog.json").read_text())
    rooms = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parent.parent / "data" / "rooms"
    t = build(catalog)
    write_map(t, rooms)
    for what, c, r in t.features:
        print(f"{what:40} column {c:4} row {r:4}  ({c * 16}, {r * 16})")
    for mark in t.marks:
        code = f"  (creation code {mark[3]})" if len(mark) > 3 and mark[3] is not None else ""
        print(f"{mark[0]:40} at {mark[1]}, {mark[2]}{code}")


if __name__ == "__main__":
    main()
