// The terrain sensors: one probe and one paired probe, over a hilly tile map with a table of 255
// shapes, the probe points walking along the surface as the player's feet would.
#include <benchmark/benchmark.h>

#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"

namespace {

constexpr int kShapes = 255;
constexpr int kColumns = 64, kRows = 32;

struct HillyTerrain {
    qm::Tilemap map;
    qm::SensorContext context;

    HillyTerrain() {
        qm::global.TileData = qm::TileDataSet{"Bench", kShapes};
        qm::global.TileAngle.assign(kShapes + 1, 360);
        qm::global.TileHeights.assign(kShapes + 1, {});
        qm::global.TileWidths.assign(kShapes + 1, {});
        // Shape s rises from s mod 16 at the left to 16 at the right.
        for (int s = 1; s <= kShapes; ++s) {
            for (int k = 0; k < 16; ++k) {
                const int h = std::min(16, (s % 16) + k);
                qm::global.TileHeights[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] =
                    static_cast<std::uint8_t>(h);
                qm::global.TileWidths[static_cast<std::size_t>(s)][static_cast<std::size_t>(15 - k)] =
                    static_cast<std::uint8_t>(k + 1);
            }
            qm::global.TileAngle[static_cast<std::size_t>(s)] = 45;
        }
        // Ground whose surface row wanders between rows 14 and 17, slope tiles on the surface.
        map.columns = kColumns;
        map.rows = kRows;
        map.cells.assign(static_cast<std::size_t>(kColumns * kRows), 0);
        for (int c = 0; c < kColumns; ++c) {
            const int surface = 14 + (c * 7 % 4);
            map.cells[static_cast<std::size_t>(surface * kColumns + c)] = qm::make_tile(1 + c % kShapes, c % 3 == 0, false);
            for (int r = surface + 1; r < kRows; ++r) map.cells[static_cast<std::size_t>(r * kColumns + c)] = 1;
        }
        context.terrain.layers = {&map, &map};
        context.terrain.roomWidth = kColumns * 16;
        context.terrain.roomHeight = kRows * 16;
        context.caller = {true, true, qm::Floor};
    }
};

void BM_Probe(benchmark::State& state) {
    static HillyTerrain terrain;
    double x = 0;
    for (auto _ : state) {
        const qm::SensorResult r = qm::tile_find_v(terrain.context, x, 230, true, qm::LayerA);
        benchmark::DoNotOptimize(r);
        x += 3.25;
        if (x >= kColumns * 16) x = 0;
    }
}
BENCHMARK(BM_Probe);

void BM_PairedProbe(benchmark::State& state) {
    static HillyTerrain terrain;
    double x = 0;
    for (auto _ : state) {
        const qm::SensorResult r = qm::tile_find_2v(terrain.context, x - 9, 230, x + 9, 230, true, 360, qm::LayerA);
        benchmark::DoNotOptimize(r);
        x += 3.25;
        if (x >= kColumns * 16 - 9) x = 9;
    }
}
BENCHMARK(BM_PairedProbe);

void BM_WallProbe(benchmark::State& state) {
    static HillyTerrain terrain;
    double y = 0;
    for (auto _ : state) {
        const qm::SensorResult r = qm::tile_find_h(terrain.context, 300, y, true, qm::LayerA);
        benchmark::DoNotOptimize(r);
        y += 1.5;
        if (y >= kRows * 16) y = 0;
    }
}
BENCHMARK(BM_WallProbe);

}  // namespace
