// Filter effects: made by type name, given named parameters and attached to layers.
//
// The runner has the wave filter "_filter_waves": it keeps what it is given, and a layer it is
// attached to is drawn with its rows shifted by the wave bands (runner/draw_layer in the
// runner's draw phase). A type that is not installed raises a runtime error, as a missing add-on
// does.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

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

// Whether the wave filter is installed (tests take it away to see the game do without it).
void fx_install_wave_filter(bool installed);
// Forgets every effect (a new runner).
void fx_clear_all();

}  // namespace qm
