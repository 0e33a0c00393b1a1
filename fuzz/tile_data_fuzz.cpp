// The three tile data files of a data set as a room start loads them, from the save folder over
// the stage's own in the data folder. The input is cut in three at the lengths its first four
// bytes give; each part is one file in the save folder. Whatever they hold, the tables have
// ShapeCount + 1 records of heights and widths within a tile, and no crash: a saved file stands
// in for the game's own only when whole and valid.
#include <cmath>

#include "collision/tile_data.h"
#include "framework/globals.h"
#include "fuzz/fuzz_files.h"
#include "runner/files.h"

#ifndef QM_DATA_DIR
#error "QM_DATA_DIR names the built data folder"
#endif

namespace {
constexpr int kShapeCount = 255;

template <class Table>
bool within_a_tile(const Table& table) {
    for (const auto& record : table)
        for (const auto pixels : record)
            if (pixels > qm::TileSize) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    if (size < 4) return 0;
    const std::size_t angleBytes = std::min<std::size_t>(data[0] | data[1] << 8, size - 4);
    const std::size_t heightBytes = std::min<std::size_t>(data[2] | data[3] << 8, size - 4 - angleBytes);
    const std::uint8_t* angles = data + 4;
    const std::uint8_t* heights = angles + angleBytes;
    const std::uint8_t* widths = heights + heightBytes;
    const std::size_t widthBytes = size - 4 - angleBytes - heightBytes;

    const auto dir = fuzz::scratch();
    files_configure(QM_DATA_DIR, dir);
    fuzz::write_file(dir / "tiledata/anglemapOrvak.bin", angles, angleBytes);
    fuzz::write_file(dir / "tiledata/heightmapOrvak.bin", heights, heightBytes);
    fuzz::write_file(dir / "tiledata/widthmapOrvak.bin", widths, widthBytes);
    global = Globals{};
    global.TileData = TileDataSet{"Orvak", kShapeCount};
    load_tile_tables();
    const auto rows = static_cast<std::size_t>(kShapeCount) + 1;
    if (global.TileAngle.size() != rows || global.TileHeights.size() != rows || global.TileWidths.size() != rows)
        fuzz::fault("a table without one record a shape");
    for (const Real angle : global.TileAngle)
        if (!(angle.value() >= 0 && angle.value() <= 360)) fuzz::fault("an angle outside 0 .. 360");
    if (!within_a_tile(global.TileHeights) || !within_a_tile(global.TileWidths))
        fuzz::fault("a saved file with a column or row past its tile stood in for the game's own");
    return 0;
}
