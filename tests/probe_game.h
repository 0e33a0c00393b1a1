// A small game built in memory for runner tests: probe objects that log every event they get,
// rooms made in code, and the headless platform. A probe's name is the letter of its x position
// (x 0 is "A", x 1 is "B", ...), so a test places its probes at 0, 1, 2 ... and reads the log.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "framework/globals.h"
#include "runner/game_data.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"

namespace qm {
// Failed expectations print game numbers as numbers.
inline void PrintTo(const Real& r, std::ostream* os) { *os << r.value(); }
}  // namespace qm

namespace qm::testing {

// Every probe event in the order it ran: "A step", "C create".
inline std::vector<std::string> g_log;
// Runs after a probe's event is logged; a test puts the behaviour it needs here.
inline std::function<void(Instance&, EventType)> g_hook;

class ProbeBase : public Instance {
public:
    explicit ProbeBase(int index) : Instance(index) {}

    void preCreate() override { note(EventType::PreCreate, "precreate"); }
    void create() override { note(EventType::Create, "create"); }
    void beginStep() override { note(EventType::BeginStep, "beginstep"); }
    void step() override { note(EventType::Step, "step"); }
    void endStep() override { note(EventType::EndStep, "endstep"); }
    void preDraw() override { note(EventType::PreDraw, "predraw"); }
    void draw() override { note(EventType::Draw, "draw"); }
    void drawGuiBegin() override { note(EventType::DrawGuiBegin, "guibegin"); }
    void drawGui() override { note(EventType::DrawGui, "gui"); }
    void drawGuiEnd() override { note(EventType::DrawGuiEnd, "guiend"); }
    void roomStart() override { note(EventType::RoomStart, "roomstart"); }
    void roomEnd() override { note(EventType::RoomEnd, "roomend"); }
    void gameStart() override { note(EventType::GameStart, "gamestart"); }

    std::string name() const { return std::string(1, static_cast<char>('A' + to_int(x))); }

private:
    void note(EventType type, const char* what) {
        g_log.push_back(name() + " " + what);
        if (g_hook) g_hook(*this, type);
    }
};

template <int Index>
class Probe : public ProbeBase {
public:
    static constexpr int kObject = Index;
    Probe() : ProbeBase(Index) {}
};

// The game of one test: its objects, its rooms, its runner. Starts with an empty log, no hook and
// the globals as the program starts.
class ProbeWorld {
public:
    ProbeWorld() {
        g_log.clear();
        g_hook = nullptr;
        global = Globals{};
    }
    ~ProbeWorld() {
        g_hook = nullptr;
        runner.reset();
    }
    ProbeWorld(const ProbeWorld&) = delete;
    ProbeWorld& operator=(const ProbeWorld&) = delete;

    template <int... Index>
    void addProbes() {
        (objects.add<Probe<Index>>("Probe" + std::to_string(Index)), ...);
    }

    RoomData& room(int index, int width = 320, int height = 224) {
        if (data.rooms.size() <= static_cast<std::size_t>(index)) data.rooms.resize(static_cast<std::size_t>(index) + 1);
        auto& slot = data.rooms[static_cast<std::size_t>(index)];
        if (!slot) {
            slot = RoomData{};
            slot->index = index;
            slot->name = "Room" + std::to_string(index);
            slot->file = "room" + std::to_string(index) + ".tmj";
            slot->width = width;
            slot->height = height;
        }
        return *slot;
    }

    void place(int roomIndex, int object, Real x, Real y = 0, int depth = 0, int creationCode = -1) {
        PlacedInstance p;
        p.object = object;
        p.objectName = "Probe" + std::to_string(object);
        p.x = x;
        p.y = y;
        p.depth = depth;
        p.creationCode = creationCode;
        room(roomIndex).instances.push_back(p);
    }

    Runner& make() {
        runner = std::make_unique<Runner>(*platform, data, objects);
        return *runner;
    }
    Runner& start() {
        make().startGame();
        return *runner;
    }

    // The log lines of one event kind ("step"), names only, and the log emptied.
    std::vector<std::string> names(std::string_view what) const {
        std::vector<std::string> out;
        for (const std::string& line : g_log)
            if (line.substr(2) == what) out.push_back(line.substr(0, 1));
        return out;
    }
    static std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }

    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    std::unique_ptr<Runner> runner;
};

class ProbeGame : public ::testing::Test, public ProbeWorld {};

using Names = std::vector<std::string>;

}  // namespace qm::testing
