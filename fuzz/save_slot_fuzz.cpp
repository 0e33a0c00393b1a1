// A save slot as the game start reads it: any file gives a record of its first ten bytes (0 for
// each byte missing), the score from the four base-100 digits, and no crash.
#include <cmath>

#include "framework/globals.h"
#include "framework/save_slots.h"
#include "fuzz/fuzz_files.h"
#include "runner/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qm;
    const auto dir = fuzz::scratch();
    files_configure({}, dir);
    fuzz::write_file(dir / "saveslot1.bin", data, size);
    const std::optional<SaveSlotRecord> record = savedata_load(0);
    if (!record) fuzz::fault("an existing slot file read as no save");
    const auto byte = [&](std::size_t i) { return i < size ? double(data[i]) : 0.0; };
    for (std::size_t i = 0; i < SlotScore; ++i)
        if ((*record)[i].value() != byte(i)) fuzz::fault("field " + std::to_string(i) + " is not byte " + std::to_string(i));
    const double score = byte(6) + byte(7) * 100 + byte(8) * 10000 + byte(9) * 1000000;
    if ((*record)[SlotScore].value() != score) fuzz::fault("the score is not its four digits");
    return 0;
}
