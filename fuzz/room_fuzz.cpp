// A room map (Tiled JSON) beside the stage's own tile sets: any bytes either read as a room or
// are refused naming the map or the tile set file it names, and no crash. The tile sets are read
// once and kept.
#include "framework/object_table.h"
#include "fuzz/fuzz_files.h"
#include "runner/game_data.h"

#ifndef QM_DATA_DIR
#error "QM_DATA_DIR names the built data folder"
#endif

namespace {

namespace fs = std::filesystem;

// scratch/rooms/room.tmj, with the stage's .tsj files beside it and its pictures in
// scratch/tilesets, as in the data folder.
const fs::path& room_file() {
    static const fs::path file = [] {
        const fs::path data = QM_DATA_DIR;
        const fs::path rooms = qm::fuzz::scratch() / "rooms";
        fs::create_directories(rooms);
        for (const auto& entry : fs::directory_iterator(data / "rooms"))
            if (entry.path().extension() == ".tsj") fs::copy_file(entry.path(), rooms / entry.path().filename());
        fs::create_directory_symlink(data / "tilesets", qm::fuzz::scratch() / "tilesets");
        return rooms / "room.tmj";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    static const auto objectNames = make_object_table().names();
    static GameData game = [] {  // keeps the tile sets it has read
        GameData g;
        g.dir = fuzz::scratch();
        return g;
    }();
    qm::fuzz::write_file(room_file(), data, size);
    fuzz::load_or_refuse_naming(fuzz::scratch().string(), [&] { (void)load_room(room_file(), game, objectNames); });
    return 0;
}
