// Tile tables for the sensor tests: hand-made height and width columns, and the bytes of the
// collision data set files the build ships.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/globals.h"

namespace qm::testing {

// Every entry the same: 0 an empty shape, 16 a full one.
inline TileColumns filled(int value) {
    TileColumns t{};
    t.fill(static_cast<std::uint8_t>(value));
    return t;
}

// The last `count` entries full (16), the rest empty: the widths of a flat step `count` high.
inline TileColumns bottom_rows(int count) {
    TileColumns t{};
    for (int r = 16 - count; r < 16; ++r) t[static_cast<std::size_t>(r)] = 16;
    return t;
}

// A file of the built data folder's tiledata/, whole; empty when it cannot be read.
inline std::vector<std::uint8_t> tiledata_bytes(const std::string& name) {
    std::ifstream in(std::filesystem::path(QM_DATA_DIR) / "tiledata" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace qm::testing
