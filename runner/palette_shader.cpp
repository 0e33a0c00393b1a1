/*
 * Reads the palette shader's samplers and uniforms into bindings and applies a bound palette to
 * whole pictures. palette_shader_state rebuilds both bindings and the strip values when the
 * shader's version changes, and a binding with a texture carries the id of a shared set of key
 * colours. slot_plane and palette_picture turn a picture's pixels into slots under such an id, and
 * palette_picture then puts the binding's colours in their place. A slot plane depends on the
 * picture and the key set but not on the rows, so a change of rows alone reuses it.
 */
#include "runner/palette_shader.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runner/shader.h"
#include "runner/texture.h"

namespace qm {

namespace {

constexpr Pixel kRgb = 0x00FFFFFFu;

using Keys = std::array<Pixel, kPaletteSlots>;  // opaque key colours; 0 for a slot without one

// Every distinct set of key colours seen, by id, with its colour-to-slot table.
struct KeySet {
    Keys keys;
    std::unordered_map<Pixel, std::uint8_t> slotOf;  // by red, green and blue
};

// Sets are appended and not removed or reordered here, so an id, which is an index into this list,
// stays valid once given out.
std::vector<KeySet>& key_sets() {
    static std::vector<KeySet> sets;
    return sets;
}

// Equal key colours get the same id, so palettes that differ in their other columns share slot
// planes.
int key_set_of(const Keys& keys) {
    auto& sets = key_sets();
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i].keys == keys) return static_cast<int>(i);
    KeySet set{keys, {}};
    // When two slots have the same key colour, emplace keeps the first, so the lower slot wins.
    for (int s = 0; s < kPaletteSlots; ++s)
        if (keys[static_cast<std::size_t>(s)] != 0)
            set.slotOf.emplace(keys[static_cast<std::size_t>(s)] & kRgb, static_cast<std::uint8_t>(s));
    sets.push_back(std::move(set));
    return static_cast<int>(sets.size() - 1);
}

// A texel of a page at texture coordinates, or nothing outside the page.
bool texel(const Surface& page, double u, double v, Pixel& out) {
    const double px = std::floor(u * page.width), py = std::floor(v * page.height);
    // Written as a negated test so that a NaN coordinate fails too, before the casts to int.
    if (!(px >= 0 && py >= 0 && px < page.width && py < page.height)) return false;
    out = page.at(static_cast<int>(px), static_cast<int>(py));
    return true;
}

// One palette's binding from its sampler and uniforms.
PaletteBinding bind(std::string_view sampler, std::string_view texSize, std::string_view uvs, std::string_view ind) {
    PaletteBinding b;
    const Surface* page = texture_page(shader_sampler_texture(PaletteShader, sampler));
    if (!page) return b;
    b.bound = true;
    const double tw = shader_uniform(PaletteShader, texSize, 0), th = shader_uniform(PaletteShader, texSize, 1);
    const double u0 = shader_uniform(PaletteShader, uvs, 0), v0 = shader_uniform(PaletteShader, uvs, 1);
    const double bottom = shader_uniform(PaletteShader, uvs, 2);
    Keys keys{};
    for (int s = 0; s < kPaletteSlots; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        const double v = v0 + s * th;
        Pixel key = 0;
        // A slot below the palette's bottom, off the page or with a transparent key texel keeps
        // key 0 and stays unmapped.
        if (!(v < bottom) || !texel(*page, u0, v, key) || pixel_alpha(key) == 0) continue;
        // Full alpha keeps a black key (0xFF000000) apart from 0, which means no key.
        keys[slot] = key | 0xFF000000u;
        // The row is cut toward zero: 2.9 reads column 2, and -0.5 becomes row 0, which shows the
        // key colour itself.
        const double row = std::trunc(shader_uniform(PaletteShader, ind, slot, 1.0f));
        Pixel c = 0;
        if (row >= 0 && texel(*page, u0 + row * tw, v, c)) {
            b.colour[slot] = c & kRgb;
            b.mapped[slot] = true;
        }
    }
    b.keySet = key_set_of(keys);
    return b;
}

ParallaxParams parallax() {
    const auto f = [](std::string_view name, std::size_t at = 0, float fallback = 0.0f) {
        return static_cast<double>(shader_uniform(PaletteShader, name, at, fallback));
    };
    ParallaxParams p;
    p.active = f("u_parallaxActive") > 0.5;
    p.posX = f("u_pos", 0);
    p.posY = f("u_pos", 1);
    p.width = f("u_width");
    p.mapSize = f("u_mapSize");
    p.offsetX = f("u_offset", 0);
    p.offsetY = f("u_offset", 1);
    p.lineHeight = f("u_ilHeight");
    p.lineStep = f("u_ilStep");
    // The fallback of 1 leaves rows unscaled, where 0 would make rowFactor treat every line as row
    // 0.
    p.scaleY = f("u_scaleY", 0, 1.0f);
    p.height = f("u_height");
    return p;
}

}  // namespace

double ParallaxParams::rowFactor(double roomY) const {
    if (!(lineHeight > 0)) return 1.0;
    const double row = scaleY != 0 ? (roomY - posY) / scaleY : 0.0;
    const double k = std::floor(row / lineHeight);
    if (height == 0) return 1.0 + k * lineStep;
    const double groups = std::nearbyint(height / lineHeight);  // halves to even, as the game rounds
    return 1.0 - (groups - 1.0 - k) * lineStep;
}

// The reference is to one shared state that a later call may overwrite, so copy it to keep values
// across shader changes.
const PaletteShaderState& palette_shader_state() {
    static PaletteShaderState state;
    // Starts at the largest 64-bit value so that the first call, at any ordinary version, fills
    // the state.
    static std::uint64_t seen = ~std::uint64_t{0};
    if (const std::uint64_t v = shader_version(PaletteShader); v != seen) {
        seen = v;
        state.bound = shader_uniform(PaletteShader, "u_bound", 0, 1e9f);
        state.primary = bind("u_texFst", "u_texSizeFst", "u_UVsFst", "u_indFst");
        state.secondary = bind("u_texSnd", "u_texSizeSnd", "u_UVsSnd", "u_indSnd");
        state.parallax = parallax();
    }
    return state;
}

std::uint8_t key_slot(int keySet, Pixel p) {
    const auto& sets = key_sets();
    if (keySet < 0 || keySet >= static_cast<int>(sets.size())) return PaletteCache::kNoSlot;
    const auto& table = sets[static_cast<std::size_t>(keySet)].slotOf;
    const auto it = table.find(p & kRgb);
    return it == table.end() ? PaletteCache::kNoSlot : it->second;
}

namespace {

// The slots of a picture's pixels under a key set, and which slots occur.
PaletteCache::Plane make_plane(const Surface& picture, int keySet) {
    PaletteCache::Plane plane;
    plane.keySet = keySet;
    plane.slots.resize(picture.pixels.size());
    // Neighbouring pixels mostly share a colour: look a colour up once per run of it.
    Pixel last = 0;
    // The flag `any` covers a first opaque pixel that is black: it equals the initial `last`, and
    // without the flag it would take kNoSlot with no lookup.
    std::uint8_t lastSlot = PaletteCache::kNoSlot;
    bool any = false;
    for (std::size_t i = 0; i < plane.slots.size(); ++i) {
        const Pixel p = picture.pixels[i];
        // Transparent pixels take no slot and leave the current run as it was, so the same colour
        // after a gap needs no new lookup.
        if (pixel_alpha(p) == 0) {
            plane.slots[i] = PaletteCache::kNoSlot;
            continue;
        }
        if (!any || (p & kRgb) != last) {
            last = p & kRgb;
            lastSlot = key_slot(keySet, p);
            any = true;
        }
        plane.slots[i] = lastSlot;
        if (lastSlot != PaletteCache::kNoSlot) plane.used |= std::uint64_t{1} << lastSlot;
    }
    return plane;
}

// Planes are found by key set alone, so the cache must belong to this very picture and its pixels
// must not have changed since.
const PaletteCache::Plane& cached_plane(const Surface& picture, const PaletteCache& cache, int keySet) {
    for (const auto& plane : cache.planes)
        if (plane.keySet == keySet) return plane;
    cache.planes.push_back(make_plane(picture, keySet));
    return cache.planes.back();
}

}  // namespace

const std::uint8_t* slot_plane(const Surface& picture, const PaletteCache* cache, int keySet,
                               std::vector<std::uint8_t>& scratch) {
    if (keySet < 0) return nullptr;
    if (cache) return cached_plane(picture, *cache, keySet).slots.data();
    // The result points into `scratch`, so it lasts until the caller next changes or destroys that
    // vector.
    scratch = make_plane(picture, keySet).slots;
    return scratch.data();
}

const Surface& palette_picture(const Surface& picture, const PaletteCache& cache, const PaletteBinding& b) {
    const PaletteCache::Plane& plane = cached_plane(picture, cache, b.keySet);
    std::array<Pixel, kPaletteSlots> state{};
    // The state covers just the slots that occur in the picture, so a colour change elsewhere in
    // the palette still finds the kept copy. Unused slots stay 0, mapped ones have full alpha and
    // unmapped ones are 0x00FFFFFF, so the three cases cannot be confused.
    for (std::size_t s = 0; s < state.size(); ++s)
        if ((plane.used >> s) & 1u) state[s] = b.mapped[s] ? b.colour[s] | 0xFF000000u : 0x00FFFFFFu;
    // A hit does not move its entry, so the oldest made goes first when the cache is full, not the
    // least recently used.
    for (const auto& m : cache.mapped)
        if (m.keySet == b.keySet && m.state == state) return m.pixels;
    while (cache.mapped.size() >= PaletteCache::kMappedKept) cache.mapped.pop_front();
    Surface shown = picture;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) {
        const std::uint8_t s = plane.slots[i];
        if (s != PaletteCache::kNoSlot && b.mapped[s]) shown.pixels[i] = (shown.pixels[i] & 0xFF000000u) | b.colour[s];
    }
    cache.mapped.push_back({b.keySet, state, std::move(shown)});
    return cache.mapped.back().pixels;
}

}  // namespace qm
