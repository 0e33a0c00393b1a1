// A fresh, empty save folder and data folder for one test, removed afterwards. The file services
// point at them for the test's length.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runner/files.h"

namespace qm::testing {

class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmoor-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        saveDir = root / "save";
        dataDir = root / "data";
        std::filesystem::create_directories(dataDir);
        files_configure(dataDir, saveDir);
    }
    void TearDown() override {
        files_configure({}, {});
        std::filesystem::remove_all(root);
    }

    static void writeFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path root, saveDir, dataDir;
};

}  // namespace qm::testing
