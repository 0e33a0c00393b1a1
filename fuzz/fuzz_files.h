// What the loader fuzzers share: a scratch folder of their own, the fuzzer's bytes written there
// as the file a player could have edited or damaged, and the one way a loader may turn a file
// down - an exception whose message names the file. Anything else (a crash, a hang, a sanitizer
// report, an exception that does not say which file) stops the fuzzer with the input that did it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qm::fuzz {

namespace fs = std::filesystem;

// A folder for this process, removed when it ends.
inline const fs::path& scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "quillmoor-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return fs::path(pattern);
    }();
    return dir;
}

inline void write_file(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

[[noreturn]] inline void fault(const std::string& what) {
    std::fprintf(stderr, "FUZZ FAULT: %s\n", what.c_str());
    std::abort();
}

// Runs the load; a refusal must name `name` (a file name or a part of its path).
template <class Load>
void load_or_refuse_naming(std::string_view name, Load&& load) {
    try {
        load();
    } catch (const std::exception& e) {
        if (std::string_view(e.what()).find(name) == std::string_view::npos)
            fault("a refusal that does not name " + std::string(name) + ": " + e.what());
    }
}

}  // namespace qm::fuzz
