// A tile layer's cells as a Tiled map stores them: its "data", either a JSON array of tile ids
// (Tiled's CSV layer format) or, with "encoding": "base64", the ids as little-endian 32-bit words
// in base64, raw or with "compression": "zlib" or "gzip". The stage keeps its layers compressed:
// a third of a million cells a layer read as JSON numbers cost most of the game's start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace qm {

// What is wrong with a layer's data, in words that follow the layer's name.
struct LayerDataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The layer's global tile ids (flip bits included), exactly `cells` of them, row-major.
// Sizes are checked before anything is allocated for them. Throws LayerDataError.
std::vector<std::uint32_t> decode_layer_data(const nlohmann::json& layer, std::size_t cells);

}  // namespace qm
