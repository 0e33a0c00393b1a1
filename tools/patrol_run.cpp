/*
 * Plays many seeded runs from one game by forking it. Patrol::run moves the parent's game forward
 * through the run-in and forks at each start frame; the child plays on in play_run and sends its
 * result as a line of text through a pipe. The parent collects the lines in reap, turns a missing
 * or unreadable one into a crash finding, and writes the scripts of findings itself. PatrolGame
 * wraps the game for both sides, and PlayerWatch judges the frames a child plays.
 */
#include "tools/patrol_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "collision/tile_pairs.h"
#include "framework/objects.h"
#include "framework/stage.h"
#include "player/player.h"
#include "runner/files.h"
#include "runner/platform_headless.h"

namespace qm::patrol {

namespace fs = std::filesystem;

namespace {

// The start-up screen gives way to the stage well within this many frames.
constexpr int kLongestStartUp = 2000;

// These words are the format between child and parent, so a new RunEnd needs its word here and in
// read_result_line, which refuses any other.
const char* end_name(RunEnd end) {
    switch (end) {
        case RunEnd::Played: return "played";
        case RunEnd::Died: return "died";
        case RunEnd::LeftTheStage: return "left";
        case RunEnd::Found: return "found";
    }
    return "?";
}

// A run's result as one line of words (the finding's words last), which a child sends its parent.
std::string result_line(const RunResult& r) {
    std::ostringstream out;
    // 17 significant digits bring a double back unchanged from text, so the position survives the
    // pipe.
    out.precision(17);
    out << r.seed << ' ' << r.startFrame << ' ' << r.lastFrame << ' ' << end_name(r.end);
    if (r.finding)
        out << ' ' << static_cast<int>(r.finding->kind) << ' ' << r.finding->frame << ' ' << r.finding->x << ' '
            << r.finding->y << ' ' << r.finding->what;
    return out.str();
}

// Gives nothing for a line that breaks off or has an unknown end word, which reap then reports as
// a crash.
std::optional<RunResult> read_result_line(const std::string& line) {
    std::istringstream in(line);
    RunResult r;
    std::string end;
    if (!(in >> r.seed >> r.startFrame >> r.lastFrame >> end)) return std::nullopt;
    if (end == "played") r.end = RunEnd::Played;
    else if (end == "died") r.end = RunEnd::Died;
    else if (end == "left") r.end = RunEnd::LeftTheStage;
    else if (end == "found") r.end = RunEnd::Found;
    else return std::nullopt;
    if (r.end != RunEnd::Found) return r;
    int kind = 0;
    Finding f{};
    if (!(in >> kind >> f.frame >> f.x >> f.y)) return std::nullopt;
    f.kind = static_cast<FindingKind>(kind);
    // The description has spaces in it, so it takes the rest of the line, after the blank that
    // parts it from y.
    std::getline(in >> std::ws, f.what);
    r.finding = f;
    return r;
}

// Goes through the same text a finding's script is made of, so a child plays what the written file
// would hold.
ScriptedInput script_of(const PatrolPlay& play) {
    return ScriptedInput::parse(script_text(play.changes, play.endFrame, ""), "patrol seed " + std::to_string(play.seed));
}

// Writes the finding's input script, to its frame (or the whole play for a crash), beside the others.
void write_script(RunResult& run, const PatrolPlay& play, const PatrolOptions& options) {
    run.script = options.outDir / ("seed-" + std::to_string(run.seed) + ".txt");
    // The parent can't tell at which frame a crashed child died, so the script keeps the whole
    // play.
    const std::int64_t last = run.finding->kind == FindingKind::Crash ? play.endFrame : run.finding->frame;
    std::ofstream out(run.script);
    out << script_text(play.changes, last, finding_header(run, options.replay, run.script));
    if (!out) throw std::runtime_error(run.script.string() + ": cannot write the finding's input script");
}

// A child playing one run: where its result comes from.
struct Child {
    // Index into Patrol::plays_; `pipe` is the read end, which reap closes.
    std::size_t play;
    int pipe;
};

// The parent's side of the patrol, for one call of run(). All plays are made before the first
// fork, so an index into plays_ stays valid for a child's whole life, and children_ finds that
// index again by process id.
class Patrol {
public:
    Patrol(const PatrolOptions& options, const std::function<void(const RunResult&)>& each)
        : options_(options), each_(each) {}

    std::vector<RunResult> run() {
        fs::create_directories(options_.outDir);
        const RunIn runIn = read_run_in(options_.replay);
        PatrolGame game(options_.dataDir, options_.outDir / "save");
        game.hold(ScriptedInput::parse(script_text(runIn.changes, runIn.arenaFrame, ""), options_.replay.string()));
        play_to_the_stage(game);
        // The game doesn't move in this loop, so every play gets the same earliest start, the
        // stage's first frame.
        for (int i = 0; i < options_.runs; ++i)
            plays_.push_back(make_play(options_.firstSeed + static_cast<std::uint64_t>(i), runIn, game.frame()));
        std::vector<std::size_t> order(plays_.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The shared game can't go back, so runs must start in order of their start frames. With
        // starts 900, 700, 900 the order is 1, 0, 2; the stable sort keeps equal starts in seed
        // order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return plays_[a].startFrame < plays_[b].startFrame; });

        for (const std::size_t i : order) {
            while (game.frame() < plays_[i].startFrame)
                if (!game.runFrame())
                    throw std::runtime_error(options_.replay.string() + ": the game ends during its run-in, at frame " +
                                             std::to_string(game.frame()));
            while (children_.size() >= static_cast<std::size_t>(std::max(options_.jobs, 1))) reap();
            // A place is free by now: the loop before has waited until fewer than `jobs` children
            // are left, with a value under 1 taken as 1.
            start(game, i);
        }
        while (!children_.empty()) reap();
        // Empties the member, so a Patrol can't give its results a second time.
        return std::move(results_);
    }

private:
    void start(PatrolGame& game, std::size_t play) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("the patrol cannot make a pipe");
        // The child gets a copy of the stdio buffers, so text still waiting in them could come out
        // twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) throw std::runtime_error("the patrol cannot start a run");
        if (pid == 0) {
            ::close(fds[0]);
            // The child ends with _exit and must not return from here, or it would carry on with
            // the parent's loop over the runs. _exit also skips the exit handlers and buffers
            // copied from the parent. Statuses 3 and 4 reach reap as failures.
            std::string line;
            try {
                line = result_line(play_run(game, plays_[play])) + "\n";
            } catch (const std::exception& e) {
                std::fprintf(stderr, "patrol seed %llu: %s\n", static_cast<unsigned long long>(plays_[play].seed),
                             e.what());
                ::_exit(3);
            }
            // A write may take only part of the line or be interrupted by a signal, so it goes on
            // from what is done.
            for (std::size_t done = 0; done < line.size();) {
                const ssize_t n = ::write(fds[1], line.data() + done, line.size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) ::_exit(4);
                done += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent has just closed its write end. With that one open, the read in reap would
        // never see the end of the data.
        children_[pid] = Child{play, fds[0]};
    }

    // Waits for a child to end and takes its result; a child that dies or says nothing crashed.
    void reap() {
        int status = 0;
        pid_t pid;
        // Takes whichever child ends first. It waits before reading, which relies on the result
        // line fitting in the pipe's buffer: a child with more to say would block in write and
        // never end.
        while ((pid = ::waitpid(-1, &status, 0)) < 0)
            if (errno != EINTR) throw std::runtime_error("the patrol lost its runs");
        const auto it = children_.find(pid);
        if (it == children_.end()) return;
        const Child child = it->second;
        children_.erase(it);
        std::string text;
        char buffer[1024];
        for (ssize_t n; (n = ::read(child.pipe, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(child.pipe);

        const PatrolPlay& play = plays_[child.play];
        std::optional<RunResult> result =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? read_result_line(text) : std::nullopt;
        if (!result) {
            // How far the child got is unknown, so the play's end stands in for the last frame
            // and, below, for the finding's frame, with 0, 0 as the place.
            result = RunResult{play.seed, play.startFrame, play.endFrame, RunEnd::Found, std::nullopt, {}};
            const std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                        : "ended with status " + std::to_string(WEXITSTATUS(status));
            result->finding = Finding{FindingKind::Crash, play.endFrame, 0, 0, "the run " + how};
        }
        // Comes before the callback and the move into results_, so both get the script's path.
        if (result->finding) write_script(*result, play, options_);
        if (each_) each_(*result);
        results_.push_back(std::move(*result));
    }

    const PatrolOptions& options_;
    const std::function<void(const RunResult&)>& each_;
    std::vector<PatrolPlay> plays_;
    std::map<pid_t, Child> children_;
    std::vector<RunResult> results_;
};

}  // namespace

PatrolGame::PatrolGame(const fs::path& dataDir, const fs::path& saveDir)
    : platform_(make_headless_platform()), objects_(make_object_table()) {
    fs::create_directories(saveDir);
    files_configure(dataDir, saveDir);
    data_ = GameData::load(dataDir, objects_.names());
    // The callback looks at script_ on every frame, so hold() can swap scripts in mid-game, and
    // without one the input is left alone. It captures `this`, so the object must stay at its
    // address.
    headless_set_input(*platform_, [this](std::int64_t frame, InputDevices& in) {
        if (script_) script_->apply(frame, in);
    });
    runner_ = std::make_unique<Runner>(*platform_, data_, objects_);
    install_creation_code(*runner_);
    runner_->startGame();
}

void PatrolGame::hold(ScriptedInput script) { script_ = std::move(script); }

Player* PatrolGame::player() const {
    if (runner_->room() != rooms::StartRoom) return nullptr;
    return static_cast<Player*>(runner_->find_first(obj::Player));
}

// Stops on the first frame that has a player and plays none if there is one already. The frame
// limit is tested before each further frame.
void play_to_the_stage(PatrolGame& game) {
    while (!game.player())
        if (game.frame() > kLongestStartUp || !game.runFrame())
            throw std::runtime_error("the game never reaches the stage");
}

bool PatrolGame::fallenOut(const Player& p) const {
    if (p.PosY >= runner_->room_height()) return true;  // out of the map, where nothing is below
    const Stage* stage = static_cast<const Stage*>(runner_->find_first(obj::Stage));
    // Compares whole pixels: with a boundary of 1000, 1000.9 is still in play and 1001 is out.
    // Without a stage object only the map's bottom counts.
    return stage && floor(p.PosY) > stage->DeathBoundary;
}

PlayerSample PatrolGame::sample(const Player& p) const {
    PlayerSample s;
    s.frame = runner_->frame();
    s.x = p.PosX.value();
    s.y = p.PosY.value();
    s.gsp = p.Gsp.value();
    s.grounded = p.Grounded;
    s.inRock = tile_check(p.PosX, p.PosY, true, p.Layer);
    return s;
}

RunResult play_run(PatrolGame& game, const PatrolPlay& play, const std::function<void(const PlayerSample&)>& seen) {
    RunResult r;
    r.seed = play.seed;
    r.startFrame = play.startFrame;
    // The play's changes repeat the run-in up to startFrame, so the swap alters no key before the
    // random part.
    game.hold(script_of(play));
    PlayerWatch watch;
    while (game.frame() < play.endFrame) {
        if (!game.runFrame()) {
            r.end = RunEnd::LeftTheStage;
            break;
        }
        // Set only after a frame was played, so a game that ends leaves the frame before it here.
        r.lastFrame = game.frame();
        if (game.frame() <= play.startFrame) continue;
        const Player* p = game.player();
        if (!p) {
            r.end = RunEnd::LeftTheStage;
            break;
        }
        // Checked before the watch sees the frame, so odd movement in a death or a fall is no
        // finding.
        if (p->Death || game.fallenOut(*p)) {
            r.end = RunEnd::Died;
            break;
        }
        const PlayerSample s = game.sample(*p);
        // Called ahead of the watch, so the frame of a finding is passed on as well.
        if (seen) seen(s);
        if ((r.finding = watch.see(s))) {
            r.end = RunEnd::Found;
            break;
        }
    }
    return r;
}

std::vector<RunResult> run_patrol(const PatrolOptions& options, const std::function<void(const RunResult&)>& each) {
    return Patrol(options, each).run();
}

// Needs run.finding to be set. The text carries no comment signs, as script_text puts them before
// each line.
std::string finding_header(const RunResult& run, const fs::path& replay, const fs::path& script) {
    const Finding& f = *run.finding;
    char place[64];
    std::snprintf(place, sizeof place, "(%.2f, %.2f)", f.x, f.y);
    std::ostringstream out;
    out << "Patrol seed " << run.seed << ": " << kind_name(f.kind) << " at frame " << f.frame << ", " << place << ": "
        << f.what << ".\n"
        << "The run-in of " << replay.filename().string() << " to frame " << run.startFrame
        << ", then random play. Replay it with\n"
        << "build/quillmoor --headless --frames " << f.frame << " --input " << script.string()
        << " --trace trace.csv\n";
    return out.str();
}

}  // namespace qm::patrol
