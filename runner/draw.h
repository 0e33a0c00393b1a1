// The software renderer: sprites, tiles and clears into the current draw target.
//
// Positions are room coordinates inside the draw event (the view's offset applies) and target
// coordinates elsewhere. Sampling is nearest-neighbour. A source pixel whose alpha is not above
// the alpha-test reference (when the test is on) is not drawn; otherwise it is blended by its
// alpha times the drawing alpha, or copied when blending is off.
#pragma once

#include "runner/instance.h"
#include "runner/sprite.h"
#include "runner/surface.h"

namespace qm {

struct TilesetAsset;

struct BoundingBox {
    double left, top, right, bottom;  // inclusive, room coordinates
};
// An instance's bounding box from its sprite's (or mask's) box, origin, position and scale.
BoundingBox bounding_box(const Instance& inst, const Sprite& sprite);

void draw_clear(int colour);
void draw_clear_alpha(int colour, double alpha);
void draw_sprite(int sprite, double subimg, double x, double y);
void draw_sprite_ext(int sprite, double subimg, double x, double y, double xscale, double yscale,
                     double rot, int colour, double alpha);
void draw_sprite_part(int sprite, double subimg, int left, int top, int width, int height, double x, double y);
void draw_sprite_part_ext(int sprite, double subimg, int left, int top, int width, int height, double x,
                          double y, double xscale, double yscale, int colour, double alpha);
void draw_self(const Instance& inst);
void gpu_set_blendenable(bool on);

// Runner internals.
void draw_tile(const TilesetAsset& ts, int index, bool mirror, bool flip, int x, int y);
void blit(const Surface& src, Surface& dst, int x, int y);

// Draws part of a surface with scale, rotation (degrees, counter-clockwise) about the origin
// (ox, oy) of the part, colour blend and alpha, into dst at (x, y).
void draw_image(const Surface& src, int left, int top, int width, int height, double ox, double oy,
                Surface& dst, double x, double y, double xscale, double yscale, double rot, int colour,
                double alpha);

}  // namespace qm
