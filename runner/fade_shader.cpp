#include "runner/fade_shader.h"

#include <algorithm>
#include <cmath>

#include "runner/shader.h"

namespace qm {

namespace {

constexpr double kRange = 756;     // the whole fade
constexpr double kStage = 252;     // one channel's part of it; the whole of selector 2
constexpr int kWhite = 1, kEven = 2;

}  // namespace

FadeTable fade_table(double step, int selector) {
    FadeTable t;
    std::array<double, 3> weight{};  // how much of each channel's own value is left
    if (selector == kEven) {
        const double w = std::clamp(step / kStage, 0.0, 1.0);
        weight = {w, w, w};
    } else {
        const double level = std::clamp(step, 0.0, kRange);
        for (int c = 0; c < 3; ++c)  // blue holds on longest: it is the last stage down, the first up
            weight[static_cast<std::size_t>(c)] = std::clamp((level - (2 - c) * kStage) / kStage, 0.0, 1.0);
    }
    t.white = selector == kWhite;
    t.identity = weight[0] >= 1.0 && weight[1] >= 1.0 && weight[2] >= 1.0;
    for (std::size_t c = 0; c < 3; ++c) t.weight[c] = static_cast<std::uint32_t>(std::lround(weight[c] * 256));
    return t;
}

const FadeTable& fade_shader_table() {
    static FadeTable table;
    static std::uint64_t seen = ~std::uint64_t{0};
    if (const std::uint64_t v = shader_version(FadeShader); v != seen) {
        seen = v;
        table = fade_table(shader_uniform(FadeShader, "u_step", 0, static_cast<float>(kRange)),
                           static_cast<int>(shader_uniform(FadeShader, "u_colour")));
    }
    return table;
}

}  // namespace qm
