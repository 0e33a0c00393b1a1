// The stage's ground as the build paints it: in the palette's scenery key colours, so the
// palettes and the fade reach it, and laid so that it runs on unbroken from tile to tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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
    // The columns whose collision is air down to the room's bottom, where a player falls out of
    // the room, each with the row its hollow must be drawn from: the lower of the surfaces of the
    // ground standing on the room's bottom either side (water lies level).
    struct DeadlyColumn {
        int column, top;
    };
    static std::vector<DeadlyColumn> deadly_columns() {
        const qm::Tilemap& collision = layer("CollisionLayerA").map;
        const int bottom = collision.rows - 1;
        const auto deadly = [&](int c) { return qm::tile_get_index(collision.get(c, bottom)) == 0; };
        const auto surface = [&](int c) {
            int r = bottom;
            while (r > 0 && qm::tile_get_index(collision.get(c, r - 1)) != 0) --r;
            return r;
        };
        std::vector<DeadlyColumn> out;
        for (int first = 0; first < collision.columns;) {
            if (!deadly(first)) {
                ++first;
                continue;
            }
            int end = first;
            while (end < collision.columns && deadly(end)) ++end;
            int top = 0;
            if (first > 0) top = std::max(top, surface(first - 1));
            if (end < collision.columns) top = std::max(top, surface(end));
            for (int c = first; c < end; ++c) out.push_back({c, top});
            first = end;
        }
        return out;
    }
    static bool in_hollow(int column, int row, const std::vector<DeadlyColumn>& deadly) {
        const auto it = std::lower_bound(deadly.begin(), deadly.end(), column,
                                         [](const DeadlyColumn& d, int c) { return d.column < c; });
        return it != deadly.end() && it->column == column && row >= it->top;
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
// pixel painted and every other one clear (a plank deck's braces leave gaps below it), outside the
// deadly gaps, which are drawn dark in front of the backdrop.
TEST_F(TerrainPicture, CoversExactlyTheSolidPixels) {
    const qm::TileLayer& collision = layer("CollisionLayerA");
    const qm::Tilemap& map = terrain().map;
    ASSERT_EQ(map.columns, collision.map.columns);
    ASSERT_EQ(map.rows, collision.map.rows);
    const std::vector<DeadlyColumn> deadly = deadly_columns();
    for (int row = 0; row < map.rows; ++row)
        for (int column = 0; column < map.columns; ++column) {
            if (in_hollow(column, row, deadly)) continue;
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

// How bright a pixel is, 0 to 1.
double brightness(Pixel p) {
    return (0.299 * (p & 0xFF) + 0.587 * (p >> 8 & 0xFF) + 0.114 * (p >> 16 & 0xFF)) / 255;
}

// A player must see where not to go: every gap that drops the player out of the room is drawn from
// the ground's surface beside it down to the room's bottom, with no pixel of the backdrop showing
// through, dark where it is air (the ground's earth is about half as bright as white; a hollow
// less than a third), and a tile drawn as such a hollow is never solid ground anywhere.
TEST_F(TerrainPicture, EveryDeadlyGapIsDrawnDarkDownToTheRoomsBottom) {
    const qm::Tilemap& map = terrain().map;
    const qm::TileLayer& collisionA = layer("CollisionLayerA");
    const qm::TileLayer& collisionB = layer("CollisionLayerB");
    const std::vector<DeadlyColumn> deadly = deadly_columns();
    ASSERT_FALSE(deadly.empty()) << "the stage has no gap to fall out of the room through";
    std::set<int> hollows;
    for (const DeadlyColumn& d : deadly)
        for (int row = d.top; row < map.rows; ++row) {
            const qm::TileData picture = map.get(d.column, row);
            ASSERT_NE(qm::tile_get_index(picture), 0) << cell_name(d.column, row) << " shows the backdrop";
            double light = 0;
            for (int v = 0; v < kTile; ++v)
                for (int u = 0; u < kTile; ++u) {
                    const Pixel p = drawn(picture, u, v);
                    ASSERT_EQ(qm::pixel_alpha(p), 255) << cell_name(d.column, row) << ", pixel (" << u << ", " << v
                                                       << ") shows the backdrop";
                    light += brightness(p) / (kTile * kTile);
                }
            if (qm::tile_get_index(collisionA.map.get(d.column, row)) != 0) continue;  // a plank deck
            EXPECT_LT(light, 1.0 / 3) << cell_name(d.column, row) << " is drawn as bright as ground";
            hollows.insert(qm::tile_get_index(picture));
        }
    for (int row = 0; row < map.rows; ++row)
        for (int column = 0; column < map.columns; ++column) {
            if (!hollows.contains(qm::tile_get_index(map.get(column, row)))) continue;
            EXPECT_EQ(qm::tile_get_index(collisionA.map.get(column, row)), 0) << cell_name(column, row);
            EXPECT_EQ(qm::tile_get_index(collisionB.map.get(column, row)), 0) << cell_name(column, row);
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
