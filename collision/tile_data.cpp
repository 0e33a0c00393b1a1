/*
 * Chooses a room's collision data set and reads its angle, height and width tables into globals.
 * CollisionSetup picks the set by room and tile_data_set stores it with its two tilemaps;
 * load_tile_tables then builds file names and record counts from that stored choice, so it has to
 * run afterwards. The terrain sensors read the resulting tables by shape number.
 */
#include "collision/tile_data.h"

#include "framework/globals.h"
#include "framework/objects.h"
#include "runner/files.h"
#include "runner/runner.h"

namespace qm {

namespace {

constexpr int kColumns = 16;

// Record j of the file for j = 0 .. count: `read` fills it from the file while it begins inside
// the file, `fill` gives it the value of a record past the end.
template <class Table, class Read, class Fill>
void load_table(const std::string& stem, Table& table, Read read, Fill fill) {
    // The set's name is the suffix: "heightmap" with "Orvak" opens tiledata/heightmapOrvak.bin.
    const std::string name = "tiledata/" + stem + global.TileData->DataSuffix + ".bin";
    const int file = file_bin_open(name, 0);
    if (file <= 0) return;  // passed over: the table stays empty
    const auto size = static_cast<double>(file_bin_size(file));
    const int last = to_int(global.TileData->ShapeCount);
    // The bound is inclusive because shape 0, the empty one, has a record too: a count of 255
    // makes 256 records.
    for (int j = 0; j <= last; ++j) {
        table.push_back({});
        if (read(file, j, size, table.back())) continue;
        fill(table.back());
    }
    file_bin_close(file);
}

}  // namespace

void tile_data_set(const Instance& caller, Real name, Real count, const std::string& layerA, const std::string& layerB) {
    if (name == noone) {
        global.TileData.reset();
        global.TileLayers.reset();
        return;
    }
    tile_data_set(caller, std::to_string(to_int(name)), count, layerA, layerB);
}

void tile_data_set(const Instance& caller, const std::string& name, Real count, const std::string& layerA,
                   const std::string& layerB) {
    // A refused call leaves the previous data set and layers in force.
    if (caller.object_index != obj::Framework) {
        show_debug_message("WARNING: tile_data_set function has been called outside of Framework controller! Skipping...");
        return;
    }
    global.TileData = TileDataSet{name, count};
    TileLayerSet layers;
    // Slot 0 is layer A and slot 1 layer B; sensor_context copies them by the same index.
    layers.tilemap[0] = rt().layer_tilemap_get_id(layerA);
    layers.tilemap[1] = rt().layer_tilemap_get_id(layerB);
    layers.name = {layerA, layerB};
    global.TileLayers = layers;
}

void CollisionSetup(const Instance& caller) {
    switch (room()) {
        case rooms::StartRoom: tile_data_set(caller, "Orvak", 255, "CollisionLayerA", "CollisionLayerB"); break;
        // A room without its own case drops the set of the room before. The count and layer names
        // are ignored on this path.
        default: tile_data_set(caller, Real(noone), 0, "", ""); break;
    }
}

void load_tile_tables() {
    // load_table appends, so the tables must be empty first or the new records would land behind
    // the old ones. Emptying before the data set check also keeps old shapes out of a room that
    // has none.
    global.TileAngle = {};
    global.TileWidths = {};
    global.TileHeights = {};
    if (!global.TileData) {
        if (rt().instance_exists(obj::Stage))
            show_message("NO COLLISION TILEDATA FOUND! \nPlease, setup the collision in CollisionSetup() script");
        return;
    }
    load_table(
        "anglemap", global.TileAngle,
        [](int file, int j, double size, Real& angle) {
            if (!(Real(j) < size)) return false;
            // Bytes count the turn backwards in 256 steps: 64 becomes 270, and 0 becomes 360,
            // which tile_find treats as flat. Records past the end get 0 instead, which is not
            // that marker.
            angle = (256 - file_bin_read_byte(file)) * 360.0 / 256;
            return true;
        },
        [](Real& angle) { angle = 0; });
    const auto readColumns = [](int file, int j, double size, TileColumns& record) {
        // Only the record's first byte is tested against the size: in a file of 4096 bytes record
        // 255 starts at 4080 and is the last one read.
        if (!(Real(j * kColumns) < size)) return false;
        for (auto& b : record) b = static_cast<std::uint8_t>(file_bin_read_byte(file));
        return true;
    };
    const auto zero = [](TileColumns& record) { record.fill(0); };
    // Both files share one layout, but heights are looked up by the pixel's x within the tile and
    // widths by its y.
    load_table("heightmap", global.TileHeights, readColumns, zero);
    load_table("widthmap", global.TileWidths, readColumns, zero);
}

}  // namespace qm
