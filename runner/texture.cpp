/*
 * Answers questions about sprites from the running game's data and packs a sprite and image number
 * into one integer texture handle. sprite_get_texture makes the handle and page_of takes it apart
 * again, so both must use the same factor.
 */
#include "runner/texture.h"

#include "runner/runner.h"

namespace qm {

namespace {

// A handle is the sprite times this plus the image.
constexpr int kImagesPerSprite = 4096;

const Sprite* sprite_of(int sprite) { return rt().data().sprite(sprite); }

// The sprite and image a handle names, or null.
const Surface* page_of(int texture) {
    // Without this, -1 would divide to sprite 0 with image -1 and pass the upper bound check
    // below.
    if (texture < 0) return nullptr;
    const Sprite* s = sprite_of(texture / kImagesPerSprite);
    const int image = texture % kImagesPerSprite;
    return s && image < s->number() ? &s->frames[static_cast<std::size_t>(image)] : nullptr;
}

}  // namespace

bool sprite_exists(int sprite) { return sprite_of(sprite) != nullptr; }
int sprite_get_number(int sprite) {
    const Sprite* s = sprite_of(sprite);
    return s ? s->number() : 0;
}
int sprite_get_width(int sprite) {
    const Sprite* s = sprite_of(sprite);
    return s ? s->width : 0;
}
int sprite_get_height(int sprite) {
    const Sprite* s = sprite_of(sprite);
    return s ? s->height : 0;
}

void sprite_set_offset(int sprite, int xoff, int yoff) {
    if (Sprite* s = rt().sprite_for_change(sprite)) {
        s->xorigin = xoff;
        s->yorigin = yoff;
    }
}

int sprite_get_texture(int sprite, int subimg) {
    const Sprite* s = sprite_of(sprite);
    // An image number of 4096 or more would run into the handles of the next sprite.
    if (!s || subimg < 0 || subimg >= s->number() || subimg >= kImagesPerSprite) return kNoTexture;
    // Image 2 of sprite 3 is 3 * 4096 + 2 = 12290.
    return sprite * kImagesPerSprite + subimg;
}

std::array<double, 4> sprite_get_uvs(int, int) { return {0.0, 0.0, 1.0, 1.0}; }

double texture_get_texel_width(int texture) {
    const Surface* p = page_of(texture);
    return p ? 1.0 / p->width : 0.0;
}
double texture_get_texel_height(int texture) {
    const Surface* p = page_of(texture);
    return p ? 1.0 / p->height : 0.0;
}

const Surface* texture_page(int texture) { return page_of(texture); }

}  // namespace qm
