/*
 * Moves progress between the globals and a slot's binary file. Saving writes the bytes in the
 * order in which loading reads them, so a change to one side needs the same change on the other.
 * Loading leaves the globals alone and hands back a record, which saving uses to refresh the
 * slot's SaveData entry.
 */
#include "framework/save_slots.h"

#include <string>

#include "runner/files.h"
#include "runner/runner.h"

namespace qm {

namespace {
constexpr int kScoreDigitPairs = 4;
constexpr Real kScoreBase = 100;

std::string slot_file_name(Real slot) {
    return "saveslot" + std::to_string(to_int(slot + 1)) + ".bin";
}
}  // namespace

std::optional<SaveSlotRecord> savedata_load(Real slot) {
    const std::string name = slot_file_name(slot);
    if (!file_exists(name)) return std::nullopt;
    const int file = file_bin_open(name, kFileReadMode);
    if (file == kNoFile) return std::nullopt;  // there, but unreadable: no usable save

    SaveSlotRecord record{};
    // Relies on the enum running without gaps in file order; the score stays out of the loop
    // because it spans several bytes.
    for (int entry = SlotCharacter; entry <= SlotSaveState; ++entry) record[entry] = file_bin_read_byte(file);
    record[SlotScore] = 0;
    // The bytes 67, 45, 23, 1 give 67 + 4500 + 230000 + 1000000 = 1234567.
    for (int j = 0; j < kScoreDigitPairs; ++j) record[SlotScore] += power(kScoreBase, j) * file_bin_read_byte(file);
    file_bin_close(file);
    return record;
}

void savedata_save(Real slot) {
    const int index = to_int(slot);
    if (index < 0 || index >= kSaveSlotCount) {
        show_debug_message("savedata_save: there is no save slot " + std::to_string(index));
        return;
    }
    const int file = file_bin_open(slot_file_name(slot), kFileWriteMode);
    if (Real(file)) {
        file_bin_rewrite(file);
        file_bin_write_byte(file, global.Character);
        file_bin_write_byte(file, global.ZoneID);
        file_bin_write_byte(file, global.Emeralds);
        file_bin_write_byte(file, global.Lives);
        file_bin_write_byte(file, global.Continues);
        file_bin_write_byte(file, global.SaveState);
        // Each step drops the digits already written and keeps the next two: 1234567 goes out as
        // 67, 45, 23, 1. Digits above the eighth are not stored.
        file_bin_write_byte(file, mod(global.Score, kScoreBase));
        file_bin_write_byte(file, mod(idiv(global.Score, 100), kScoreBase));
        file_bin_write_byte(file, mod(idiv(global.Score, 10000), kScoreBase));
        file_bin_write_byte(file, mod(idiv(global.Score, 1000000), kScoreBase));
        file_bin_close(file);
    }
    if (global.SaveData.size() < kSaveSlotCount) global.SaveData.resize(kSaveSlotCount);
    global.SaveData[static_cast<std::size_t>(index)] = savedata_load(slot);
}

}  // namespace qm
