// The room's tile collision set-up and the loader of its three tables.
#include <gtest/gtest.h>

#include "collision/tile_data.h"
#include "framework/objects.h"
#include "probe_game.h"
#include "save_folder.h"

namespace qm {
namespace {

// Compared as a whole with the recorded message, so the space before the line break counts too.
constexpr const char* kNoTileData = "NO COLLISION TILEDATA FOUND! \nPlease, setup the collision in CollisionSetup() script";
constexpr const char* kOutsideFramework =
    "WARNING: tile_data_set function has been called outside of Framework controller! Skipping...\n";

// Loader tests write files under tiledata in the data or save folder, name a suffix and shape
// count with useDataSet, call load_tile_tables and then read the global tables. Set-up tests go
// through CollisionSetup or tile_data_set and need a Framework instance as the caller.
class TileDataTest : public testing::SaveFolderTest, public testing::ProbeWorld {
protected:
    // Rooms are filled before start(). Room 0, the stage room and room 5 each get a Framework and
    // a Player, so the two look-ups below still find one after enter().
    void SetUp() override {
        SaveFolderTest::SetUp();
        addProbes<obj::Framework, obj::Player, obj::Stage>();
        place(0, obj::Framework, 0);
        place(0, obj::Player, 1);
        // The stage room: a picture layer, then collision layer B before A.
        for (const char* name : {"Pictures", "CollisionLayerB", "CollisionLayerA"}) {
            TileLayer layer;
            layer.name = name;
            layer.map.columns = 2;
            layer.map.rows = 1;
            // The size is read before the push, so Pictures gets tile 1, CollisionLayerB tile 2
            // and CollisionLayerA tile 3. A different first cell in each layer lets a test tell
            // which layer an id reads.
            layer.map.cells = {make_tile(static_cast<int>(room(rooms::StartRoom).tileLayers.size()) + 1, false, false), 0};
            room(rooms::StartRoom).tileLayers.push_back(layer);
        }
        for (int r : {rooms::StartRoom, 5}) {
            place(r, obj::Framework, 0);
            place(r, obj::Player, 1);
        }
        start();
    }
    // The room change is checked after one frame has run. A failed ASSERT here returns from this
    // helper alone; the calling test goes on.
    void enter(int r) {
        runner->room_goto(r);
        runner->runFrame();
        ASSERT_EQ(runner->room(), r);
    }
    // Looks the instance up anew on each call and dereferences the result, so the object must
    // exist at that moment.
    Instance& framework() { return *runner->find_first(obj::Framework); }
    Instance& player() { return *runner->find_first(obj::Player); }

    void dataFile(const std::string& name, const std::string& bytes) { writeFile(dataDir / "tiledata" / name, bytes); }
    // Same relative path as dataFile but under the save folder, which lets a test supply both
    // copies of one table.
    void savedFile(const std::string& name, const std::string& bytes) { writeFile(saveDir / "tiledata" / name, bytes); }
    // A file of n bytes, byte i being f(i) truncated to 8 bits.
    template <class F>
    static std::string bytes(std::size_t n, F f) {
        std::string s(n, '\0');
        // The inner cast reduces the value modulo 256, and the outer one keeps those bits where
        // char is signed: 200 is stored as byte 0xC8.
        for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(static_cast<unsigned char>(f(i)));
        return s;
    }
    // Sets the global directly rather than through tile_data_set, so loader tests need neither a
    // Framework caller nor a room with collision layers. TileLayers is left as it was.
    static void useDataSet(const std::string& suffix, Real count) { global.TileData = TileDataSet{suffix, count}; }
    // The list grows over the whole test; a later load does not empty it.
    const std::vector<std::string>& messages() { return headless_messages(*platform); }
};

// --- the data set of the room ------------------------------------------------------------------

TEST_F(TileDataTest, CollisionSetupChoosesTheStageDataSetOnlyInTheStageRoom) {
    // Both globals start filled, so the two EXPECT_FALSE checks below show that the set-up cleared
    // them.
    global.TileData = TileDataSet{"Old", 1};
    global.TileLayers = TileLayerSet{};
    CollisionSetup(framework());
    EXPECT_FALSE(global.TileData);
    EXPECT_FALSE(global.TileLayers);

    enter(rooms::StartRoom);
    CollisionSetup(framework());
    ASSERT_TRUE(global.TileData);
    EXPECT_EQ(global.TileData->DataSuffix, "Orvak");
    EXPECT_EQ(global.TileData->ShapeCount, 255);
    ASSERT_TRUE(global.TileLayers);
    // Slot 0 is layer A although the room lists B first: the slots follow the names asked for, not
    // the order of the room's layers.
    EXPECT_EQ(global.TileLayers->name[0], "CollisionLayerA");
    EXPECT_EQ(global.TileLayers->name[1], "CollisionLayerB");
    // Each id reads its own layer: layer A's first cell holds tile 3, layer B's tile 2.
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[0], 0, 0), 3);
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[1], 0, 0), 2);

    // Going on from the stage room shows that its data set does not survive set-up in a room
    // without one.
    enter(5);
    CollisionSetup(framework());
    EXPECT_FALSE(global.TileData);
    EXPECT_FALSE(global.TileLayers);
}

TEST_F(TileDataTest, ClearingWorksFromAnyObjectWithoutAWarning) {
    useDataSet("Orvak", 255);
    global.TileLayers = TileLayerSet{};
    ::testing::internal::CaptureStderr();
    // noone in place of a suffix asks for clearing, and that path skips the caller check: the same
    // player passing a real suffix gets the warning.
    tile_data_set(player(), Real(noone), 0, "", "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(global.TileData);
    EXPECT_FALSE(global.TileLayers);
}

TEST_F(TileDataTest, ADataSetFromAnotherObjectChangesNothingAndWarns) {
    enter(rooms::StartRoom);
    // The seeded values differ from those requested and the layers start unset, so a partial write
    // to either global would show.
    useDataSet("Keep", 7);
    global.TileLayers.reset();
    ::testing::internal::CaptureStderr();
    tile_data_set(player(), "Orvak", 255, "CollisionLayerA", "CollisionLayerB");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), kOutsideFramework);
    ASSERT_TRUE(global.TileData);
    EXPECT_EQ(global.TileData->DataSuffix, "Keep");
    EXPECT_EQ(global.TileData->ShapeCount, 7);
    EXPECT_FALSE(global.TileLayers);

    ::testing::internal::CaptureStderr();
    // Still in the stage room, where the hook asks for a real data set. In another room it would
    // clear instead, and no warning would come.
    CollisionSetup(player());  // the room hook called from the wrong object alike
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), kOutsideFramework);
    EXPECT_EQ(global.TileData->DataSuffix, "Keep");
}

TEST_F(TileDataTest, ALayerTheRoomLacksReadsMinusOneEverywhere) {
    enter(rooms::StartRoom);
    tile_data_set(framework(), "Orvak", 255, "NoSuchLayer", "CollisionLayerA");
    ASSERT_TRUE(global.TileLayers);
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[0], 0, 0), -1);
    // This cell would read 0 in a layer that exists, so -1 tells a missing layer from an empty
    // tile.
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[0], 1, 0), -1);
    // Layer A was passed as the second name, so its tile 3 is read through slot 1.
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[1], 0, 0), 3);
    EXPECT_EQ(runner->tilemap_get(global.TileLayers->tilemap[1], 2, 0), -1);  // outside the map
}

// --- the three tables --------------------------------------------------------------------------

TEST_F(TileDataTest, CompleteFilesGiveCountPlusOneRows) {
    dataFile("anglemapT.bin", bytes(256, [](std::size_t i) { return i; }));
    // Byte i belongs to record i / 16, column i % 16: byte 35 is record 2, column 3, and holds 5.
    // The modulo 17 keeps each value within 0 to 16 pixels.
    dataFile("heightmapT.bin", bytes(4096, [](std::size_t i) { return (i / 16 + i % 16) % 17; }));
    // The factor 3 makes widths differ from heights, so swapped tables would fail: record 1,
    // column 0 is 3 here and 1 there.
    dataFile("widthmapT.bin", bytes(4096, [](std::size_t i) { return (3 * (i / 16) + i % 16) % 17; }));
    useDataSet("T", 255);
    load_tile_tables();

    ASSERT_EQ(global.TileAngle.size(), 256u);
    ASSERT_EQ(global.TileHeights.size(), 256u);
    ASSERT_EQ(global.TileWidths.size(), 256u);
    EXPECT_EQ(global.TileAngle[0], 360);  // no byte gives 0
    // The angle is 360 - byte * 360 / 256, so byte 64 gives 360 - 90. One step is 1.40625, which a
    // double holds exactly, hence the plain equality below.
    EXPECT_EQ(global.TileAngle[64], 270);
    EXPECT_EQ(global.TileAngle[128], 180);
    EXPECT_EQ(global.TileAngle[192], 90);
    EXPECT_EQ(global.TileAngle[255].value(), 1.40625);
    EXPECT_EQ(global.TileAngle[1].value(), 358.59375);
    for (int j = 0; j < 256; ++j) {
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(global.TileHeights[j][k], (j + k) % 17) << j << "," << k;
            EXPECT_EQ(global.TileWidths[j][k], (3 * j + k) % 17) << j << "," << k;
        }
    }
    EXPECT_TRUE(messages().empty());
}

TEST_F(TileDataTest, TheShapeCountDecidesHowManyRowsAreRead) {
    dataFile("anglemapT.bin", bytes(256, [](std::size_t) { return 128; }));
    dataFile("heightmapT.bin", bytes(4096, [](std::size_t) { return 16; }));
    // Three shapes plus the empty shape 0 make four records, far fewer than the files hold.
    useDataSet("T", 3);
    load_tile_tables();
    EXPECT_EQ(global.TileAngle.size(), 4u);
    EXPECT_EQ(global.TileHeights.size(), 4u);
}

TEST_F(TileDataTest, RowsBeyondAShortFileAreZero) {
    dataFile("anglemapT.bin", bytes(100, [](std::size_t) { return 64; }));
    // 4000 / 16 = 250, so records 0 to 249 are whole and record 250 would begin right at the end
    // of the file.
    dataFile("heightmapT.bin", bytes(4000, [](std::size_t) { return 9; }));
    dataFile("widthmapT.bin", bytes(4096, [](std::size_t) { return 5; }));
    useDataSet("T", 255);
    ::testing::internal::CaptureStderr();
    load_tile_tables();
    // 256 records of 1 and of 16 bytes are 256 and 4096 bytes.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Tile data tiledata/anglemapT.bin is 100 bytes, short of the 256 of its 256 records: "
              "the records past its end are 0\n"
              "Tile data tiledata/heightmapT.bin is 4000 bytes, short of the 4096 of its 256 records: "
              "the records past its end are 0\n");

    ASSERT_EQ(global.TileAngle.size(), 256u);
    for (int j = 0; j < 100; ++j) EXPECT_EQ(global.TileAngle[j], 270) << j;
    // A byte 0 that was really read would give 360, so 0 marks a record that was never read.
    for (int j = 100; j < 256; ++j) EXPECT_EQ(global.TileAngle[j].value(), 0.0) << j;  // 0, not 360
    ASSERT_EQ(global.TileHeights.size(), 256u);
    for (int j = 0; j < 256; ++j)
        for (int k = 0; k < 16; ++k) EXPECT_EQ(global.TileHeights[j][k], j < 250 ? 9 : 0) << j << "," << k;
    ASSERT_EQ(global.TileWidths.size(), 256u);
    EXPECT_EQ(global.TileWidths[255][15], 5);
}

TEST_F(TileDataTest, ARecordThatBeginsInsideTheFileIsRead) {
    // 4001 bytes: record 250 begins at byte 4000, the last one; reads past the end give 0.
    dataFile("heightmapT.bin", bytes(4001, [](std::size_t) { return 9; }));
    useDataSet("T", 255);
    load_tile_tables();
    ASSERT_EQ(global.TileHeights.size(), 256u);
    TileColumns full;
    full.fill(9);
    EXPECT_EQ(global.TileHeights[249], full);
    // The initializer sets the first column and leaves the other 15 at zero, matching the one byte
    // this record has in the file.
    EXPECT_EQ(global.TileHeights[250], (TileColumns{9}));
    EXPECT_EQ(global.TileHeights[251], TileColumns{});
}

TEST_F(TileDataTest, AMissingFileLeavesItsTableEmptyAndSaysWhich) {
    dataFile("anglemapT.bin", bytes(256, [](std::size_t) { return 0; }));
    dataFile("widthmapT.bin", bytes(4096, [](std::size_t) { return 1; }));
    useDataSet("T", 255);
    global.TileHeights.assign(3, TileColumns{});  // last room's table goes
    ::testing::internal::CaptureStderr();
    load_tile_tables();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tile data tiledata/heightmapT.bin is missing: its table stays empty\n");
    // A missing file is reported on stderr alone, not as a message to the player.
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(global.TileAngle.size(), 256u);
    EXPECT_TRUE(global.TileHeights.empty());
    EXPECT_EQ(global.TileWidths.size(), 256u);
}

// A file in the save folder stands in for the game's own only when whole and valid. The game's
// heights are all 9; the save folder's are 5 where they are not the fault named.
struct SavedCopy {
    // Also the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string heights;  // the save folder's height file
    const char* says;     // the line about it; null when it is read
};

// A whole height file for 255 shapes: 256 records of 16 bytes, record 0 (the empty shape) zeros.
std::string saved_heights(std::size_t size, std::size_t at = std::string::npos, char value = 5) {
    std::string s(size, 5);
    // The min keeps the fill inside a string shorter than one record.
    std::fill_n(s.begin(), std::min<std::size_t>(16, size), 0);
    // The default npos is below no size, so without a given position no byte is changed.
    if (at < size) s[at] = value;
    return s;
}

// A whole file is 256 * 16 = 4096 bytes, and extra bytes are accepted; 4080 lacks one record. Byte
// 100 is record 6, column 4, where 17 is one over the limit. Byte 3 lies in record 0, where even a
// valid height of 1 is refused.
const SavedCopy kSavedCopies[] = {
    {"Whole", saved_heights(4096), nullptr},
    {"LongerThanWhole", saved_heights(4097), nullptr},
    {"Empty", "", "in the save folder is 0 bytes, not the whole 4096; the game's own is read"},
    {"OneRecordShort", saved_heights(4080), "in the save folder is 4080 bytes, not the whole 4096; the game's own is read"},
    {"AColumnOf17Pixels", saved_heights(4096, 100, 17),
     "in the save folder holds 17 at byte 100, over 16 pixels; the game's own is read"},
    {"PixelsInTheEmptyShape", saved_heights(4096, 3, 1),
     "in the save folder has pixels in record 0, the empty shape; the game's own is read"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SavedCopy. It prints the case name instead of the struct's raw bytes.
void PrintTo(const SavedCopy& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam() without a second Test base, which TileDataTest already
// brings.
class SavedTileData : public TileDataTest, public ::testing::WithParamInterface<SavedCopy> {};

TEST_P(SavedTileData, StandsInOnlyWhenWholeAndValid) {
    dataFile("heightmapT.bin", bytes(4096, [](std::size_t) { return 9; }));
    savedFile("heightmapT.bin", GetParam().heights);
    useDataSet("T", 255);
    ::testing::internal::CaptureStderr();
    load_tile_tables();
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(global.TileHeights.size(), 256u);
    // The other two files are missing and say so; the line about the heights is the one looked at.
    std::string heightLine;
    for (std::size_t at = 0, end; at < said.size(); at = end + 1) {
        // Without a further line break find returns npos; the min turns that into the end of the
        // text, and the loop then stops.
        end = std::min(said.find('\n', at), said.size());
        if (said.substr(at, end - at).find("heightmapT.bin") != std::string::npos) heightLine = said.substr(at, end - at);
    }
    // An accepted copy must leave no line about the heights at all, hence the empty string when
    // says is null.
    EXPECT_EQ(heightLine, GetParam().says ? std::string("Tile data tiledata/heightmapT.bin ") + GetParam().says : "");
    // Record 1 is used because record 0 is zeros in the saved copy. The faults at bytes 3 and 100
    // lie outside it, so a 9 here shows that the whole copy was refused, not just the bad record.
    EXPECT_EQ(global.TileHeights[1][0], GetParam().says ? 9 : 5);
}

INSTANTIATE_TEST_SUITE_P(SaveFolder, SavedTileData, ::testing::ValuesIn(kSavedCopies),
                         [](const ::testing::TestParamInfo<SavedCopy>& info) { return std::string(info.param.name); });

TEST_F(TileDataTest, NoDataSetEmptiesTheTablesAndOnlyAStageRoomSaysSo) {
    // Filled by hand so that the empty checks prove the loader cleared the tables even with no
    // data set to read.
    global.TileAngle = {1, 2};
    global.TileHeights.assign(2, TileColumns{});
    global.TileWidths.assign(2, TileColumns{});
    load_tile_tables();  // no Stage here
    EXPECT_TRUE(global.TileAngle.empty());
    EXPECT_TRUE(global.TileHeights.empty());
    EXPECT_TRUE(global.TileWidths.empty());
    EXPECT_TRUE(messages().empty());

    runner->instance_create_depth(0, 0, 0, obj::Stage);
    load_tile_tables();
    // Exactly one entry: the earlier load without a Stage added none.
    EXPECT_EQ(messages(), std::vector<std::string>{kNoTileData});

    useDataSet("Missing", 255);  // a data set, even one whose files are missing: no message
    load_tile_tables();
    EXPECT_EQ(messages().size(), 1u);
}

}  // namespace
}  // namespace qm
