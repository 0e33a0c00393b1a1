/*
 * Keeps filter effects in one shared list, where a handle is a place, and draws a separately drawn
 * layer onto its target with rows moved sideways by a wave sprite. An effect is created first and
 * then given parameters by name; fx_apply reads them again on each call, so a change shows at the
 * next draw. A handle that names nothing is ignored by the setters and gives null from fx_get.
 */
#include "runner/fx.h"

#include <algorithm>
#include <cmath>

#include "runner/game_data.h"
#include "runner/real.h"

namespace qm {

namespace {

struct Effects {
    bool waveFilter = true;
    std::vector<FilterEffect> list;  // a handle is a place here; handles are never reused
};

Effects& effects() {
    static Effects e;
    return e;
}

// The pointer is into the list, so the next fx_create may leave it dangling.
FilterEffect* at(int fx) {
    auto& list = effects().list;
    return fx >= 0 && fx < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(fx)] : nullptr;
}

}  // namespace

double FilterEffect::number(std::string_view name, std::size_t index) const {
    const auto it = parameters.find(name);
    return it != parameters.end() && index < it->second.size() ? it->second[index] : 0.0;
}

int fx_create(std::string_view type) {
    Effects& e = effects();
    if (type != kWaveFilter || !e.waveFilter)
        throw RuntimeError("fx_create: the filter effect \"" + std::string(type) + "\" is not installed");
    e.list.push_back(FilterEffect{std::string(type), false, {}});
    return static_cast<int>(e.list.size() - 1);
}

void fx_set_parameter(int fx, std::string_view name, std::vector<double> values) {
    if (FilterEffect* f = at(fx)) f->parameters[std::string(name)] = std::move(values);
}

void fx_set_single_layer(int fx, bool on) {
    if (FilterEffect* f = at(fx)) f->singleLayer = on;
}

const FilterEffect* fx_get(int fx) { return at(fx); }

namespace {

// The shift of a screen row by a band's wave; 0 when the band has no wave sprite.
int wave_shift(const FilterEffect& fx, const GameData& data, int band, int y) {
    const std::string n = std::to_string(band);
    if (!fx.parameters.contains("g_WaveData" + n)) return 0;
    const Sprite* wave = data.sprite(static_cast<int>(fx.number("g_WaveData" + n)));
    if (!wave || wave->frames.empty() || wave->height <= 0) return 0;
    // Floor, not a cast, so a phase of -0.5 becomes -1 and the wave moves evenly through zero.
    const auto phase = static_cast<long long>(std::floor(fx.number("g_WaveY" + n)));
    long long row = (y + phase) % wave->height;
    // The remainder keeps the sign of a negative sum: row 5 with phase -8 and height 10 gives -3,
    // which wraps to 7.
    if (row < 0) row += wave->height;
    // Red is the low byte of a pixel, so a red of 138 shifts the row 10 pixels to the right.
    return static_cast<int>(wave->frames[0].at(0, static_cast<int>(row)) & 0xFFu) - 128;
}

// A pixel of the layer over the target's, by its alpha.
Pixel over(Pixel src, Pixel dst) {
    const unsigned a = pixel_alpha(src);
    if (a == 255) return src;
    const auto mix = [&](int shift) {
        const unsigned s = (src >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
        return ((s * a + d * (255u - a) + 127u) / 255u) << shift;
    };
    // Half-transparent over opaque stays opaque: 128 + (255 * 127 + 127) / 255 = 255.
    const unsigned outA = a + (pixel_alpha(dst) * (255u - a) + 127u) / 255u;
    return mix(0) | mix(8) | mix(16) | (outA << 24);
}

}  // namespace

void fx_apply(const FilterEffect& fx, const Surface& layer, Surface& target, const GameData& data) {
    if (fx.type != kWaveFilter) return;
    const double bound1 = fx.number("g_Bound1"), bound2 = fx.number("g_Bound2"), bound3 = fx.number("g_Bound3");
    const int w = std::min(layer.width, target.width);
    for (int y = 0; y < std::min(layer.height, target.height); ++y) {
        int shift = 0;
        // A row equal to g_Bound2 belongs to the lower band. Bounds that were not set read as 0,
        // which leaves both bands empty and the rows unshifted.
        if (y >= bound1 && y < bound2) shift = wave_shift(fx, data, 1, y);
        else if (y >= bound2 && y < bound3) shift = wave_shift(fx, data, 2, y);
        for (int x = 0; x < w; ++x) {
            // Looks back from the target: with a shift of 10, x = 10 takes column 0, and columns 0
            // to 9 repeat that edge pixel instead of leaving a gap.
            const Pixel p = layer.at(std::clamp(x - shift, 0, layer.width - 1), y);
            if (pixel_alpha(p) != 0) target.at(x, y) = over(p, target.at(x, y));
        }
    }
}

void fx_install_wave_filter(bool installed) { effects().waveFilter = installed; }

// Handles start from 0 again after this, so one kept from before may name a new effect.
void fx_clear_all() {
    effects().list.clear();
    effects().waveFilter = true;
}

}  // namespace qm
