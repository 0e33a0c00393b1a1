// Tile set files (.tsj) a room names: every tile they describe must be cut from inside their
// picture, whatever numbers the file holds.
#include <gtest/gtest.h>

#include <string>

#include "runner/game_data.h"
#include "tests/picture_file.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using testing::TempFolder;
using testing::write_file;

struct TileSetCase {
    const char* name;
    const char* sizes;   // the tile set's tile size, columns and count
    const char* reason;  // a part of the refusal; null for a tile set that is read
};

// Every case has a 32 x 16 px picture: two 16 x 16 tiles side by side.
const TileSetCase kTileSets[] = {
    {"TwoTilesFillingThePicture", R"("tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 2)", nullptr},
    {"OneTileOfTwoColumns", R"("tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 1)", nullptr},
    // 3 columns of 16 px are 48 px.
    {"ColumnsWiderThanThePicture", R"("tilewidth": 16, "tileheight": 16, "columns": 3, "tilecount": 3)",
     "need 48 x 16 px, but its picture is 32 x 16 px"},
    // 3 tiles in rows of 2 take 2 rows, 32 px.
    {"RowsTallerThanThePicture", R"("tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 3)",
     "need 32 x 32 px"},
    // 65536 x 65536 = 2^32, which an int holds as 0.
    {"ColumnsTimesTileWidthBeyondAnInt", R"("tilewidth": 65536, "tileheight": 16, "columns": 65536, "tilecount": 1)",
     "need 4294967296 x 16 px"},
    // 65536 tiles in one column are 65536 rows of 65536 px: 2^32 again.
    {"RowsTimesTileHeightBeyondAnInt", R"("tilewidth": 16, "tileheight": 65536, "columns": 1, "tilecount": 65536)",
     "need 16 x 4294967296 px"},
    // (2^31 - 1 + 1) / 2 = 2^30 rows of 16 px; the count plus the columns already passes 2^31.
    {"CountAtTheIntLimit", R"("tilewidth": 16, "tileheight": 16, "columns": 2, "tilecount": 2147483647)",
     "need 32 x 17179869184 px"},
    {"NoColumns", R"("tilewidth": 16, "tileheight": 16, "columns": 0, "tilecount": 2)", "must be positive"},
};

void PrintTo(const TileSetCase& c, std::ostream* os) { *os << c.name; }

class TileSetFile : public ::testing::TestWithParam<TileSetCase> {};

TEST_P(TileSetFile, IsReadOnlyWhenItsTilesLieInItsPicture) {
    TempFolder folder;
    const auto tileset = folder / "rooms" / "set.tsj";
    write_file(tileset, std::string("{") + GetParam().sizes + R"(, "image": "../tilesets/set.png"})");
    testing::write_png(folder / "tilesets" / "set.png", 32, 16);
    write_file(folder / "rooms" / "room.tmj",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [],
                   "tilesets": [{"firstgid": 1, "source": "set.tsj"}]})");
    GameData data;
    data.dir = folder.path();
    try {
        load_room(folder / "rooms" / "room.tmj", data, {});
        EXPECT_EQ(GetParam().reason, nullptr) << "the tile set was read";
    } catch (const DataError& e) {
        const std::string message = e.what();
        ASSERT_NE(GetParam().reason, nullptr) << message;
        EXPECT_EQ(message.rfind(tileset.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TileSetFile, ::testing::ValuesIn(kTileSets),
                         [](const ::testing::TestParamInfo<TileSetCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
