// Folders and files of one test: a fresh, empty temporary folder removed with all it holds
// afterwards, whole-file reads and writes, and a save folder and data folder that the file
// services point at for the test's length.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/files.h"

namespace qm::testing {

// A new empty folder under the system's temporary folder, named "<prefix>-XXXXXX".
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "quillmoor-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes as the whole file, making its folder first.
inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names of what the folder holds, in the order the system lists them.
inline std::vector<std::string> file_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        saveDir = root / "save";
        dataDir = root / "data";
        std::filesystem::create_directories(dataDir);
        files_configure(dataDir, saveDir);
    }
    void TearDown() override { files_configure({}, {}); }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) { write_file(path, bytes); }
    static std::string readFile(const std::filesystem::path& path) { return read_file(path); }

    TempFolder folder;
    std::filesystem::path root, saveDir, dataDir;
};

}  // namespace qm::testing
