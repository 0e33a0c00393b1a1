// Damaged room maps: each is refused with a DataError that names the map file.
#include <gtest/gtest.h>

#include <string>

#include "runner/game_data.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

using testing::TempFolder;
using testing::write_file;

// A 2 x 2 map of 16 px tiles with one tile layer: `top` goes in front of the map's members, and
// `cells` gives the layer's size and cells (four empty ones when not given).
std::string map_text(const std::string& top,
                     const std::string& cells = R"("width": 2, "height": 2, "data": [0, 0, 0, 0])") {
    return "{" + top +
           R"("width": 2, "height": 2, "tilewidth": 16, "tileheight": 16,
               "layers": [{"name": "Tiles", "type": "tilelayer", )" + cells +
           R"(, "properties": [{"name": "depth", "type": "int", "value": 0}]}]})";
}

TEST(RoomFile, BackgroundColourIsReadAsRedInTheLowByte) {
    TempFolder folder;
    write_file(folder / "room.tmj", map_text(R"("backgroundcolor": "#102030",)"));
    GameData data;
    const RoomData room = load_room(folder / "room.tmj", data, {});
    EXPECT_EQ(room.backgroundColour, 0x302010);
}

TEST(RoomFile, DamagedMapIsRefusedNamingTheFile) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"background colour that is not hex", map_text(R"("backgroundcolor": "#zz2030",)")},
        {"background colour with a stray letter", map_text(R"("backgroundcolor": "#1020g0",)")},
        {"tile set source that is not text", map_text(R"("tilesets": [{"firstgid": 1, "source": 5}],)")},
        // -1 x -4 cells make 4 when multiplied as sizes.
        {"tile layer of negative size", map_text("", R"("width": -1, "height": -4, "data": [0, 0, 0, 0])")},
        // Numbers no int holds: 2^31 - 1 columns of 16 px are 2^35 px.
        {"map wider than a room can be",
         R"({"width": 2147483647, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": []})"},
        {"map width beyond a whole number",
         R"({"width": 1e300, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": []})"},
        {"tile width of 2^31", R"({"width": 1, "height": 1, "tilewidth": 2147483648, "tileheight": 16, "layers": []})"},
        {"layer depth beyond a whole number",
         R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"name": "Things",
             "type": "objectgroup", "objects": [], "properties": [{"name": "depth", "value": -1e300}]}]})"},
        {"cell beyond 32 bits", map_text("", R"("width": 2, "height": 2, "data": [4294967296, 0, 0, 0])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const auto file = folder / "broken.tmj";
        write_file(file, c.text);
        GameData data;
        try {
            load_room(file, data, {});
            ADD_FAILURE() << "the map was accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a DataError: " << e.what();
        }
    }
}

}  // namespace
}  // namespace qm
