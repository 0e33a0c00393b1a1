// The four save slots, 0 to 3, each the 10-byte file "saveslot1.bin" .. "saveslot4.bin":
// character, zone, emeralds, lives, continues, save state, then the score as four base-100
// digits, least significant first.
#pragma once

#include <optional>

#include "framework/globals.h"

namespace qm {

inline constexpr int kSaveSlotCount = 4;

// The entries of a SaveSlotRecord.
enum SaveSlotEntry {
    SlotCharacter = 0,
    SlotZone,
    SlotEmeralds,
    SlotLives,
    SlotContinues,
    SlotSaveState,
    SlotScore,
};

// The slot's record, or nullopt (the number 0) when its file does not exist or cannot be read.
// A file shorter than 10 bytes reads 0 for each missing byte; bytes after the tenth are ignored.
std::optional<SaveSlotRecord> savedata_load(Real slot);
// Writes the progress globals into the slot's file, then sets SaveData[slot] to what the file
// holds afterwards. A slot outside 0 .. 3 writes nothing.
void savedata_save(Real slot);

}  // namespace qm
