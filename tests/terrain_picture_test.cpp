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
    static const qm::TileLayer& layer(const std::string& name) {
        for (const qm::TileLayer& l : room_->tileLayers)
            if (l.name == name) return l;
        throw std::runtime_error("the stage has no layer " + name);
    }
    static const qm::TileLayer& terrain() { return layer("Terrain"); }
    static const qm::TilesetAsset& tileset(const qm::TileLayer& l = terrain()) {
        return data_->tilesets[static_cast<std::size_t>(l.tileset)];
    }
    // The pixel (u, v) of a cell's tile as it is drawn, turned as the cell turns it.
    static Pixel drawn(qm::TileData cell, int u, int v, const qm::TileLayer& l = terrain()) {
        const qm::TilesetAsset& ts = tileset(l);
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

enum Kind { FullSolid, TopSolid, SideBottomSolid };
constexpr int kShapes = 255;

Kind kind_of(qm::TileData collisionCell) {
    return static_cast<Kind>((qm::tile_get_index(collisionCell) - 1) / kShapes);
}

// A cell of one of the shapes, not empty and not a full block (shape 1 or the outside's 7).
bool is_shape(qm::TileData collisionCell) {
    const int index = qm::tile_get_index(collisionCell);
    const int shape = index == 0 ? 0 : (index - 1) % kShapes + 1;
    return shape != 0 && shape != 1 && shape != 7;
}

std::string cell_name(int column, int row) {
    std::ostringstream out;
    out << "the cell at column " << column << ", row " << row << " (" << column * kTile << ", " << row * kTile << ")";
    return out.str();
}

// The picture shows the ground where the ground is, turned as the collision turns it: every solid
// pixel painted and every other one clear (a plank deck's braces leave gaps below it).
TEST_F(TerrainPicture, CoversExactlyTheSolidPixels) {
    const qm::TileLayer& collision = layer("CollisionLayerA");
    const qm::Tilemap& map = terrain().map;
    ASSERT_EQ(map.columns, collision.map.columns);
    ASSERT_EQ(map.rows, collision.map.rows);
    for (int row = 0; row < map.rows; ++row)
        for (int column = 0; column < map.columns; ++column) {
            const qm::TileData solid = collision.map.get(column, row), picture = map.get(column, row);
            ASSERT_EQ(qm::tile_get_index(solid) == 0, qm::tile_get_index(picture) == 0) << cell_name(column, row);
            if (qm::tile_get_index(solid) == 0) continue;
            for (int v = 0; v < kTile; ++v)
                for (int u = 0; u < kTile; ++u) {
                    const bool isSolid = qm::pixel_alpha(drawn(solid, u, v, collision)) != 0;
                    const bool painted = qm::pixel_alpha(drawn(picture, u, v)) != 0;
                    if (kind_of(solid) == TopSolid && isSolid) continue;
                    ASSERT_EQ(painted, isSolid) << cell_name(column, row) << ", pixel (" << u << ", " << v << ")";
                }
        }
}

// The stage palette's grass slots (grass_lit, grass, grass_dark, grass_deep) and the soil_deep
// shadow the grass casts at its lower edge.
constexpr int kGrassSlots[] = {28, 29, 30, 31};
constexpr int kGrassShadowSlot = 35;

// Where a shape's grass reaches the bottom of its tile over full ground, it goes on into the tile
// below: no step in the band where a slope's tile meets the plain ground under it.
TEST_F(TerrainPicture, GrassReachingATilesFootGoesOnBelow) {
    std::set<Pixel> grass, grassOrShadow;
    for (int slot : kGrassSlots) grass.insert(opaque(palette_->at(0, slot)));
    grassOrShadow = grass;
    grassOrShadow.insert(opaque(palette_->at(0, kGrassShadowSlot)));
    const qm::TileLayer& collision = layer("CollisionLayerA");
    const qm::Tilemap& map = terrain().map;
    int checked = 0;
    for (int row = 0; row + 1 < map.rows; ++row)
        for (int column = 0; column < map.columns; ++column) {
            const qm::TileData above = map.get(column, row), below = map.get(column, row + 1);
            const qm::TileData shape = collision.map.get(column, row), ground = collision.map.get(column, row + 1);
            // Over full ground only: a steep arc's tiles under one another are one painting, whose
            // band turns to the side's where the surface stands upright.
            if (!is_shape(shape) || is_shape(ground) || qm::tile_get_index(ground) == 0 || kind_of(ground) != FullSolid)
                continue;
            for (int u = 0; u < kTile; ++u) {
                const bool grassAtFoot =
                    grass.contains(drawn(above, u, kTile - 1)) && grass.contains(drawn(above, u, kTile - 2));
                if (!grassAtFoot) continue;
                ++checked;
                EXPECT_TRUE(grassOrShadow.contains(drawn(below, u, 0)))
                    << cell_name(column, row + 1) << ", column " << u << ": the band above stops at the seam";
            }
        }
    EXPECT_GT(checked, 0);
}

}  // namespace
