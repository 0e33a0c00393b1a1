// The three tile data files of a data set as a room start loads them. The input is cut in three
// at the lengths its first four bytes give; each part is one file. Any files give three tables
// of ShapeCount + 1 records, and no crash.
#include <cmath>

#include "collision/tile_data.h"
#include "framework/globals.h"
#include "fuzz/fuzz_files.h"
#include "runner/files.h"

namespace {
constexpr int kShapeCount = 255;
}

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
    files_configure({}, dir);
    fuzz::write_file(dir / "tiledata/anglemapFuzz.bin", angles, angleBytes);
    fuzz::write_file(dir / "tiledata/heightmapFuzz.bin", heights, heightBytes);
    fuzz::write_file(dir / "tiledata/widthmapFuzz.bin", widths, widthBytes);
    global = Globals{};
    global.TileData = TileDataSet{"Fuzz", kShapeCount};
    load_tile_tables();
    const auto rows = static_cast<std::size_t>(kShapeCount) + 1;
    if (global.TileAngle.size() != rows || global.TileHeights.size() != rows || global.TileWidths.size() != rows)
        fuzz::fault("a table without one record a shape");
    for (const Real angle : global.TileAngle)
        if (!(angle.value() >= 0 && angle.value() <= 360)) fuzz::fault("an angle outside 0 .. 360");
    return 0;
}
