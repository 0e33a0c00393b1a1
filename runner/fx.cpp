#include "runner/fx.h"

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

void fx_install_wave_filter(bool installed) { effects().waveFilter = installed; }

void fx_clear_all() {
    effects().list.clear();
    effects().waveFilter = true;
}

}  // namespace qm
