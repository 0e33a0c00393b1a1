// The stage's ground as the build paints it: in the palette's scenery key colours, so the
// palettes and the fade reach it, and laid so that it runs on unbroken from tile to tile.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "framework/object_table.h"
#include "runner/game_data.h"

namespace {

namespace fs = std::filesystem;
using qm::Pixel;

constexpr int kTile = 16;
constexpr int kFirstScenerySlot = 10, kLastScenerySlot = 50;  // the slots the ending turns to evening

class TerrainPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        data_ = new qm::GameData();
        room_ = new qm::RoomData(qm::load_room(fs::path(QM_DATA_DIR) / "rooms" / "stage.tmj", *data_,
                                               qm::make_object_table().names()));
        palette_ = new qm::Surface(qm::load_png(fs::path(QM_DATA_DIR) / "sprites" / "stage_palette.png"));
    }
    static void TearDownTestSuite() {
        delete palette_;
        delete room_;
        delete data_;
    }
    static const qm::TileLayer& terrain() {
        for (const qm::TileLayer& l : room_->tileLayers)
            if (l.name == "Terrain") return l;
        throw std::runtime_error("the stage has no Terrain layer");
    }
    static const qm::TilesetAsset& tileset() {
        return data_->tilesets[static_cast<std::size_t>(terrain().tileset)];
    }
    // The pixel (u, v) of a cell's tile as it is drawn, turned as the cell turns it.
    static Pixel drawn(qm::TileData cell, int u, int v) {
        const qm::TilesetAsset& ts = tileset();
        const int index = qm::tile_get_index(cell);
        const int su = qm::tile_get_mirror(cell) ? kTile - 1 - u : u;
        const int sv = qm::tile_get_flip(cell) ? kTile - 1 - v : v;
        return ts.picture.at(index % ts.columns * kTile + su, index / ts.columns * kTile + sv);
    }
    static qm::GameData* data_;
    static qm::RoomData* room_;
    static qm::Surface* palette_;
};
qm::GameData* TerrainPicture::data_ = nullptr;
qm::RoomData* TerrainPicture::room_ = nullptr;
qm::Surface* TerrainPicture::palette_ = nullptr;

Pixel opaque(Pixel p) { return p | 0xFF000000u; }

// The palette picture's column 0 holds each slot's key colour.
TEST_F(TerrainPicture, EveryPixelIsTheKeyColourOfAScenerySlot) {
    std::set<Pixel> keys;
    for (int slot = kFirstScenerySlot; slot <= kLastScenerySlot; ++slot) keys.insert(opaque(palette_->at(0, slot)));
    const qm::Surface& picture = tileset().picture;
    int painted = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Pixel p = picture.at(x, y);
            if (qm::pixel_alpha(p) == 0) continue;
            ++painted;
            ASSERT_EQ(qm::pixel_alpha(p), 255) << "a half-clear pixel in tile " << y / kTile * 16 + x / kTile;
            ASSERT_TRUE(keys.contains(p)) << "tile " << y / kTile * 16 + x / kTile << " pixel (" << x % kTile << ", "
                                          << y % kTile << ") is " << std::hex << p << ", no scenery slot's key";
        }
    EXPECT_GT(painted, 0);
}

}  // namespace
