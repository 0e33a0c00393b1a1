// Measures of a mixed sound as the game outputs it, for the tests that listen to a whole run:
// the loudest sample, the standing offset of each channel, and the largest jump between
// neighbouring samples round a moment (where a sound starts or stops).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "runner/sound_decoder.h"

namespace qm::testing {

inline constexpr std::size_t kSamplesPerFrame = 800;  // one game frame at 48000 Hz and 60 frames a second
// The largest 16-bit sample, the mark of a clipped output.
inline constexpr double kFullScale = 32767.0 / 32768;

inline double peak_of(const SoundBuffer& b) {
    double peak = 0;
    for (float s : b.samples) peak = std::max(peak, std::fabs(static_cast<double>(s)));
    return peak;
}

// The mean of one channel (0 left, 1 right): a standing offset.
inline double mean_of(const SoundBuffer& b, std::size_t channel) {
    double sum = 0;
    for (std::size_t i = channel; i < b.samples.size(); i += 2) sum += b.samples[i];
    return b.frames() ? sum / static_cast<double>(b.frames()) : 0.0;
}

// The largest jump between neighbouring samples of either channel over sample frames
// [from, to), the jump into `from` included.
inline double largest_step(const SoundBuffer& b, std::size_t from, std::size_t to) {
    double step = 0;
    to = std::min(to, b.frames());
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        for (std::size_t c = 0; c < 2; ++c)
            step = std::max(step, std::fabs(static_cast<double>(b.samples[2 * i + c]) - b.samples[2 * (i - 1) + c]));
    return step;
}

}  // namespace qm::testing
