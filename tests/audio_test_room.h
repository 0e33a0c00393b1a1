// The room the audio tests play in: the Audio controller and one object of the test's own, which
// posts the test's commands in its step, before the Audio end step of the same frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "framework/objects.h"
#include "runner/game_data.h"
#include "runner/runner.h"

namespace qm::testing {

struct CommandPoster : Instance {
    static constexpr int kObject = 20;
    CommandPoster() : Instance(kObject) {}
    void step() override {
        const auto it = actions.find(rt().frame());
        if (it != actions.end()) it->second();
    }
    static inline std::map<std::int64_t, std::function<void()>> actions;  // by frame
};

inline RoomData audio_test_room() {
    RoomData room;
    room.index = 0;
    room.name = "TestRoom";
    room.file = "test.tmj";
    room.width = 320;
    room.height = 224;
    room.instances = {PlacedInstance{obj::Audio, "Audio"}, PlacedInstance{CommandPoster::kObject, "Poster"}};
    return room;
}

}  // namespace qm::testing
