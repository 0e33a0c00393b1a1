#include "collision/tile_data.h"

#include "framework/globals.h"
#include "framework/objects.h"
#include "runner/files.h"
#include "runner/runner.h"

namespace qm {

namespace {

constexpr int kColumns = 16;
constexpr int kAngleRecord = 1, kColumnsRecord = kColumns;
constexpr unsigned char kMostPixels = TileSize;  // a column's height or a row's width

// One of the data set's three files, as the loader reads it: a byte beyond its end reads 0.
class TableFile {
public:
    TableFile(const std::string& stem, int recordBytes)
        : name_("tiledata/" + stem + global.TileData->DataSuffix + ".bin"), recordBytes_(recordBytes) {}

    // Reads the file: from the save folder when a whole, valid one is there, else the game's own.
    // False, with a line naming it, when there is none: its table then stays empty.
    bool read() {
        const WholeFile saved = file_read_whole(name_, FileFolders::SaveOnly);
        if (saved.status == WholeFile::Read) {
            const std::string fault = faultOf(saved.bytes);
            if (fault.empty()) return use(saved.bytes);
            show_debug_message("Tile data " + name_ + " in the save folder " + fault + "; the game's own is read");
        }
        const WholeFile own = file_read_whole(name_, FileFolders::DataOnly);
        if (own.status != WholeFile::Read) {
            show_debug_message("Tile data " + name_ + " is missing: its table stays empty");
            return false;
        }
        if (own.bytes.size() < wholeBytes())
            show_debug_message("Tile data " + name_ + " is " + std::to_string(own.bytes.size()) + " bytes, short of the " +
                               std::to_string(wholeBytes()) + " of its " + std::to_string(records()) +
                               " records: the records past its end are 0");
        return use(own.bytes);
    }

    std::size_t size() const { return bytes_.size(); }
    int byte(std::size_t i) const { return i < bytes_.size() ? static_cast<unsigned char>(bytes_[i]) : 0; }

private:
    std::size_t records() const { return static_cast<std::size_t>(to_int(global.TileData->ShapeCount)) + 1; }
    std::size_t wholeBytes() const { return records() * static_cast<std::size_t>(recordBytes_); }
    bool use(const std::string& bytes) {
        bytes_ = bytes;
        return true;
    }
    // Why the file cannot stand in for the game's own; empty when it can.
    std::string faultOf(const std::string& bytes) const {
        if (bytes.size() < wholeBytes())
            return "is " + std::to_string(bytes.size()) + " bytes, not the whole " + std::to_string(wholeBytes());
        if (recordBytes_ == kAngleRecord) return {};
        for (std::size_t i = 0; i < wholeBytes(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b > kMostPixels) return "holds " + std::to_string(b) + " at byte " + std::to_string(i) + ", over 16 pixels";
            if (b != 0 && i < kColumnsRecord) return "has pixels in record 0, the empty shape";
        }
        return {};
    }

    std::string name_;
    int recordBytes_;
    std::string bytes_;
};

// Record j of the file for j = 0 .. count: `read` fills it from the file while it begins inside
// the file, `fill` gives it the value of a record past the end.
template <class Table, class Read, class Fill>
void load_table(const std::string& stem, int recordBytes, Table& table, Read read, Fill fill) {
    TableFile file(stem, recordBytes);
    if (!file.read()) return;
    const auto size = static_cast<double>(file.size());
    const int last = to_int(global.TileData->ShapeCount);
    std::size_t at = 0;
    for (int j = 0; j <= last; ++j) {
        table.push_back({});
        if (read(file, at, j, size, table.back())) continue;
        fill(table.back());
    }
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
    global.TileAngle = {};
    global.TileWidths = {};
    global.TileHeights = {};
    if (!global.TileData) {
        if (rt().instance_exists(obj::Stage))
            show_message("NO COLLISION TILEDATA FOUND! \nPlease, setup the collision in CollisionSetup() script");
        return;
    }
    // The bytes are read strictly in sequence, `at` the next one.
    load_table(
        "anglemap", kAngleRecord, global.TileAngle,
        [](const TableFile& file, std::size_t& at, int j, double size, Real& angle) {
            if (!(Real(j) < size)) return false;
            angle = (256 - file.byte(at++)) * 360.0 / 256;
            return true;
        },
        [](Real& angle) { angle = 0; });
    const auto readColumns = [](const TableFile& file, std::size_t& at, int j, double size, TileColumns& record) {
        if (!(Real(j * kColumns) < size)) return false;
        for (auto& b : record) b = static_cast<std::uint8_t>(file.byte(at++));
        return true;
    };
    const auto zero = [](TileColumns& record) { record.fill(0); };
    load_table("heightmap", kColumnsRecord, global.TileHeights, readColumns, zero);
    load_table("widthmap", kColumnsRecord, global.TileWidths, readColumns, zero);
}

}  // namespace qm
