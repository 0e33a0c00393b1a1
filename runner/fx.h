// Filter effects: made by type name, given named parameters and attached to layers.
//
// The runner has the wave filter "_filter_waves". A layer it is attached to, with everything drawn
// at the layer's depth, is drawn apart and then onto the target with its rows shifted: rows from
// "g_Bound1" to "g_Bound2" by the upper band's wave, rows from "g_Bound2" to "g_Bound3" by the
// lower band's. A wave is a sprite whose image 0 holds one texel a row: its red less 128 is the
// shift in pixels (to the right); the row of the wave for screen row y is y + the band's phase
// ("g_WaveY1", "g_WaveY2"), wrapped at the sprite's height. A type that is not installed raises
// a runtime error, as a missing add-on does.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runner/surface.h"

namespace qm {

class GameData;

inline constexpr const char* kWaveFilter = "_filter_waves";

struct FilterEffect {
    std::string type;
    bool singleLayer = false;
    std::map<std::string, std::vector<double>, std::less<>> parameters;

    // A parameter's value (0 when never set).
    double number(std::string_view name, std::size_t at = 0) const;
};

// A new effect of an installed type; RuntimeError naming the type otherwise.
int fx_create(std::string_view type);
void fx_set_parameter(int fx, std::string_view name, std::vector<double> values);
void fx_set_single_layer(int fx, bool on);
// The effect a handle names, or null.
const FilterEffect* fx_get(int fx);

// Draws a layer drawn apart onto the target through the effect.
void fx_apply(const FilterEffect& fx, const Surface& layer, Surface& target, const GameData& data);

// Whether the wave filter is installed (tests take it away to see the game do without it).
void fx_install_wave_filter(bool installed);
// Forgets every effect (a new runner).
void fx_clear_all();

}  // namespace qm
