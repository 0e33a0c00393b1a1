// A sprite's origin and bounding box as the manifest gives them: numbers that would overflow the
// box's arithmetic, or a box outside the image, are refused naming the manifest.
#include <gtest/gtest.h>

#include <string>

#include "runner/game_data.h"
#include "tests/picture_file.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using testing::TempFolder;
using testing::write_file;

struct BoxCase {
    const char* name;
    const char* numbers;  // the sprite's "origin" and "bbox" members
    const char* reason;   // a part of the refusal; null for a sprite that is read
};

// Every sprite is one 16 x 16 px image: the box runs from 0 to 15 each way.
const BoxCase kBoxes[] = {
    {"WholeImage", R"("origin": [8, 8], "bbox": [0, 0, 15, 15])", nullptr},
    {"OnePixel", R"("origin": [0, 0], "bbox": [15, 15, 15, 15])", nullptr},
    // 2^24 = 16777216 px either way is the farthest an origin may lie.
    {"OriginAtTheFarthest", R"("origin": [16777216, -16777216])", nullptr},
    {"OriginAtTheIntLimit", R"("origin": [2147483647, 0])", "\"origin\" [2147483647, 0] lies more than 16777216 px"},
    {"OriginPastTheFarthest", R"("origin": [0, -16777217])", "\"origin\" [0, -16777217] lies more than"},
    {"BoxRightAtTheIntLimit", R"("bbox": [0, 0, 2147483647, 15])",
     "\"bbox\" [0, 0, 2147483647, 15] is not [left, top, right, bottom] inside its 16 x 16 px image"},
    {"BoxLeftAtTheIntLimit", R"("bbox": [-2147483648, 0, 15, 15])", "\"bbox\" [-2147483648, 0, 15, 15] is not"},
    {"BoxOnePixelPastTheImage", R"("bbox": [0, 0, 15, 16])", "\"bbox\" [0, 0, 15, 16] is not"},
    {"BoxInsideOut", R"("bbox": [9, 0, 8, 15])", "\"bbox\" [9, 0, 8, 15] is not"},
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class SpriteBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(SpriteBox, IsReadOnlyInsideTheImageAndWithinReach) {
    TempFolder folder;
    testing::write_png(folder / "s.png", 16, 16);
    write_file(folder / "room.tmj", R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": []})");
    write_file(folder / "manifest.json", std::string(R"({"sprites": [{"index": 0, "name": "S", "file": "s.png", )") +
                                             GetParam().numbers +
                                             R"(}], "rooms": [{"index": 0, "name": "R", "file": "room.tmj"}]})");
    try {
        const GameData data = GameData::load(folder.path(), {});
        EXPECT_EQ(GetParam().reason, nullptr) << "the sprite was read";
        ASSERT_NE(data.sprite(0), nullptr);
    } catch (const DataError& e) {
        const std::string message = e.what();
        ASSERT_NE(GetParam().reason, nullptr) << message;
        EXPECT_EQ(message.rfind((folder / "manifest.json").string() + ": sprite 0: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Manifest, SpriteBox, ::testing::ValuesIn(kBoxes),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
