#include "tools/terrain_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace qm::terrain {

namespace {

constexpr Rgba hex(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c), 255};
}
constexpr Rgba kClear{};

// The stage palette's slots the ground is painted in, by their key colours (slots 26, 27 bark;
// 28 to 31 grass; 32 to 35 soil; 36 to 39 rock; 41, 42 thatch: all scenery, turned to evening at
// the ending).
constexpr Rgba kGrassLit = hex(0xa8e060), kGrass = hex(0x70c040), kGrassDark = hex(0x48902c),
               kGrassDeep = hex(0x2c6420);
constexpr Rgba kSoilLit = hex(0xd8a060), kSoil = hex(0xb07840), kSoilDark = hex(0x80502c),
               kSoilDeep = hex(0x58341c);
constexpr Rgba kRockLit = hex(0xd0c8b8), kRock = hex(0xa09888), kRockDark = hex(0x706858),
               kRockDeep = hex(0x48402c);
constexpr Rgba kBark = hex(0x7a5030), kBarkDark = hex(0x4e3220);
constexpr Rgba kThatchLit = hex(0xf0d080), kThatch = hex(0xc8a050);
// Slots 40, 50, 19 and 25 (peat, marsh, the mid hills' and the trees' dark): the darkest scenery
// there is, for the gaps that drop the player out of the room.
constexpr Rgba kPeat = hex(0x3a2a24), kMarsh = hex(0x4c7058), kMidHillDark = hex(0x307860),
               kTreeDark = hex(0x245c28);

// How far below the surface the deepest band reaches: the depth search looks no farther.
constexpr int kReach = 14;
// The surface's direction is taken over the solid pixels this near an air pixel.
constexpr int kNormalReach = 3;
// Grass grows on a surface that faces up more than this (the steepest slopes too, not walls).
constexpr double kGrassFacing = 0.2;

// --- the textures, one character a pixel, 16 x 16 so that they tile --------------------------

using Pattern = std::array<std::string_view, kTile>;

// Earth: a band of light soil over a band of dark, their edges wavy, a pebble in each.
constexpr Pattern kEarth = {
    ":,.........,::,:",
    "....'...........",
    "..........'.....",
    ".'...o*.........",
    "......'.....'...",
    "..........''.''.",
    "''......'',,,,,'",
    ",,.'''',,,,:,,,,",
    ",,,,,,,,,,,,,,,,",
    ",:,,,,,,,,,,,,,,",
    ",,,,,,,,,,o*,,:,",
    ",,,,:,,,,,**,,,,",
    ",,,,,,,,,,,,,,,,",
    ",,,,,,,:,,,,,,,,",
    ",,,,::,::,,,,,,,",
    ",::,.....,::,,,,",
};

// Stone: blocks 16 x 8 laid in courses half a block apart, mortar between them.
constexpr Pattern kStone = {
    "################",
    "#llllllllllllllr",
    "#lrrrrrrrrrrrrrd",
    "#lrrrrdrrrrrrrrd",
    "#lrrrrrrrrrlrrrd",
    "#lrrrrrrrrrrrrrd",
    "#lrrrrrrrrrrrrrd",
    "#rdddddddddddddd",
    "################",
    "lllllllr#lllllll",
    "rrrrrrrd#lrrrrrr",
    "rrdrrrrd#lrrrrrr",
    "rrrrrrrd#lrrrlrr",
    "rrrrrrrd#lrrrrrr",
    "rrrrrrrd#lrrrrrr",
    "dddddddd#rdddddd",
};

// Planks: the deck's underside, a brace from the deck down to a point under every tile's middle.
constexpr Pattern kBrace = {
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "kbk..........kbk",
    ".kbk........kbk.",
    "..kbk......kbk..",
    "...kbk....kbk...",
    "....kbk..kbk....",
    ".....kbkkbk.....",
    "......kbbk......",
    ".......kk.......",
    "................",
};

// A pattern's pixel; '.' is the pattern's ground colour.
Rgba texel(const Pattern& p, int x, int y, Rgba ground) {
    switch (p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
        case '.': return ground;
        case '\'': return kSoilLit;
        case ',': return kSoilDark;
        case ':': return kSoilDeep;
        case 'O': return kRockLit;
        case 'o': return kRock;
        case '*': return kRockDark;
        case 'l': return kRockLit;
        case 'r': return kRock;
        case 'd': return kRockDark;
        case '#': return kRockDeep;
        case 'b': return kBark;
        case 'k': return kBarkDark;
        default: return kClear;
    }
}

// --- along the surface ------------------------------------------------------------------------

// A pixel's place in its tile and where its surface is: `layer` 1 on the surface, counting down;
// `along` the tile-local coordinate that runs along the surface (x under a floor or ceiling, y
// beside a wall).
struct Spot {
    int x, y;    // tile-local
    int layer;   // 0: deeper than any band
    int along;
    double normalX, normalY;  // the surface's normal, y down
    bool lit() const { return normalY < 0 || (normalY == 0 && normalX < 0); }  // light falls from the upper left
};

// The grass band's lower edge hangs down in tufts: extra layers of dark grass along the surface.
constexpr std::array<int, kTile> kFringe = {1, 2, 3, 2, 1, 0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0};
// Light blades standing in the grass.
constexpr std::array<int, kTile> kBlade = {0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0};
// Roots under a surface: how many layers each place's root reaches.
constexpr std::array<int, kTile> kRoot = {0, 0, 0, 4, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 3, 0};

// Whether a root passes `below` layers under where the roots start, each wandering a pixel aside
// every other layer.
bool root_at(int along, int below) {
    for (int rootAt = 0; rootAt < kTile; ++rootAt) {
        const int length = kRoot[static_cast<std::size_t>(rootAt)];
        if (length && below >= 0 && below <= length && along == rootAt + (below / 2) % 2) return true;
    }
    return false;
}

// Ground that faces the sky: a dark edge, grass with light blades, its lower edge hanging into
// the soil in tufts over a line of shadow, and roots.
Rgba grass(const Spot& s) {
    const int a = s.along;
    const int grassEnd = 7 + kFringe[static_cast<std::size_t>(a)];
    if (s.layer == 1) return kGrassDeep;
    if (s.layer == 2) return kGrassLit;
    if (s.layer <= 5) return kBlade[static_cast<std::size_t>(a)] ? kGrassLit : kGrass;
    if (s.layer <= 6) return kGrass;
    if (s.layer <= grassEnd) return kGrassDark;
    if (s.layer == grassEnd + 1) return kSoilDeep;
    if (root_at(a, s.layer - grassEnd - 2)) return kSoilLit;
    return texel(kEarth, s.x, s.y, kSoil);
}

// A bank of bare earth (a wall, the underside of a ceiling): a dark edge, a lip of light soil
// where the light falls on it, shade under it, roots reaching in from the face.
Rgba bank(const Spot& s) {
    if (s.layer == 1) return kSoilDeep;
    if (s.layer == 2) return s.lit() ? kSoilLit : kSoilDeep;
    if (s.layer == 3) return kSoilDark;
    if (root_at(s.along, s.layer - 4)) return kSoilLit;
    return texel(kEarth, s.x, s.y, kSoil);
}

Rgba earth(const Spot& s) {
    if (s.layer == 0) return texel(kEarth, s.x, s.y, kSoil);
    return s.normalY < -kGrassFacing ? grass(s) : bank(s);
}

// A deck of boards: a dark edge, a lit top, two nails and a board's end in every tile, a shaded
// underside; braces below it.
Rgba plank(const Spot& s) {
    const int a = s.along;
    switch (s.layer) {
        case 1: return kBarkDark;
        case 2: return kThatchLit;
        case 3: return a == kTile - 1 ? kBark : kThatch;
        case 4: return a == 3 || a == 11 ? kBarkDark : a == kTile - 1 ? kBark : kThatch;
        case 5: return a == kTile - 1 ? kBark : kThatch;
        case 6: return kBark;
        case 7: return kBarkDark;
        default: return texel(kBrace, s.x, s.y, kClear);
    }
}

// Stone blocks: a dark edge, lit where the light falls on the face and shaded where it does not.
Rgba stone(const Spot& s) {
    if (s.layer == 1) return kRockDeep;
    if (s.layer == 2) return s.lit() ? kRockLit : kRockDark;
    return texel(kStone, s.x, s.y, kRock);
}

// --- the depth of every pixel -------------------------------------------------------------------

// The distance to the nearest air, rounded to whole layers: 1 touching air (a side or a corner),
// then one more for each pixel of depth, measured straight (so a slope's band keeps its width).
// Past kReach the pixel is deeper than any band.
int layer_of(int distanceSquared) {
    const int layer = static_cast<int>(std::floor(std::sqrt(static_cast<double>(distanceSquared)) + 0.5));
    return layer <= kReach ? layer : 0;
}

Survey::Depth depth_at(const Mask& m, int x, int y) {
    constexpr int kFar = kReach * kReach * 4;
    int best = kFar, bx = 0, by = 0, bestUnder = kFar;
    for (int dy = -kReach; dy <= kReach; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= m.height) continue;
        for (int dx = -kReach; dx <= kReach; ++dx) {
            const int xx = x + dx;
            if (xx < 0 || xx >= m.width || m.at(xx, yy)) continue;
            const int d2 = dx * dx + dy * dy;
            // Of equally near air, the one most nearly straight above or below wins.
            if (d2 < best || (d2 == best && std::abs(dy) > std::abs(by))) {
                best = d2;
                bx = dx;
                by = dy;
            }
            if (dy <= 0) bestUnder = std::min(bestUnder, d2);
        }
    }
    Survey::Depth d;
    d.layer = layer_of(best);
    d.layerUnder = layer_of(bestUnder);
    if (best == kFar) return d;
    // The normal: away from the solid pixels round that air, which smooths the pixel steps.
    double nx = 0, ny = 0;
    const int ax = x + bx, ay = y + by;
    for (int dy = -kNormalReach; dy <= kNormalReach; ++dy)
        for (int dx = -kNormalReach; dx <= kNormalReach; ++dx) {
            const int sx = ax + dx, sy = ay + dy;
            const bool near = dx * dx + dy * dy <= kNormalReach * kNormalReach;
            if (near && sx >= 0 && sx < m.width && sy >= 0 && sy < m.height && m.at(sx, sy)) {
                nx -= dx;
                ny -= dy;
            }
        }
    const double length = std::hypot(nx, ny);
    if (length > 0) {
        d.normalX = nx / length;
        d.normalY = ny / length;
    }
    return d;
}

// --- the hollows: a gap's inside, from the rim down ---------------------------------------------

// A chasm: the far wall's grassy rim catching the light, its rock going dark, then the dark.
constexpr std::array<Pattern, kHollowRows> kChasm = {{
    {
        "gggsggggggsgggsg",
        "sgsssgssgsssssgs",
        "ssssdsssssdsssss",
        "srsssssrssssrsss",
        "rrsrrrsrrrrsrrsr",
        "rrrrdrrrrrrrrdrr",
        "rrrrrrrprrrrrrrr",
        "rprrrrrrrrprrrrr",
        "rrrrprrrrrrrrprr",
        "prrrrrrprrrrrrrp",
        "rrprrprrrprrprrr",
        "prrprrrprrprrrpr",
        "rprprprrprprprpr",
        "prprprprprprprpr",
        "pprppprpppprpppr",
        "ppppprpppppppprp",
    },
    {
        "pppppppprppppppp",
        "prpppppppppppppr",
        "pppppprppppppppp",
        "pppppppppppprppp",
        "pprppppppppppppp",
        "pppppppprppppppp",
        "pppppppppppppppp",
        "ppppprpppppppppp",
        "pppppppppppprppp",
        "pppppppppppppppp",
        "prpppppppppppppp",
        "pppppppppprppppp",
        "pppppppppppppppp",
        "ppppppprpppppppp",
        "pppppppppppppppp",
        "pppppppppppppprp",
    },
    {
        "pppppppppppppppp",
        "pppppppppppppppp",
        "ppppppppprpppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pprppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppprppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
    },
}};

// A bog hole: the water's skin level with the lower bank, ripples on it, dark green water under
// it going black with peat.
constexpr std::array<Pattern, kHollowRows> kBog = {{
    {
        "mmmmwmmmmmmmwmmm",
        "wwmmwwwmmmwwwwmw",
        "ttwwttttwwtttttw",
        "tttttttttttwwttt",
        "ttwwtttttttttttt",
        "tttttttwwttttttt",
        "tttttttttttttwwt",
        "twwttttttttttttt",
        "tttttttttwwttttt",
        "tttttttttttttttt",
        "ttttwwtttttttttt",
        "tttttttttttttwtt",
        "tttttttwtttttttt",
        "tttttttttttttttt",
        "twttttttttpttttt",
        "ttttttptttttttwt",
    },
    {
        "tttttttttttttttt",
        "ttttwttttttptttt",
        "tttttttttttttttt",
        "tpttttttttttwttt",
        "tttttttptttttttt",
        "tttttttttttttptt",
        "twttpttttttttttt",
        "tttttttttpttttpt",
        "ttpttttwtttttttt",
        "tttttptttttptttt",
        "tpttttttttttttpt",
        "ttttpttptttptttt",
        "pttttttttptttptt",
        "ttptpttptttptttp",
        "ptttttpttptttptt",
        "tptptpttptptpttp",
    },
    {
        "pptpptpptpptpptp",
        "ptpppptpppptpppt",
        "pppptppppptppppp",
        "ptppppppppppptpp",
        "pppppptppppppppp",
        "pppppppppppppppp",
        "pptppppppppppppp",
        "pppppppppptppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "ppppptpppppppppp",
        "pppppppppppppppp",
        "pppppppppppppppp",
        "pppppppppppppptp",
        "pppppppppppppppp",
        "pppppppppppppppp",
    },
}};

Rgba hollow_texel(char c) {
    switch (c) {
        case 'g': return kGrassDeep;
        case 's': return kSoilDeep;
        case 'd': return kRockDark;
        case 'r': return kRockDeep;
        case 'm': return kMarsh;
        case 'w': return kMidHillDark;
        case 't': return kTreeDark;
        default: return kPeat;
    }
}

}  // namespace

std::vector<Rgba> hollow(Hollow kind, int row) {
    const Pattern& p = (kind == Hollow::Chasm ? kChasm : kBog)[static_cast<std::size_t>(std::clamp(row, 0, kHollowRows - 1))];
    std::vector<Rgba> out;
    out.reserve(kTile * kTile);
    for (const std::string_view line : p)
        for (const char c : line) out.push_back(hollow_texel(c));
    return out;
}

Survey::Survey(Mask m) : mask(std::move(m)), depth(mask.solid.size()) {
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.at(x, y)) depth[static_cast<std::size_t>(y * mask.width + x)] = depth_at(mask, x, y);
}

std::vector<Rgba> paint(const Survey& survey, Material material) {
    const Mask& mask = survey.mask;
    std::vector<Rgba> out(mask.solid.size(), kClear);
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (!mask.at(x, y)) continue;
            const std::size_t at = static_cast<std::size_t>(y * mask.width + x);
            const Survey::Depth& d = survey.depth[at];
            const int layer = material == Material::Plank ? d.layerUnder : d.layer;
            const bool alongX = std::abs(d.normalY) >= std::abs(d.normalX);
            const Spot s{x % kTile, y % kTile, layer, alongX ? x % kTile : y % kTile, d.normalX, d.normalY};
            out[at] = material == Material::Earth ? earth(s) : material == Material::Plank ? plank(s) : stone(s);
        }
    }
    return out;
}

}  // namespace qm::terrain
