// The software renderer: sprites, tiles, surfaces and clears into the current draw target.
//
// Positions are room coordinates inside the draw event (the view's offset applies) and target
// coordinates elsewhere. Sampling is nearest-neighbour at pixel centres.
// Per drawn texel, in this order: the current shader (the palette lookup, or the fade), the
// drawing colour (multiplied in) and alpha, then the alpha test (a texel whose alpha is not above
// the reference is not drawn), then blending (source alpha over the target), or, with blending
// off, the texel replaces the target's pixel. Clears take no shader, colour or test.
//
// Geometry, as the game expects of its runner: a sprite is placed by its origin; a scale
// stretches about the origin and a negative one mirrors about it (the origin's pixel edge: a
// mirrored image's origin column lands one pixel left of where it lands unmirrored); the angle
// turns counter-clockwise on screen about the origin. draw_sprite_part places the part's
// top-left corner, with no origin. An image index is truncated and wraps by the image count.
#pragma once

#include <memory>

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
// A surface at (x, y), one texel a pixel; a surface that does not exist draws nothing.
void draw_surface(int surface, double x, double y);
void gpu_set_blendenable(bool on);
bool gpu_get_blendenable();

// Runner internals.

// Draws tiles of one tile set into the current draw target: the shader, the drawing state and the
// target are read once, then a tile costs only its rows.
class TileDrawer {
public:
    explicit TileDrawer(const TilesetAsset& ts);
    ~TileDrawer();
    TileDrawer(const TileDrawer&) = delete;
    TileDrawer& operator=(const TileDrawer&) = delete;

    // Tile `index` with its top-left corner at target position (x, y).
    void draw(int index, bool mirror, bool flip, int x, int y);

private:
    struct Layer;
    std::unique_ptr<Layer> layer_;
};
void draw_tile(const TilesetAsset& ts, int index, bool mirror, bool flip, int x, int y);
void blit(const Surface& src, Surface& dst, int x, int y);
// Every pixel of the surface set to the colour.
void fill_surface(Surface& s, Pixel colour);

// Draws part of a picture with scale, rotation (degrees, counter-clockwise) about the origin
// (ox, oy) of the part, colour blend and alpha, into dst at (x, y). `cache` is the picture's
// palette cache, null for a picture that keeps none (a surface).
void draw_image(const Surface& src, const PictureCache* cache, int left, int top, int width, int height,
                double ox, double oy, Surface& dst, double x, double y, double xscale, double yscale, double rot,
                int colour, double alpha);

}  // namespace qm
