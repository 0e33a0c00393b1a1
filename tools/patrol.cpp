// The patrol: seeded random play from many points of the stage, looking for the player inside
// solid rock, stalled at speed, jumping across the map in one frame or faster than the ground
// allows (tools/patrol_watch.h).
//
//   quillmoor_patrol [--runs N] [--seed FIRST] [--jobs J] [--data DIR] [--replay FILE] [--out DIR]
//
// Runs the seeds FIRST .. FIRST + N - 1 (1 .. 2000 by default), J at a time (the machine's cores),
// and prints each finding as it comes, then a summary. Each finding's input script goes to the
// output folder as seed-S.txt; the headless game replays it. Exit status 0 when nothing was found,
// 1 when something was, 2 for bad options, 3 when the patrol cannot start.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "tools/patrol_run.h"

namespace {

using qm::patrol::FindingKind;
using qm::patrol::RunEnd;
using qm::patrol::RunResult;

constexpr const char* kUsage =
    "usage: quillmoor_patrol [--runs N] [--seed FIRST] [--jobs J] [--data DIR] [--replay FILE] [--out DIR]\n";

// Findings are told apart by kind and by the 128 px square of the map they are in.
constexpr int kPlaceSize = 128;
using Place = std::tuple<FindingKind, long long, long long>;

struct PlaceFindings {
    int count = 0;
    const RunResult* first = nullptr;  // the lowest seed's
};

// The findings place by place, most first: a place is one fault met by many runs.
void print_places(const std::vector<RunResult>& runs) {
    std::map<Place, PlaceFindings> places;
    for (const RunResult& r : runs) {
        if (!r.finding) continue;
        const auto cell = [](double v) { return static_cast<long long>(v) / kPlaceSize * kPlaceSize; };
        PlaceFindings& p = places[{r.finding->kind, cell(r.finding->x), cell(r.finding->y)}];
        ++p.count;
        if (!p.first || r.seed < p.first->seed) p.first = &r;
    }
    if (places.empty()) return;
    std::printf("findings by place (kind, 128 px square, the first seed's input):\n");
    std::vector<std::pair<Place, PlaceFindings>> list(places.begin(), places.end());
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
    for (const auto& [place, p] : list) {
        const auto& [kind, x, y] = place;
        std::printf("%4d %s at x %lld-%lld, y %lld-%lld: first seed %llu, frame %lld: %s\n", p.count,
                    qm::patrol::kind_name(kind), x, x + kPlaceSize - 1, y, y + kPlaceSize - 1,
                    static_cast<unsigned long long>(p.first->seed), static_cast<long long>(p.first->finding->frame),
                    p.first->script.c_str());
    }
}

std::optional<long long> whole_number(const char* text) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || v < 0) return std::nullopt;
    return v;
}

std::optional<qm::patrol::PatrolOptions> parse(int argc, char** argv) {
    qm::patrol::PatrolOptions o;
    o.dataDir = QM_DATA_DIR;
    o.replay = QM_FULL_RUN;
    o.outDir = QM_PATROL_OUT;
    o.runs = 2000;
    o.jobs = static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[++i] : nullptr;
        if (!v) {
            std::fprintf(stderr, "%s needs a value\n", a.c_str());
            return std::nullopt;
        }
        if (a == "--runs" || a == "--seed" || a == "--jobs") {
            const auto n = whole_number(v);
            // Runs and jobs are counted in ints: a larger number is refused, not wrapped.
            const bool count = a != "--seed";
            if (!n || (count && (*n == 0 || *n > std::numeric_limits<int>::max()))) {
                std::fprintf(stderr, "%s needs a whole number%s\n", a.c_str(), count ? " from 1 to 2147483647" : "");
                return std::nullopt;
            }
            if (a == "--runs") o.runs = static_cast<int>(*n);
            else if (a == "--jobs") o.jobs = static_cast<int>(*n);
            else o.firstSeed = static_cast<std::uint64_t>(*n);
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--replay") {
            o.replay = v;
        } else if (a == "--out") {
            o.outDir = v;
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return std::nullopt;
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::map<FindingKind, int> found;
    std::map<RunEnd, int> ends;
    long long frames = 0;
    std::vector<RunResult> runs;
    try {
        runs = qm::patrol::run_patrol(*options, [&](const RunResult& r) {
            ++ends[r.end];
            frames += r.lastFrame - r.startFrame;
            if (!r.finding) return;
            ++found[r.finding->kind];
            std::printf("seed %llu, frame %lld, (%.2f, %.2f): %s: %s\n  input: %s\n",
                        static_cast<unsigned long long>(r.seed), static_cast<long long>(r.finding->frame),
                        r.finding->x, r.finding->y, qm::patrol::kind_name(r.finding->kind), r.finding->what.c_str(),
                        r.script.c_str());
            std::fflush(stdout);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the patrol cannot start: %s\n", e.what());
        return 3;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    print_places(runs);
    int findings = 0;
    for (const auto& [kind, n] : found) findings += n;
    std::printf("%d runs (seeds %llu to %llu), %lld frames of random play in %.0f s with %d jobs: %d played out, "
                "%d died, %d left the stage; %d findings",
                options->runs, static_cast<unsigned long long>(options->firstSeed),
                static_cast<unsigned long long>(options->firstSeed + static_cast<std::uint64_t>(options->runs) - 1),
                frames, seconds, options->jobs, ends[RunEnd::Played], ends[RunEnd::Died], ends[RunEnd::LeftTheStage],
                findings);
    const char* separator = ": ";
    for (const auto& [kind, n] : found) {
        std::printf("%s%d %s", separator, n, qm::patrol::kind_name(kind));
        separator = ", ";
    }
    std::printf("\n");
    return findings ? 1 : 0;
}
