// A PNG picture of a given size written for a test, every pixel one opaque colour.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <stb_image_write.h>

namespace qm::testing {

inline void write_png(const std::filesystem::path& file, int width, int height) {
    std::filesystem::create_directories(file.parent_path());
    const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                            0xFF336699u);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, pixels.data(), width * 4))
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace qm::testing
