// The patrol's runs. One game in this process plays the full run's run-in once; at each run's
// start frame a child process takes the game over as it stands there and plays that run's random
// input, watched frame by frame, so no run plays the run-in again. Up to `jobs` children play at
// a time. A finding's input script (the run-in and the random play to the finding's frame) is
// written to the output folder, for the headless game to replay.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/object_table.h"
#include "runner/platform.h"
#include "runner/runner.h"
#include "runner/scripted_input.h"
#include "tools/patrol_input.h"
#include "tools/patrol_watch.h"

namespace qm {
class Player;
}

namespace qm::patrol {

// The game as the headless program runs it, in this process, without a sound output.
class PatrolGame {
public:
    PatrolGame(const std::filesystem::path& dataDir, const std::filesystem::path& saveDir);
    PatrolGame(const PatrolGame&) = delete;
    PatrolGame& operator=(const PatrolGame&) = delete;

    // The keys of the frames from now on come from the script.
    void hold(ScriptedInput script);
    bool runFrame() { return runner_->runFrame(); }
    std::int64_t frame() const { return runner_->frame(); }
    // The player on the stage, or none (another room, no player).
    Player* player() const;
    // Below the stage's death line, or with its centre at the map's bottom edge or under it: the
    // player's next step or the one after kills it, and only the sensors' reading of the edge
    // row can still move it.
    bool fallenOut(const Player& p) const;
    // The player's frame as the watch sees it.
    PlayerSample sample(const Player& p) const;

private:
    std::unique_ptr<Platform> platform_;
    ObjectTable objects_;
    GameData data_;
    std::optional<ScriptedInput> script_;
    std::unique_ptr<Runner> runner_;
};

struct PatrolOptions {
    std::filesystem::path dataDir;  // the built data folder
    std::filesystem::path replay;   // the full run's replay
    std::filesystem::path outDir;   // finding scripts go here; the runs' save folder lies inside
    std::uint64_t firstSeed = 1;
    int runs = 1;
    int jobs = 1;
};

// How a run ended.
enum class RunEnd { Played, Died, LeftTheStage, Found };

struct RunResult {
    std::uint64_t seed = 0;
    std::int64_t startFrame = 0;
    std::int64_t lastFrame = 0;  // the last frame it played
    RunEnd end = RunEnd::Played;
    std::optional<Finding> finding;
    std::filesystem::path script;  // a finding's input script
};

// Plays the runs of the seeds firstSeed .. firstSeed + runs - 1 and tells `each` of every run as it
// ends, in the order they end. Throws std::runtime_error when the game or the replay cannot be
// loaded or the run-in never reaches the stage.
std::vector<RunResult> run_patrol(const PatrolOptions& options, const std::function<void(const RunResult&)>& each);

// Plays the game on to the stage's first frame, the first a run can start after. Throws
// std::runtime_error when it does not get there within the start-up's frames.
void play_to_the_stage(PatrolGame& game);

// Plays the run on from the game's current frame (the run-in's frames up to its start frame
// unwatched) to its end, a death (a fall below the death line counts as one), the player leaving
// the stage or a finding; `seen` gets every watched frame.
RunResult play_run(PatrolGame& game, const PatrolPlay& play,
                   const std::function<void(const PlayerSample&)>& seen = {});

// The comment a finding's script begins with: what was found, where, and how to replay it.
std::string finding_header(const RunResult& run, const std::filesystem::path& replay,
                           const std::filesystem::path& script);

}  // namespace qm::patrol
