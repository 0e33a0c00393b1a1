/*
 * Turns a replay and a seed into timed key changes, and those into script text. The replay's
 * opening is parsed into a RunIn, make_play keeps its part up to a drawn start frame and adds
 * random moves, and script_text prints the result. One PatrolDice supplies every draw of a play,
 * and each draw steps its state, so adding, dropping or reordering a draw changes what a seed
 * plays from there on. One key table serves reading and writing, so names and bits agree in both
 * directions.
 */
#include "tools/patrol_input.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace qm::patrol {

namespace {

// Matched as a prefix of a line, with the frame's digits read from where it ends, so it must equal
// the replay's wording to the letter.
constexpr std::string_view kArenaLine = "# The arena takes the camera at frame ";
constexpr std::array<std::pair<std::string_view, unsigned>, 5> kKeyNames{
    {{"Up", KeyUp}, {"Down", KeyDown}, {"Left", KeyLeft}, {"Right", KeyRight}, {"A", KeyA}}};

// 10 to 40 seconds of play at 60 frames a second.
constexpr std::int64_t kShortestPlay = 600;
constexpr std::int64_t kLongestPlay = 2400;
// A person heads on along the stage more often than back.
constexpr int kRightPercent = 70;

unsigned key_of(std::string_view name) {
    for (const auto& [keyName, key] : kKeyNames)
        if (keyName == name) return key;
    // No key has the value 0, so it can stand for an unknown name.
    return 0;
}

// A stretch of frames with the same keys held.
struct Hold {
    unsigned held;
    std::int64_t frames;
};

// One move of a person's, as the holds it is made of. `facing` is the direction key of the last
// run, which a turn reverses.
void add_move(PatrolDice& dice, unsigned& facing, std::vector<Hold>& out) {
    const auto pick_direction = [&] { facing = dice.chance(kRightPercent) ? KeyRight : KeyLeft; };
    const std::int64_t move = dice.between(1, 100);
    // The limits are cumulative over a draw of 1 to 100: 30% runs, 25% running jumps, 8% standing
    // jumps, 12% rolls, 10% turns, 8% stops and the last 7% looks.
    if (move <= 30) {  // a run
        pick_direction();
        out.push_back({facing, dice.between(20, 240)});
    } else if (move <= 55) {  // a running jump, the button held for a short hop up to a full jump
        pick_direction();
        out.push_back({facing, dice.between(10, 90)});
        out.push_back({facing | KeyA, dice.between(1, 30)});
        out.push_back({facing, dice.between(10, 60)});
    } else if (move <= 63) {  // a standing jump
        out.push_back({0, dice.between(5, 30)});
        out.push_back({KeyA, dice.between(1, 30)});
        out.push_back({0, dice.between(10, 50)});
    } else if (move <= 75) {  // a roll from a run, then a jump out of it or a direction held
        pick_direction();
        out.push_back({facing, dice.between(20, 120)});
        out.push_back({KeyDown, dice.between(10, 90)});
        // Of all rolls 40% end in a jump, 30% in a held direction (half of them backwards) and 30%
        // in nothing more. The braces evaluate left to right, so the direction is drawn before the
        // length.
        if (dice.chance(40)) out.push_back({KeyA, dice.between(1, 20)});
        else if (dice.chance(50)) out.push_back({dice.chance(50) ? facing : (facing ^ (KeyLeft | KeyRight)),
                                                 dice.between(10, 60)});
    } else if (move <= 85) {  // a turn
        // Flips between the two bits, 8 ^ 12 = 4 and 4 ^ 12 = 8, which works only while facing
        // holds exactly one of them.
        facing ^= KeyLeft | KeyRight;
        out.push_back({facing, dice.between(5, 60)});
    } else if (move <= 93) {  // a stop
        out.push_back({0, dice.between(5, 120)});
    } else {  // looking up or down
        out.push_back({dice.chance(50) ? KeyUp : KeyDown, dice.between(10, 60)});
    }
}

}  // namespace

RunIn read_run_in(const std::filesystem::path& replay) {
    std::ifstream in(replay);
    if (!in) throw std::runtime_error(replay.string() + ": cannot read the replay");
    RunIn runIn;
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // Tested before comments are cut off, since this line is itself a comment and would be
        // skipped. Lines after it are not read.
        if (line.rfind(kArenaLine, 0) == 0) {
            // Without digits atoll gives 0, which the check after the loop rejects.
            runIn.arenaFrame = std::atoll(line.c_str() + kArenaLine.size());
            break;
        }
        const std::string text = line.substr(0, line.find('#'));
        std::istringstream words(text);
        KeyChange change{0, 0};
        if (!(words >> change.frame)) {
            if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
            throw std::runtime_error(replay.string() + ":" + std::to_string(lineNumber) + ": no frame number");
        }
        // "120 Right A" gives held 8 | 16 = 24. A frame with no names is valid and releases
        // everything.
        for (std::string name; words >> name;) {
            const unsigned key = key_of(name);
            if (!key)
                throw std::runtime_error(replay.string() + ":" + std::to_string(lineNumber) + ": the key " + name +
                                         " is not one the patrol presses");
            change.held |= key;
        }
        // An equal frame is refused too. script_text relies on this order, as it stops at the
        // first change past its limit.
        if (!runIn.changes.empty() && change.frame <= runIn.changes.back().frame)
            throw std::runtime_error(replay.string() + ":" + std::to_string(lineNumber) + ": frames must rise");
        runIn.changes.push_back(change);
    }
    if (runIn.arenaFrame <= 0)
        throw std::runtime_error(replay.string() + ": it does not say when the arena takes the camera");
    return runIn;
}

PatrolDice::PatrolDice(std::uint64_t seed) : state_(seed) {}

// splitmix64: every seed, 0 included, gives a well-mixed stream.
std::int64_t PatrolDice::between(std::int64_t lo, std::int64_t hi) {
    state_ += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    // The remainder picks one of hi - lo + 1 values: for 1 to 100, z = 250 gives 1 + 50 = 51. It
    // needs hi >= lo, as hi = lo - 1 would divide by zero.
    return lo + static_cast<std::int64_t>(z % static_cast<std::uint64_t>(hi - lo + 1));
}

PatrolPlay make_play(std::uint64_t seed, const RunIn& runIn, std::int64_t earliest) {
    PatrolDice dice(seed);
    PatrolPlay play;
    play.seed = seed;
    play.startFrame = dice.between(earliest, runIn.arenaFrame);
    play.endFrame = play.startFrame + dice.between(kShortestPlay, kLongestPlay);
    for (const KeyChange& c : runIn.changes)
        if (c.frame <= play.startFrame) play.changes.push_back(c);

    std::vector<Hold> holds;
    // Matters when the first move is a turn, which then goes left.
    unsigned facing = KeyRight;
    std::int64_t frame = play.startFrame + 1;
    while (frame <= play.endFrame) {
        holds.clear();
        add_move(dice, facing, holds);
        for (const Hold& h : holds) {
            // Writes a change only where the held set differs from the last one, the run-in's
            // included: two runs to the right in a row give a single line.
            if (play.changes.empty() || play.changes.back().held != h.held) play.changes.push_back({frame, h.held});
            // The last move is not cut, so changes can lie past endFrame; script_text drops them
            // when given that frame as its limit.
            frame += h.frames;
        }
    }
    return play;
}

std::string script_text(const std::vector<KeyChange>& changes, std::int64_t lastFrame, const std::string& header) {
    std::ostringstream out;
    std::istringstream headerLines(header);
    for (std::string line; std::getline(headerLines, line);) out << "# " << line << '\n';
    for (const KeyChange& c : changes) {
        if (c.frame > lastFrame) break;
        out << c.frame;
        for (const auto& [name, key] : kKeyNames)
            if (c.held & key) out << ' ' << name;
        out << '\n';
    }
    return out.str();
}

}  // namespace qm::patrol
