// A headless run's input script: any text either reads as key changes on rising frames or is
// refused with the file's name, and no crash.
#include <string_view>

#include "fuzz/fuzz_files.h"
#include "runner/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzz::load_or_refuse_naming("keys.txt", [&] {
        const ScriptedInput script = ScriptedInput::parse(text, "keys.txt");
        for (std::int64_t frame : {1, 2, 100, 1000000}) (void)script.heldAt(frame);
    });
    return 0;
}
