// Sprite fonts: a sprite whose images are the glyphs of a glyph string.
#pragma once

#include <string>

namespace qm {

struct SpriteFont {
    int sprite = -1;
    std::string glyphs;
    bool proportional = false;
    int separation = 0;
};

// Adds a font and returns its handle; every call adds a new one.
int font_add_sprite_ext(int sprite, const std::string& glyphs, bool proportional, int separation);
const SpriteFont* font_get(int handle);

}  // namespace qm
