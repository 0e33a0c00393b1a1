#include "runner/fade_shader.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "runner/shader.h"

namespace qm {

namespace {

constexpr double kRange = 756;     // the whole fade
constexpr double kStage = 252;     // one channel's part of it; the whole of selector 2
constexpr int kWhite = 1, kEven = 2;

}  // namespace

// Out of line, so the compiler sees the rows apart and makes it a vector loop.
void FadeTable::applyRow(Pixel* __restrict out, const Pixel* __restrict in, int n) const {
    static_assert(std::endian::native == std::endian::little, "red is the first byte of a pixel");
    const std::uint8_t flip = white ? 0xFF : 0;
    const std::array<std::uint16_t, 4> w = weight;
    const auto* src = reinterpret_cast<const std::uint8_t*>(in);
    auto* dst = reinterpret_cast<std::uint8_t*>(out);
    const auto fade = [flip](std::uint8_t c, std::uint16_t by) {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(((c ^ flip) * by + 128u) >> 8) ^ flip);
    };
    for (int i = 0; i < n; ++i) {
        dst[4 * i] = fade(src[4 * i], w[0]);
        dst[4 * i + 1] = fade(src[4 * i + 1], w[1]);
        dst[4 * i + 2] = fade(src[4 * i + 2], w[2]);
        dst[4 * i + 3] = fade(src[4 * i + 3], w[3]);
    }
}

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
    for (std::size_t c = 0; c < 3; ++c) t.weight[c] = static_cast<std::uint16_t>(std::lround(weight[c] * 256));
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
