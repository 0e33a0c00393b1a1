/*
 * Holds the values set for both shaders' uniforms and samplers in one table and tracks when they
 * change. A lookup by name gives a handle, which the setters and getters turn back into an entry
 * through at; a bad handle gives null, so a set does nothing and a get finds no values. Setters
 * compare before storing, and only a difference reaches changed, which stamps the entry and raises
 * its shader's version.
 */
#include "runner/shader.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace qm {

namespace {

struct Uniform {
    int shader;
    std::string_view name;
    bool sampler;
    std::vector<float> values;
    std::uint64_t changed = 0;  // the stamp of its last change
};

// Every name the two shaders declare; a handle is a position in this table.
std::vector<Uniform>& table() {
    // Built on first use and never resized afterwards, so handles and the pointers from at stay
    // valid.
    static std::vector<Uniform> t = [] {
        std::vector<Uniform> u;
        for (auto n : {"u_step", "u_mode", "u_colour"}) u.push_back({FadeShader, n, false, {}});
        for (auto n : {"u_bound", "u_texSizeFst", "u_UVsFst", "u_indFst", "u_texSizeSnd", "u_UVsSnd", "u_indSnd",
                       "u_parallaxActive", "u_pos", "u_width", "u_height", "u_scaleY", "u_offset", "u_ilHeight",
                       "u_ilStep", "u_mapSize"})
            u.push_back({PaletteShader, n, false, {}});
        for (auto n : {"u_texFst", "u_texSnd"}) u.push_back({PaletteShader, n, true, {}});
        return u;
    }();
    return t;
}

int g_current = kNoShader;
// Indexed by the shader number itself, so FadeShader and PaletteShader must stay 0 and 1.
std::array<std::uint64_t, 2> g_versions{};
std::uint64_t g_stamp = 0;  // grows by one at every change of any value

// The stamp counter is shared by all entries: from a fresh start, setting u_step and then u_mode
// stamps them 1 and 2 and leaves the fade shader's version at 2.
void changed(Uniform& u) {
    u.changed = ++g_stamp;
    ++g_versions[static_cast<std::size_t>(u.shader)];
}

// The kind must match as well as the name, so asking for a sampler as a uniform gives -1.
int lookup(int shader, std::string_view name, bool sampler) {
    auto& t = table();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].shader == shader && t[i].name == name && t[i].sampler == sampler) return static_cast<int>(i);
    return -1;
}

Uniform* at(int handle) {
    auto& t = table();
    return handle >= 0 && handle < static_cast<int>(t.size()) ? &t[static_cast<std::size_t>(handle)] : nullptr;
}

// Takes the values; the shader's version grows only when they differ from what it held, so a
// value sent again every frame costs the drawing code nothing.
template <class It>
void set_values(Uniform& u, It first, It last) {
    // Lists of different length count as different. A NaN never equals itself, so sending one
    // again counts as a change.
    if (std::equal(u.values.begin(), u.values.end(), first, last)) return;
    u.values.assign(first, last);
    changed(u);
}

}  // namespace

int shader_get_uniform(int shader, std::string_view name) { return lookup(shader, name, false); }
int shader_get_sampler_index(int shader, std::string_view name) { return lookup(shader, name, true); }

void shader_set(int shader) { g_current = shader == FadeShader || shader == PaletteShader ? shader : kNoShader; }
void shader_reset() { g_current = kNoShader; }
int shader_current() { return g_current; }

void shader_set_uniform_f(int handle, std::initializer_list<float> values) {
    if (Uniform* u = at(handle); u && !u->sampler) set_values(*u, values.begin(), values.end());
}
void shader_set_uniform_i(int handle, std::initializer_list<int> values) {
    if (Uniform* u = at(handle); u && !u->sampler) {
        const auto asFloat = [](int v) { return static_cast<float>(v); };
        // Compares as floats, the form that is stored: 16777216 and 16777217 round to the same
        // float and count as no change.
        if (std::ranges::equal(u->values, values, {}, {}, asFloat)) return;
        u->values.clear();
        std::ranges::transform(values, std::back_inserter(u->values), asFloat);
        changed(*u);
    }
}
void shader_set_uniform_f_array(int handle, std::span<const float> values) {
    if (Uniform* u = at(handle); u && !u->sampler) set_values(*u, values.begin(), values.end());
}
void texture_set_stage(int sampler, int texture) {
    if (Uniform* u = at(sampler); u && u->sampler) {
        // Kept as a float to share the uniforms' storage; shader_sampler_texture casts it back.
        const float value = static_cast<float>(texture);
        set_values(*u, &value, &value + 1);
    }
}

// The reference looks into the table, so a later set through the same handle shows in it.
const std::vector<float>& shader_uniform_values(int handle) {
    static const std::vector<float> none;
    Uniform* u = at(handle);
    return u ? u->values : none;
}

float shader_uniform(int shader, std::string_view name, std::size_t index, float fallback) {
    const auto& v = shader_uniform_values(lookup(shader, name, false));
    // The fallback also covers an unknown name and an index past the values set: after two values,
    // index 2 gives it.
    return index < v.size() ? v[index] : fallback;
}

int shader_sampler_texture(int shader, std::string_view name) {
    const auto& v = shader_uniform_values(lookup(shader, name, true));
    return v.empty() ? -1 : static_cast<int>(v[0]);
}

std::uint64_t shader_uniform_version(int handle) {
    const Uniform* u = at(handle);
    return u ? u->changed : 0;
}

std::uint64_t shader_version(int shader) {
    return shader == FadeShader || shader == PaletteShader ? g_versions[static_cast<std::size_t>(shader)] : 0;
}

void shader_clear_all() {
    for (Uniform& u : table()) {
        u.values.clear();
        // Versions go up here instead of back to 0, even for entries already empty, so results
        // kept under an earlier version cannot match again. The fade shader's grows by 3, the
        // palette shader's by 18.
        changed(u);
    }
    g_current = kNoShader;
}

}  // namespace qm
