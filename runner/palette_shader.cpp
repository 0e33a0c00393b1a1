/*
 * Reads the shader's uniforms into plain values and recolours pictures from them on the CPU. The
 * state is rebuilt part by part as uniform versions change; binding a palette collects its key
 * colours, gives them a key set id and looks up each slot's colour. Under that id pixels become
 * slot numbers, and from the slots a recoloured picture is made, both kept in the caller's cache.
 * Ids are places in one list shared by the whole program, and binding generations tell cached
 * pictures when nothing changed. The shared list, state and caches are changed without locks, so
 * calls must not overlap.
 */
#include "runner/palette_shader.h"

#include <algorithm>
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

// This list only grows. Cached planes hold places in it as ids, so removing or reordering sets
// would make them stand for other keys.
std::vector<KeySet>& key_sets() {
    static std::vector<KeySet> sets;
    return sets;
}

int key_set_of(const Keys& keys) {
    auto& sets = key_sets();
    for (std::size_t i = 0; i < sets.size(); ++i)
        if (sets[i].keys == keys) return static_cast<int>(i);
    KeySet set{keys, {}};
    // A key is stored opaque, so a black one is 0xFF000000 and not mistaken for the 0 of an empty
    // slot. When two slots share a colour, emplace keeps the first, so the lower slot wins.
    for (int s = 0; s < kPaletteSlots; ++s)
        if (keys[static_cast<std::size_t>(s)] != 0)
            set.slotOf.emplace(keys[static_cast<std::size_t>(s)] & kRgb, static_cast<std::uint8_t>(s));
    sets.push_back(std::move(set));
    return static_cast<int>(sets.size() - 1);
}

// A texel of a page at texture coordinates, or nothing outside the page.
bool texel(const Surface& page, double u, double v, Pixel& out) {
    // Rounding down before the cast keeps a coordinate just left of the page outside it: -0.2
    // becomes -1, where a cast would give column 0. On a page 8 wide, u = 0.3 gives 2.4 and so
    // column 2.
    const double px = std::floor(u * page.width), py = std::floor(v * page.height);
    // Written as a negated test so that NaN, which fails every comparison, is refused before it
    // reaches the casts.
    if (!(px >= 0 && py >= 0 && px < page.width && py < page.height)) return false;
    out = page.at(static_cast<int>(px), static_cast<int>(py));
    return true;
}

// The handles of a palette's sampler and uniforms.
struct PaletteHandles {
    int sampler, texSize, uvs, ind;

    // One number stands for all four uniforms. It shows a change to any of them as long as the
    // versions come from one rising count.
    std::uint64_t version() const {
        return std::max({shader_uniform_version(sampler), shader_uniform_version(texSize), shader_uniform_version(uvs),
                         shader_uniform_version(ind)});
    }
};

PaletteHandles palette_handles(std::string_view sampler, std::string_view texSize, std::string_view uvs,
                               std::string_view ind) {
    return {shader_get_sampler_index(PaletteShader, sampler), shader_get_uniform(PaletteShader, texSize),
            shader_get_uniform(PaletteShader, uvs), shader_get_uniform(PaletteShader, ind)};
}

// A uniform with fewer values than asked for reads as the fallback, so one never set needs no
// special case.
float value(int handle, std::size_t at, float fallback = 0.0f) {
    const auto& v = shader_uniform_values(handle);
    return at < v.size() ? v[at] : fallback;
}

// One palette's binding from its sampler and uniforms.
PaletteBinding bind(const PaletteHandles& h) {
    static std::uint64_t generations = 0;
    PaletteBinding b;
    // Counts from 1 and is shared by both palettes: no two bindings made here have the same
    // number, and 0 stays free to mean none in the picture cache.
    b.generation = ++generations;
    const auto& texture = shader_uniform_values(h.sampler);
    const Surface* page = texture_page(texture.empty() ? -1 : static_cast<int>(texture[0]));
    // An unbound result still has its new generation, but keeps key set -1 and no mapped slots.
    if (!page) return b;
    b.bound = true;
    const double tw = value(h.texSize, 0), th = value(h.texSize, 1);
    const double u0 = value(h.uvs, 0), v0 = value(h.uvs, 1);
    const double bottom = value(h.uvs, 2);
    Keys keys{};
    for (int s = 0; s < kPaletteSlots; ++s) {
        const auto slot = static_cast<std::size_t>(s);
        // With v0 = 0.25, th = 0.125 and bottom = 0.5, slots 0 and 1 lie at 0.25 and 0.375; slot 2
        // lands on 0.5, which is not below the bottom, and has no key.
        const double v = v0 + s * th;
        Pixel key = 0;
        if (!(v < bottom) || !texel(*page, u0, v, key) || pixel_alpha(key) == 0) continue;
        keys[slot] = key | 0xFF000000u;
        // A slot without a row value uses row 1, the first after the key column. Fractions are cut
        // off: row 2.7 reads column 2, which with u0 = 0 and tw = 0.125 is u = 0.25.
        const double row = std::trunc(value(h.ind, slot, 1.0f));
        Pixel c = 0;
        // A row outside the page leaves the slot unmapped, yet its key stays in the key set. The
        // set therefore depends on the palette's keys alone, and changing rows does not make
        // cached planes useless.
        if (row >= 0 && texel(*page, u0 + row * tw, v, c)) {
            b.colour[slot] = c & kRgb;
            b.mapped[slot] = true;
        }
    }
    b.keySet = key_set_of(keys);
    return b;
}

// The handles of the strip mode's uniforms.
struct ParallaxHandles {
    int active, pos, width, mapSize, offset, lineHeight, lineStep, scaleY, height;

    std::uint64_t version() const {
        return std::max({shader_uniform_version(active), shader_uniform_version(pos), shader_uniform_version(width),
                         shader_uniform_version(mapSize), shader_uniform_version(offset),
                         shader_uniform_version(lineHeight), shader_uniform_version(lineStep),
                         shader_uniform_version(scaleY), shader_uniform_version(height)});
    }
};

ParallaxParams parallax(const ParallaxHandles& h) {
    const auto f = [](int handle, std::size_t at = 0, float fallback = 0.0f) {
        return static_cast<double>(value(handle, at, fallback));
    };
    ParallaxParams p;
    // The flag arrives as a float, so it is compared with the middle between 0 and 1.
    p.active = f(h.active) > 0.5;
    p.posX = f(h.pos, 0);
    p.posY = f(h.pos, 1);
    p.width = f(h.width);
    p.mapSize = f(h.mapSize);
    p.offsetX = f(h.offset, 0);
    p.offsetY = f(h.offset, 1);
    p.lineHeight = f(h.lineHeight);
    p.lineStep = f(h.lineStep);
    // Falls back to 1, unlike the other values, so that an unset scale leaves rows at their own
    // size.
    p.scaleY = f(h.scaleY, 0, 1.0f);
    p.height = f(h.height);
    return p;
}

}  // namespace

double ParallaxParams::rowFactor(double roomY) const {
    // The negated test also catches NaN, and it keeps the divisions below from dividing by zero.
    if (!(lineHeight > 0)) return 1.0;
    const double row = scaleY != 0 ? (roomY - posY) / scaleY : 0.0;
    const double k = std::floor(row / lineHeight);
    // With lineHeight 8, lineStep 0.1, posY 100 and scaleY 1, room y 120 is row 20 and group 2. At
    // height 0 its factor is 1.2. At height 32 there are 4 groups, so it is 1 - (4 - 1 - 2) * 0.1
    // = 0.9, and the last group has exactly 1.
    if (height == 0) return 1.0 + k * lineStep;
    const double groups = std::nearbyint(height / lineHeight);  // halves to even, as the game rounds
    return 1.0 - (groups - 1.0 - k) * lineStep;
}

// The result refers to one static object that later calls change in place; copy what has to
// outlast a change of uniforms.
const PaletteShaderState& palette_shader_state() {
    // Handles are places in the shader's table of names, the same for as long as the game runs.
    static const PaletteHandles primary = palette_handles("u_texFst", "u_texSizeFst", "u_UVsFst", "u_indFst");
    static const PaletteHandles secondary = palette_handles("u_texSnd", "u_texSizeSnd", "u_UVsSnd", "u_indSnd");
    static const int bound = shader_get_uniform(PaletteShader, "u_bound");
    static const auto uniform = [](std::string_view name) { return shader_get_uniform(PaletteShader, name); };
    static const ParallaxHandles strip{uniform("u_parallaxActive"), uniform("u_pos"),      uniform("u_width"),
                                       uniform("u_mapSize"),        uniform("u_offset"),   uniform("u_ilHeight"),
                                       uniform("u_ilStep"),         uniform("u_scaleY"),   uniform("u_height")};
    static PaletteShaderState state;
    // What each part was worked out from: the version of its uniforms then; none yet.
    static std::uint64_t seenBound = ~std::uint64_t{0}, seenPrimary = seenBound, seenSecondary = seenBound,
                         seenStrip = seenBound;
    // Testing also records the version, so each part may be tested only once per call, and its
    // rebuild must follow at once. The all-ones start differs from a version counted up from zero,
    // so the first call fills every part.
    const auto stale = [](std::uint64_t& seen, std::uint64_t now) {
        if (now == seen) return false;
        seen = now;
        return true;
    };
    if (stale(seenBound, shader_uniform_version(bound))) state.bound = value(bound, 0, 1e9f);
    if (stale(seenPrimary, primary.version())) state.primary = bind(primary);
    // Each palette is bound apart from the other, so a change to one leaves the other's generation
    // alone and its cached pictures are still found by number.
    if (stale(seenSecondary, secondary.version())) state.secondary = bind(secondary);
    if (stale(seenStrip, strip.version())) state.parallax = parallax(strip);
    return state;
}

// Alpha plays no part in the match, so a half-transparent pixel finds the same slot as an opaque
// one. An id outside the list, such as the -1 of an unbound palette, gives no slot.
std::uint8_t key_slot(int keySet, Pixel p) {
    const auto& sets = key_sets();
    if (keySet < 0 || keySet >= static_cast<int>(sets.size())) return PictureCache::kNoSlot;
    const auto& table = sets[static_cast<std::size_t>(keySet)].slotOf;
    const auto it = table.find(p & kRgb);
    return it == table.end() ? PictureCache::kNoSlot : it->second;
}

namespace {

// The slots of a picture's pixels under a key set, and which slots occur.
// The slots of a part's pixels under a key set, and which slots occur.
PictureCache::Plane make_plane(const Surface& picture, const PixelRect& part, int keySet) {
    PictureCache::Plane plane;
    plane.keySet = keySet;
    plane.slots.resize(static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height));
    // Neighbouring pixels mostly share a colour: look a colour up once per run of it.
    Pixel last = 0;
    std::uint8_t lastSlot = PictureCache::kNoSlot;
    // `last` starts at 0, which is also black. Without this flag, a picture beginning with black
    // would take the starting kNoSlot and never look black up.
    bool any = false;
    std::size_t i = 0;
    for (int y = part.top; y < part.top + part.height; ++y) {
        // The row pointer starts at the picture's left edge and x runs in picture coordinates,
        // while `i` counts from the part's own corner. The part has to lie within the picture, as
        // nothing here clips it.
        const Pixel* row = &picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width)];
        for (int x = part.left; x < part.left + part.width; ++x, ++i) {
            const Pixel p = row[x];
            // Fully transparent pixels get no slot whatever their colour, and they leave the
            // remembered run as it was.
            if (pixel_alpha(p) == 0) {
                plane.slots[i] = PictureCache::kNoSlot;
                continue;
            }
            if (!any || (p & kRgb) != last) {
                last = p & kRgb;
                lastSlot = key_slot(keySet, p);
                any = true;
            }
            plane.slots[i] = lastSlot;
            // One bit per slot fills the 64-bit mask exactly; more palette slots would need a
            // wider one.
            if (lastSlot != PictureCache::kNoSlot) plane.used |= std::uint64_t{1} << lastSlot;
        }
    }
    return plane;
}

const PictureCache::Plane& cached_plane(const Surface& picture, const PixelRect& part, const PictureCache& cache,
                                        int keySet) {
    // Planes are told apart by key set alone, not by part or pixels. A cache must therefore serve
    // a single part of a single picture whose pixels do not change.
    for (const auto& plane : cache.planes)
        if (plane.keySet == keySet) return plane;
    cache.planes.push_back(make_plane(picture, part, keySet));
    return cache.planes.back();
}

// The part in the binding's colours.
Surface shown(const Surface& picture, const PixelRect& part, const PictureCache::Plane& plane,
              const PaletteBinding& b) {
    Surface out(part.width, part.height);
    std::size_t i = 0;
    for (int y = 0; y < part.height; ++y) {
        const Pixel* row = &picture.pixels[static_cast<std::size_t>(part.top + y) * static_cast<std::size_t>(picture.width) +
                                           static_cast<std::size_t>(part.left)];
        for (int x = 0; x < part.width; ++x, ++i) {
            const std::uint8_t s = plane.slots[i];
            // Only the colour is replaced: a pixel 0x80112233 in a slot coloured 0x445566 becomes
            // 0x80445566. Pixels without a slot, or in an unmapped one, are copied whole.
            out.pixels[i] = s != PictureCache::kNoSlot && b.mapped[s] ? (row[x] & 0xFF000000u) | b.colour[s] : row[x];
        }
    }
    return out;
}

}  // namespace

const std::uint8_t* slot_plane(const Surface& picture, const PictureCache* cache, int keySet,
                               std::vector<std::uint8_t>& scratch) {
    if (keySet < 0) return nullptr;
    // The plane spans the whole picture, so the cache passed here must not be one that belongs to
    // a single tile.
    if (cache) return cached_plane(picture, whole(picture), *cache, keySet).slots.data();
    // The returned pointer looks into `scratch` and lasts only until that vector is next changed.
    scratch = make_plane(picture, whole(picture), keySet).slots;
    return scratch.data();
}

const Surface& palette_picture(const Surface& picture, const PixelRect& part, const PictureCache& cache,
                               const PaletteBinding& b) {
    // Drawn again under the same binding: the picture it was shown as then.
    // The entry found goes last, so that the one dropped for a new entry is the one least used.
    const auto found = [&](auto it) -> const Surface& {
        // With entries A B C, finding A leaves B C A; the rest keep their order of use.
        std::rotate(it, it + 1, cache.mapped.end());
        return cache.mapped.back()->pixels;
    };
    for (auto it = cache.mapped.begin(); it != cache.mapped.end(); ++it)
        if ((*it)->generations[0] == b.generation || (*it)->generations[1] == b.generation) return found(it);
    const PictureCache::Plane& plane = cached_plane(picture, part, cache, b.keySet);
    std::array<Pixel, kPaletteSlots> state{};
    // Only slots the part really uses enter the state, so a change to other palette colours still
    // finds the old picture. The unmapped mark has zero alpha, so it differs from every mapped
    // colour, white included.
    for (std::size_t s = 0; s < state.size(); ++s)
        if ((plane.used >> s) & 1u) state[s] = b.mapped[s] ? b.colour[s] | 0xFF000000u : 0x00FFFFFFu;
    for (auto it = cache.mapped.begin(); it != cache.mapped.end(); ++it) {
        // Same colours under a new binding: the entry takes the new generation and keeps the one
        // before it. Drawing by turns under two bindings that look alike then hits the quick
        // search above both times.
        if ((*it)->keySet == b.keySet && (*it)->state == state) {
            (*it)->generations = {b.generation, (*it)->generations[0]};
            return found(it);
        }
    }
    if (cache.mapped.size() >= PictureCache::kMappedKept) cache.mapped.erase(cache.mapped.begin());
    // Each entry sits behind its own pointer, so reordering or growing the list does not move its
    // pixels. A returned reference stays good until that entry is dropped.
    cache.mapped.push_back(std::make_unique<PictureCache::Mapped>(
        PictureCache::Mapped{b.keySet, state, {b.generation, 0}, shown(picture, part, plane, b)}));
    return cache.mapped.back()->pixels;
}

}  // namespace qm
