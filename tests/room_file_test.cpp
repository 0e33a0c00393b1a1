// Damaged room maps: each is refused with a DataError that names the map file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runner/game_data.h"
#include "runner/layer_data.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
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
        std::string said = {};  // more of the message, when it matters
    };
    const std::string layers = R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"name": )";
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
        {"object that is a number",
         R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [{"name": "Things",
             "type": "objectgroup", "objects": [5], "properties": [{"name": "depth", "value": 0}]}]})"},
        {"cell beyond 32 bits", map_text("", R"("width": 2, "height": 2, "data": [4294967296, 0, 0, 0])")},
        // 4097 x 4096 = 16781312 cells, over the 2^24 = 16777216 a room may have.
        {"map of more cells than a room may have",
         R"({"width": 4097, "height": 4096, "tilewidth": 16, "tileheight": 16, "layers": []})"},
        // Words of the map that its messages repeat are quoted: control codes spelt out, a long
        // word cut to 60 characters.
        {"layer name with control codes",
         layers + R"("\u001b[2J", "type": "tilelayer", "width": 1, "height": 1, "data": [0]}]})",
         "layer \"\\x1b[2J\" has no int property \"depth\""},
        {"object type of 100 letters",
         layers + R"("Things", "type": "objectgroup", "properties": [{"name": "depth", "value": 0}],
             "objects": [{"type": ")" + std::string(100, 'K') + R"(", "x": 0, "y": 0}]}]})",
         "layer \"Things\": an object of type \"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK…\", which the game does not have"},
        {"background colour of bell codes", map_text(R"("backgroundcolor": "#\u0007\u0007\u0007\u0007\u0007\u0007",)"),
         "the background colour \"#\\x07\\x07\\x07\\x07\\x07\\x07\" is not #RRGGBB"},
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
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not a DataError: " << e.what();
        }
    }
}

TEST(RoomFile, AMapOfAsManyCellsAsARoomMayHaveIsRead) {
    TempFolder folder;
    write_file(folder / "room.tmj", R"({"width": 4096, "height": 4096, "tilewidth": 16, "tileheight": 16, "layers": []})");
    GameData data;
    const RoomData room = load_room(folder / "room.tmj", data, {});
    EXPECT_EQ(room.width, 65536);
}

// A layer's cells in each of Tiled's layer formats. The four cells are tile 1, tile 2 mirrored,
// an empty cell and tile 3 flipped: ids 1, 0x80000002, 0, 0x40000003, whose little-endian words
// are 01 00 00 00 | 02 00 00 80 | 00 00 00 00 | 03 00 00 40, in base64 "AQAAAAIAAIAAAAAAAwAAQA==".
// The compressed texts were made from those 16 bytes with Python's zlib and gzip modules.
struct LayerFormat {
    const char* name;
    const char* members;  // the layer's "data" and how it is encoded
};
void PrintTo(const LayerFormat& c, std::ostream* os) { *os << c.name; }

const LayerFormat kLayerFormats[] = {
    {"CsvArray", R"("data": [1, 2147483650, 0, 1073741827])"},
    {"CsvNamed", R"("encoding": "csv", "data": [1, 2147483650, 0, 1073741827])"},
    {"Base64", R"("encoding": "base64", "data": "AQAAAAIAAIAAAAAAAwAAQA==")"},
    {"Base64Uncompressed", R"("encoding": "base64", "compression": "", "data": "AQAAAAIAAIAAAAAAAwAAQA==")"},
    {"Base64Zlib", R"("encoding": "base64", "compression": "zlib", "data": "eNpjZGBgYGJgaABSDMwMDA4ABQQAxw==")"},
    {"Base64Gzip",
     R"("encoding": "base64", "compression": "gzip", "data": "H4sIAAAAAAACA2NkYGBgYmBoAFIMzAwMDgBqqtSsEAAAAA==")"},
};

class LayerDataFormat : public ::testing::TestWithParam<LayerFormat> {};

TEST_P(LayerDataFormat, GivesTheTileIdsWithTheirFlips) {
    const nlohmann::json layer = nlohmann::json::parse(std::string("{") + GetParam().members + "}");
    EXPECT_EQ(decode_layer_data(layer, 4), (std::vector<std::uint32_t>{1, 0x80000002u, 0, 0x40000003u}));
}

INSTANTIATE_TEST_SUITE_P(Tiled, LayerDataFormat, ::testing::ValuesIn(kLayerFormats),
                         [](const ::testing::TestParamInfo<LayerFormat>& info) { return std::string(info.param.name); });

// Damaged layer data in a 2 x 2 layer: refused with a DataError naming the map, the layer and
// what is wrong. The compressed texts are Python's zlib of the words named.
struct DamagedLayer {
    const char* name;
    const char* cells;   // the layer's size and data
    const char* reason;  // a part of the message
};
void PrintTo(const DamagedLayer& c, std::ostream* os) { *os << c.name; }

const DamagedLayer kDamagedLayers[] = {
    {"CsvOneCellShort", R"("width": 2, "height": 2, "data": [1, 0, 0])", "holds 3 cells, not 4 cells"},
    {"CsvNegativeId", R"("width": 2, "height": 2, "data": [1, -1, 0, 0])", "not a tile id: \"-1\""},
    // The cell as the file wrote it, a text of 80 letters in its quotes: cut to 60 characters.
    {"CsvCellAsALongText", R"("width": 2, "height": 2, "data": [1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, 0])",
     "not a tile id: \"\\\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\""},
    {"CsvIdBeyond32Bits", R"("width": 2, "height": 2, "data": [1, 4294967296, 0, 0])", "not a tile id"},
    {"CsvDataAsText", R"("width": 2, "height": 2, "data": "1,0,0,0")", "not an array"},
    {"UnknownEncoding", R"("width": 2, "height": 2, "encoding": "xml", "data": "")", "encoding \"xml\""},
    {"EncodingWithTerminalCodes", R"("width": 2, "height": 2, "encoding": "\u001b]0;x\u0007", "data": "")",
     "encoding \"\\x1b]0;x\\x07\";"},
    {"Base64DataAsNumbers", R"("width": 2, "height": 2, "encoding": "base64", "data": [1, 0, 0, 0])", "not text"},
    {"Base64StrayLetter", R"("width": 2, "height": 2, "encoding": "base64", "data": "AQAA*AIAAIAAAAAAAwAAQA==")",
     "letter 5 (code 42)"},
    {"Base64CutMidLetter", R"("width": 2, "height": 2, "encoding": "base64", "data": "AQAAA")", "5 letters"},
    {"Base64OneWordShort", R"("width": 2, "height": 2, "encoding": "base64", "data": "AQAAAAIAAIAAAAAA")",
     "holds 12 bytes"},
    {"Base64OneWordLong", R"("width": 2, "height": 2, "encoding": "base64", "data": "AQAAAAIAAIAAAAAAAwAAQAUAAAA=")",
     "holds 20 bytes"},
    {"Zstd", R"("width": 2, "height": 2, "encoding": "base64", "compression": "zstd", "data": "")",
     "compressed with \"zstd\""},
    {"ZlibDamaged",
     R"("width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": "eNqcZGBgYGJgaABSDMwMDA4ABQQAxw==")",
     "damaged or cut short zlib data"},
    {"ZlibCutShort",
     R"("width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": "eNpjZGBgYGJgaABSDMwMDA==")",
     "damaged or cut short zlib data"},
    {"ZlibOfFiveWords",
     R"("width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": "eNpjZGBgYGJgaABSDMwMDA6sQBoACDQAzA==")",
     "inflates to more than 4 cells"},
    {"ZlibOfThreeWords",
     R"("width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": "eNpjZGBgYGJgaABSDAACqACE")",
     "inflates to 12 bytes"},
    {"ZlibWithBytesAfterIt",
     R"("width": 2, "height": 2, "encoding": "base64", "compression": "zlib", "data": "eNpjZGBgYGJgaABSDMwMDA4ABQQAx0E=")",
     "bytes after"},
    // A layer the size of no map of 2 x 2 tiles: refused before its ten billion cells are made room for.
    {"LayerOfTenBillionCellsInASmallMap",
     R"("width": 100000, "height": 100000, "encoding": "base64", "compression": "zlib", "data": "eNrtwTEBAAAAwqD1T20MH6AAAACAtwEPoAAB")",
     "is 100000 x 100000 tiles, larger than the map's 2 x 2 tiles"},
    {"LayerOneColumnWiderThanItsMap", R"("width": 3, "height": 2, "data": [0, 0, 0, 0, 0, 0])",
     "larger than the map's"},
};

class DamagedLayerData : public ::testing::TestWithParam<DamagedLayer> {};

TEST_P(DamagedLayerData, IsRefusedNamingTheFileAndTheLayer) {
    TempFolder folder;
    const auto file = folder / "broken.tmj";
    write_file(file, map_text("", GetParam().cells));
    GameData data;
    try {
        load_room(file, data, {});
        ADD_FAILURE() << "the map was accepted";
    } catch (const DataError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(file.string() + ": layer \"Tiles\" ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a DataError: " << e.what();
    }
}

// 4000 zero bytes in 27: ten billion cells cannot come of them, and are not made room for.
TEST(LayerData, CompressedDataTooShortForItsCellsIsRefusedBeforeInflating) {
    const nlohmann::json layer = nlohmann::json::parse(
        R"({"encoding": "base64", "compression": "zlib", "data": "eNrtwTEBAAAAwqD1T20MH6AAAACAtwEPoAAB"})");
    try {
        decode_layer_data(layer, 10'000'000'000u);
        ADD_FAILURE() << "the layer was accepted";
    } catch (const LayerDataError& e) {
        EXPECT_NE(std::string(e.what()).find("too few for 10000000000 cells"), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Tiled, DamagedLayerData, ::testing::ValuesIn(kDamagedLayers),
                         [](const ::testing::TestParamInfo<DamagedLayer>& info) { return std::string(info.param.name); });

// A data folder holding the stage's two tile sets, in rooms/ as the stage has them and their
// pictures in tilesets/.
class StageTileSets {
public:
    StageTileSets() {
        const fs::path built = QM_DATA_DIR;
        fs::create_directories(folder / "rooms");
        for (const char* name : {"orvak_terrain", "orvak_collision"})
            fs::copy_file(built / "rooms" / (std::string(name) + ".tsj"), folder / "rooms" / (std::string(name) + ".tsj"));
        fs::create_directory_symlink(built / "tilesets", folder / "tilesets");
        data.dir = folder.path();
    }
    fs::path room() const { return folder / "rooms" / "room.tmj"; }

    TempFolder folder;
    GameData data;
};

// Tile ids against the stage's two tile sets, collision from id 1 and terrain from id 767: a
// layer's tiles come from one set, taken as their ids less its first id, flips kept.
constexpr const char* kTwoTileSets = R"("tilesets": [{"firstgid": 767, "source": "orvak_terrain.tsj"},
                                                   {"firstgid": 1, "source": "orvak_collision.tsj"}],)";

TEST(RoomFile, TileIdsAreTakenFromTheirOneTileSet) {
    StageTileSets stage;
    GameData& data = stage.data;
    // 767 and 768 are the terrain set's tiles 0 and 1; 2147484416 is 768 mirrored (0x80000000 + 768).
    write_file(stage.room(), map_text(kTwoTileSets, R"("width": 2, "height": 2, "data": [0, 767, 2147484416, 0])"));
    const RoomData room = load_room(stage.room(), data, {});
    ASSERT_EQ(room.tileLayers.size(), 1u);
    const TileLayer& layer = room.tileLayers[0];
    ASSERT_GE(layer.tileset, 0);
    EXPECT_EQ(data.tilesets[static_cast<std::size_t>(layer.tileset)].name, "orvak_terrain");
    EXPECT_EQ(layer.map.cells, (std::vector<TileData>{0, make_tile(0, false, false), make_tile(1, true, false), 0}));
}

TEST(RoomFile, TileIdsOfNoOrTwoTileSetsOrRotatedAreRefused) {
    const struct {
        const char* data;
        const char* reason;
    } cases[] = {
        {"[1, 767, 0, 0]", "mixes tiles of two tile sets"},
        {"[767, 0, 0, 1]", "mixes tiles of two tile sets"},
        {"[536871679, 0, 0, 0]", "rotated tile"},  // 767 with the diagonal bit 0x20000000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        StageTileSets stage;
        write_file(stage.room(), map_text(kTwoTileSets, std::string(R"("width": 2, "height": 2, "data": )") + c.data));
        try {
            load_room(stage.room(), stage.data, {});
            ADD_FAILURE() << "the map was accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    TempFolder folder;
    write_file(folder / "room.tmj", map_text("", R"("width": 2, "height": 2, "data": [0, 5, 0, 0])"));
    GameData data;
    EXPECT_THROW(load_room(folder / "room.tmj", data, {}), DataError);  // no tile set at all
}

}  // namespace
}  // namespace qm
