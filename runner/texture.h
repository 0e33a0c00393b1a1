// Sprites as the drawing code asks about them, and their textures.
//
// Every image of every sprite is its own texture page: its UVs are [0, 0, 1, 1] and its texel
// size is 1 / width by 1 / height. A texture handle names (sprite, image); -1 names none.
#pragma once

#include <array>

#include "runner/surface.h"

namespace qm {

inline constexpr int kNoTexture = -1;

bool sprite_exists(int sprite);
int sprite_get_number(int sprite);  // 0 for a sprite that does not exist
int sprite_get_width(int sprite);
int sprite_get_height(int sprite);
// Moves the sprite's origin for every later use of it.
void sprite_set_offset(int sprite, int xoff, int yoff);

int sprite_get_texture(int sprite, int subimg);
// [left u, top v, right u, bottom v] of the image on its page.
std::array<double, 4> sprite_get_uvs(int sprite, int subimg);
double texture_get_texel_width(int texture);
double texture_get_texel_height(int texture);
// The pixels of a texture page; null for a handle that names none.
const Surface* texture_page(int texture);

}  // namespace qm
