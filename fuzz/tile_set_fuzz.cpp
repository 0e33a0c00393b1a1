// A tile set file (.tsj) as a room names it: any bytes either read as a tile set whose every
// tile, the last one included, is cut from inside its picture, or are refused naming the tile set
// (or the picture it names), and no crash. The room holds one layer of the set's first tiles.
#include <cstdint>

#include "fuzz/fuzz_files.h"
#include "runner/game_data.h"

#ifndef QM_DATA_DIR
#error "QM_DATA_DIR names the built data folder"
#endif

namespace {

namespace fs = std::filesystem;

// scratch/rooms/room.tmj beside the tile set scratch/rooms/set.tsj; the game's pictures in
// scratch/sprites and scratch/tilesets, as in the data folder.
const fs::path& tileset_file() {
    static const fs::path file = [] {
        const fs::path data = QM_DATA_DIR;
        const fs::path rooms = qm::fuzz::scratch() / "rooms";
        fs::create_directories(rooms);
        for (const char* folder : {"sprites", "tilesets"})
            fs::create_directory_symlink(data / folder, qm::fuzz::scratch() / folder);
        const std::string room = R"({"width": 2, "height": 1, "tilewidth": 16, "tileheight": 16,
            "tilesets": [{"firstgid": 1, "source": "set.tsj"}],
            "layers": [{"name": "Tiles", "type": "tilelayer", "width": 2, "height": 1, "data": [1, 2],
                        "properties": [{"name": "depth", "type": "int", "value": 0}]}]})";
        qm::fuzz::write_file(rooms / "room.tmj", reinterpret_cast<const std::uint8_t*>(room.data()), room.size());
        return rooms / "set.tsj";
    }();
    return file;
}

// What drawing a tile relies on: the last tile's rectangle lies inside the picture.
bool last_tile_inside(const qm::TilesetAsset& ts) {
    const std::int64_t last = ts.count - 1, column = last % ts.columns, row = last / ts.columns;
    const std::int64_t right = (column + 1) * ts.tileWidth, bottom = (row + 1) * ts.tileHeight;
    const std::int64_t widest = std::int64_t{ts.columns} * ts.tileWidth;
    return right <= ts.picture.width && bottom <= ts.picture.height && widest <= ts.picture.width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    fuzz::write_file(tileset_file(), data, size);
    fuzz::load_or_refuse_naming(fuzz::scratch().string(), [&] {
        GameData game;  // a new one each time: a tile set is read once per game data
        game.dir = fuzz::scratch();
        (void)load_room(tileset_file().parent_path() / "room.tmj", game, {});
        for (const TilesetAsset& ts : game.tilesets)
            if (!last_tile_inside(ts)) fuzz::fault("a tile set whose tiles leave its picture");
    });
    return 0;
}
