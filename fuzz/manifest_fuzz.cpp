// The data manifest beside the game's own data: any bytes either read as the game's data or are
// refused naming the manifest or the file it names, and no crash. The folder is the built data
// with the stage's large map standing in for by the start-up room's, so a run tries many inputs.
#include "framework/object_table.h"
#include "fuzz/fuzz_files.h"
#include "runner/game_data.h"

#ifndef QM_DATA_DIR
#error "QM_DATA_DIR names the built data folder"
#endif

namespace {

namespace fs = std::filesystem;

const fs::path& data_folder() {
    static const fs::path dir = [] {
        const fs::path data = QM_DATA_DIR;
        const fs::path dir = qm::fuzz::scratch() / "data";
        fs::create_directories(dir / "rooms");
        for (const char* folder : {"sprites", "sounds", "tilesets", "tiledata"})
            fs::create_directory_symlink(data / folder, dir / folder);
        for (const auto& entry : fs::directory_iterator(data / "rooms"))
            fs::copy_file(entry.path().filename() == "stage.tmj" ? data / "rooms" / "startup.tmj" : entry.path(),
                          dir / "rooms" / entry.path().filename());
        return dir;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    static const auto objectNames = make_object_table().names();
    qm::fuzz::write_file(data_folder() / "manifest.json", data, size);
    // Every file the manifest may name lies in the scratch folder, so a refusal names that.
    fuzz::load_or_refuse_naming(fuzz::scratch().string(), [&] { (void)GameData::load(data_folder(), objectNames); });
    return 0;
}
