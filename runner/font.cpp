/*
 * Keeps sprite fonts in one growing list whose places are the handles; nothing is removed, so
 * handles stay good, but a font_get pointer lasts only until the next add.
 */
#include "runner/font.h"

#include <vector>

namespace qm {

namespace {
std::vector<SpriteFont>& fonts() {
    static std::vector<SpriteFont> list;
    return list;
}
}  // namespace

int font_add_sprite_ext(int sprite, const std::string& glyphs, bool proportional, int separation) {
    fonts().push_back(SpriteFont{sprite, glyphs, proportional, separation});
    return static_cast<int>(fonts().size() - 1);
}

const SpriteFont* font_get(int handle) {
    if (handle < 0 || handle >= static_cast<int>(fonts().size())) return nullptr;
    return &fonts()[static_cast<std::size_t>(handle)];
}

}  // namespace qm
