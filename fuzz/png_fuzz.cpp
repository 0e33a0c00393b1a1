// A picture file: any bytes either read as a picture whose pixels fill its size or are refused
// with the file's name, and no crash.
#include "fuzz/fuzz_files.h"
#include "runner/game_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    const auto file = fuzz::scratch() / "picture.png";
    fuzz::write_file(file, data, size);
    fuzz::load_or_refuse_naming("picture.png", [&] {
        const Surface s = load_png(file);
        if (s.width <= 0 || s.height <= 0 ||
            s.pixels.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height))
            fuzz::fault("a picture whose pixels do not fill its size");
    });
    return 0;
}
