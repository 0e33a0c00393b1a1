// The patrol's input: the full run's run-in up to a frame, then play as a person plays it (runs,
// jumps held for a random while, rolls, turns, stops, looking up and down), all from one seed, as
// an input script the headless game replays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::patrol {

// The keys the patrol presses, as bits of a held set.
enum HeldKey : unsigned { KeyUp = 1, KeyDown = 2, KeyLeft = 4, KeyRight = 8, KeyA = 16 };

// From `frame` on exactly the keys of `held` are held (a line of an input script).
struct KeyChange {
    std::int64_t frame;
    unsigned held;
};

// The full run's replay up to the line that says when the arena takes the camera.
struct RunIn {
    std::vector<KeyChange> changes;  // by rising frame
    std::int64_t arenaFrame = 0;
};

// Reads the replay; throws std::runtime_error naming the file when it cannot be read, has a line
// that is no key change, or does not say when the arena takes the camera.
RunIn read_run_in(const std::filesystem::path& replay);

// A whole number in lo .. hi (both included), the same for a seed on every machine.
class PatrolDice {
public:
    explicit PatrolDice(std::uint64_t seed);
    std::int64_t between(std::int64_t lo, std::int64_t hi);
    bool chance(int percent) { return between(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

// One run of the patrol: where it leaves the run-in and what it presses from there.
struct PatrolPlay {
    std::uint64_t seed = 0;
    std::int64_t startFrame = 0;  // the last frame of the run-in
    std::int64_t endFrame = 0;    // the last frame of random play
    std::vector<KeyChange> changes;  // the run-in's up to startFrame, then the random play's
};

// The run of `seed`: it leaves the run-in on a frame from `earliest` to the arena's frame and
// plays at random for 10 to 40 seconds.
PatrolPlay make_play(std::uint64_t seed, const RunIn& runIn, std::int64_t earliest);

// The input script of the changes up to and with `lastFrame`, after the comment lines of `header`.
std::string script_text(const std::vector<KeyChange>& changes, std::int64_t lastFrame, const std::string& header);

}  // namespace qm::patrol
