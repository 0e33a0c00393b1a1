// The frame loop: the order of the step and draw phases, changes to the instances in the middle of
// a phase, room changes at the end of the frame, and the events of a room's placed instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "probe_game.h"

namespace qm {
namespace {

using testing::g_hook;
using testing::g_log;
using testing::Names;

class RunnerPhasesTest : public testing::ProbeGame {
protected:
    void SetUp() override {
        addProbes<0, 1, 2, 3, 5, 7>();
    }
    // Lines of the log between the first lines naming these two events (from included).
    static Names between(const std::string& from, const std::string& to) {
        const auto b = std::find(g_log.begin(), g_log.end(), from);
        const auto e = std::find(b, g_log.end(), to);
        return Names(b, e);
    }
};

TEST_F(RunnerPhasesTest, StepPhasesRunByObjectIndexThenCreationOrder) {
    // Placed out of index order: A and C are object 5, B and E object 2, D object 0.
    place(0, 5, 0);
    place(0, 2, 1);
    place(0, 5, 2);
    place(0, 0, 3);
    place(0, 2, 4);
    start();
    g_log.clear();
    runner->runFrame();

    const Names order{"D", "B", "E", "A", "C"};
    EXPECT_EQ(names("beginstep"), order);
    EXPECT_EQ(names("step"), order);
    EXPECT_EQ(names("endstep"), order);
    // Each phase is over for everyone before the next begins.
    const Names firstTen(g_log.begin(), g_log.begin() + 10);
    EXPECT_EQ(firstTen, (Names{"D beginstep", "B beginstep", "E beginstep", "A beginstep", "C beginstep",
                               "D step", "B step", "E step", "A step", "C step"}));
}

TEST_F(RunnerPhasesTest, DrawPhasesRunBackToFrontEqualDepthsInCreationOrder) {
    // Object indices run against creation order so that neither can pass for the other.
    place(0, 7, 0, 0, 0);    // A depth 0
    place(0, 5, 1, 0, 10);   // B depth 10
    place(0, 3, 2, 0, -5);   // C depth -5
    place(0, 1, 3, 0, 10);   // D depth 10
    place(0, 0, 4, 0, 0);    // E depth 0
    start();
    g_log.clear();
    runner->runFrame();

    const Names order{"B", "D", "A", "E", "C"};
    for (const char* phase : {"predraw", "draw", "guibegin", "gui", "guiend"}) EXPECT_EQ(names(phase), order) << phase;
    // The draw phases follow the step phases and each other in this order.
    const auto at = [](const std::string& line) { return std::find(g_log.begin(), g_log.end(), line) - g_log.begin(); };
    EXPECT_LT(at("C endstep"), at("B predraw"));
    EXPECT_LT(at("C predraw"), at("B draw"));
    EXPECT_LT(at("C draw"), at("B guibegin"));
    EXPECT_LT(at("C guibegin"), at("B gui"));
    EXPECT_LT(at("C gui"), at("B guiend"));
}

TEST_F(RunnerPhasesTest, PlacedInstancesGetPreCreateCreationCodeCreateThenGameStartThenRoomStart) {
    place(0, 3, 0, 0, 0, 7);  // A with creation code 7
    place(0, 1, 1);           // B without
    make().setCreationCode(7, [](Instance& self) { g_log.push_back(static_cast<testing::ProbeBase&>(self).name() + " code"); });
    runner->startGame();
    EXPECT_EQ(g_log, (Names{"A precreate", "A code", "A create", "B precreate", "B create", "A gamestart",
                            "B gamestart", "A roomstart", "B roomstart"}));
    EXPECT_EQ(runner->room(), 0);
}

TEST_F(RunnerPhasesTest, CreationCodeRunsAsTheNewInstance) {
    place(0, 3, 0, 0, 0, 1);
    Instance* selfSeen = nullptr;
    EventType typeSeen = EventType::Create;
    make().setCreationCode(1, [&](Instance& self) {
        selfSeen = rt().self();
        typeSeen = rt().event_type();
        self.depth = 42;  // what the room's code sets, the create event sees
    });
    Real depthAtCreate = 0;
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::Create) depthAtCreate = self.depth;
    };
    runner->startGame();
    ASSERT_NE(runner->find_first(3), nullptr);
    EXPECT_EQ(selfSeen, runner->find_first(3));
    EXPECT_EQ(typeSeen, EventType::CreationCode);
    EXPECT_EQ(depthAtCreate, 42);
}

TEST_F(RunnerPhasesTest, InstancesCreatedInAPhaseMissItsRestAndGetTheNextPhases) {
    place(0, 3, 0);  // A creates X (object 1, before A's object) and Y (object 7, after it)
    place(0, 5, 1);  // B
    start();
    Names logAfterCreate;
    g_hook = [&](Instance& self, EventType t) {
        if (t != EventType::Step || self.x != 0) return;
        Instance& made = rt().instance_create_depth(23, 0, 0, 1);  // X
        logAfterCreate = g_log;                                      // its create ran before the call returned
        EXPECT_EQ(made.object_index, 1);
        rt().instance_create_depth(24, 0, 0, 7);  // Y
    };
    g_log.clear();
    runner->runFrame();
    g_hook = nullptr;

    ASSERT_GE(logAfterCreate.size(), 2u);
    EXPECT_EQ((Names(logAfterCreate.end() - 2, logAfterCreate.end())), (Names{"X precreate", "X create"}));
    EXPECT_EQ(names("step"), (Names{"A", "B"}));
    EXPECT_EQ(names("endstep"), (Names{"X", "A", "B", "Y"}));
    EXPECT_EQ(names("draw"), (Names{"A", "B", "X", "Y"}));  // all at depth 0: creation order
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("beginstep"), (Names{"X", "A", "B", "Y"}));
}

TEST_F(RunnerPhasesTest, DestroyedInstancesAreSkippedFromThenOn) {
    place(0, 1, 0);  // A
    place(0, 2, 1);  // B destroys A (already run) and C (not yet) in its step
    place(0, 3, 2);  // C
    start();
    g_hook = [&](Instance& self, EventType t) {
        if (t != EventType::Step || self.x != 1) return;
        Instance* a = rt().find_first(1);
        Instance* c = rt().find_first(3);
        ASSERT_TRUE(a && c);
        const InstanceId cId = c->id;
        rt().instance_destroy(*a);
        rt().instance_destroy(*c);
        EXPECT_FALSE(rt().instance_exists(cId));
        EXPECT_FALSE(rt().instance_exists(3));
        EXPECT_EQ(rt().instance_number(1), 0);
        EXPECT_TRUE(c->destroyed());  // still readable to the end of the phase
    };
    g_log.clear();
    runner->runFrame();
    g_hook = nullptr;
    EXPECT_EQ(names("step"), (Names{"A", "B"}));
    EXPECT_EQ(names("endstep"), (Names{"B"}));
    EXPECT_EQ(names("draw"), (Names{"B"}));
}

TEST_F(RunnerPhasesTest, DeactivationAndActivationInAStepPhaseTakeEffectAtOnce) {
    place(0, 1, 0);  // A re-activates C in frame 2
    place(0, 2, 1);  // B deactivates C in frame 1
    place(0, 3, 2);  // C
    start();
    g_hook = [&](Instance& self, EventType t) {
        if (t != EventType::Step) return;
        if (self.x == 1 && rt().frame() == 1) rt().instance_deactivate_object(3);
        if (self.x == 0 && rt().frame() == 2) rt().instance_activate_object(3);
    };
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("step"), (Names{"A", "B"}));
    EXPECT_EQ(names("endstep"), (Names{"A", "B"}));
    EXPECT_EQ(names("draw"), (Names{"A", "B"}));
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("beginstep"), (Names{"A", "B"}));  // still inactive when the frame began
    EXPECT_EQ(names("step"), (Names{"A", "B", "C"}));  // activated before its turn
    EXPECT_EQ(names("endstep"), (Names{"A", "B", "C"}));
}

TEST_F(RunnerPhasesTest, AnInstanceActivatedInADrawPhaseBeforeItsTurnIsDrawn) {
    place(0, 1, 0, 0, 10);  // A, drawn first, activates C
    place(0, 2, 1, 0, 5);   // B
    place(0, 3, 2, 0, 0);   // C
    start();
    runner->instance_deactivate_object(3);
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::Draw && self.x == 0) rt().instance_activate_object(3);
    };
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("draw"), (Names{"A", "B", "C"}));
    EXPECT_EQ(names("guibegin"), (Names{"A", "B", "C"}));
}

TEST_F(RunnerPhasesTest, AnInstanceDeactivatedInADrawPhaseBeforeItsTurnIsNotDrawn) {
    place(0, 1, 0, 0, 10);  // A deactivates C
    place(0, 3, 1, 0, 0);   // B
    place(0, 2, 2, 0, -5);  // C
    start();
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::Draw && self.x == 0) rt().instance_deactivate_object(2);
    };
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("predraw"), (Names{"A", "B", "C"}));
    EXPECT_EQ(names("draw"), (Names{"A", "B"}));
    EXPECT_EQ(names("guibegin"), (Names{"A", "B"}));
}

TEST_F(RunnerPhasesTest, ADepthChangedWhileDrawingCountsFromTheNextPhase) {
    place(0, 1, 0, 0, 10);  // A moves C behind everyone while it draws
    place(0, 2, 1, 0, 5);   // B
    place(0, 3, 2, 0, 0);   // C
    start();
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::Draw && self.x == 0) rt().find_first(3)->depth = 20;
    };
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("draw"), (Names{"A", "B", "C"}));
    EXPECT_EQ(names("guibegin"), (Names{"C", "A", "B"}));
}

TEST_F(RunnerPhasesTest, ARoomChangeTakesEffectAfterTheFrameThatAskedForIt) {
    place(0, 1, 0);  // A asks for room 3 in frame 2
    place(3, 2, 1);  // B
    start();
    std::vector<std::pair<std::int64_t, int>> observed;
    runner->addFrameObserver([&](Runner& r) { observed.emplace_back(r.frame(), r.room()); });
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::Step && self.x == 0 && rt().frame() == 2) room_goto(3);
    };
    runner->runFrame();
    g_log.clear();
    runner->runFrame();
    // The rest of frame 2 runs in room 0; then room 0 ends and room 3 begins, without a game start.
    EXPECT_EQ(runner->room(), 3);
    const Names tail(g_log.end() - 5, g_log.end());
    EXPECT_EQ(tail, (Names{"A guiend", "A roomend", "B precreate", "B create", "B roomstart"}));
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(names("step"), (Names{"B"}));
    EXPECT_EQ(names("gamestart"), Names{});
    EXPECT_EQ(observed, (std::vector<std::pair<std::int64_t, int>>{{1, 0}, {2, 0}, {3, 3}}));
}

TEST_F(RunnerPhasesTest, TheNewRoomGetsRoomStartAfterAllItsCreates) {
    place(0, 1, 0);
    place(3, 2, 1);
    place(3, 3, 2);
    start();
    g_hook = [&](Instance&, EventType t) {
        if (t == EventType::Step && rt().room() == 0) room_goto(3);
    };
    g_log.clear();
    runner->runFrame();
    EXPECT_EQ(between("A roomend", "~"), (Names{"A roomend", "B precreate", "B create", "C precreate", "C create",
                                                "B roomstart", "C roomstart"}));
}

TEST_F(RunnerPhasesTest, GameEndFinishesTheFrameThenStops) {
    place(0, 1, 0);
    place(0, 2, 1);
    start();
    g_hook = [&](Instance& self, EventType t) {
        if (t == EventType::BeginStep && self.x == 0) game_end();
    };
    g_log.clear();
    EXPECT_FALSE(runner->runFrame());
    EXPECT_EQ(names("guiend"), (Names{"A", "B"}));
    EXPECT_EQ(names("roomend"), (Names{"A", "B"}));
    EXPECT_TRUE(runner->ended());
    g_log.clear();
    EXPECT_FALSE(runner->runFrame());
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RunnerPhasesTest, InstanceIdsAreNeverObjectIndicesNooneOrSmallNumbers) {
    for (int i = 0; i < 5; ++i) place(0, 2, i);
    start();
    std::set<InstanceId> ids;
    const auto collect = [&] { runner->with(kAllInstances, [&](Instance& inst) { ids.insert(inst.id); }); };
    collect();
    for (int i = 0; i < 200; ++i) runner->instance_create_depth(0, 0, 0, 3);
    collect();
    EXPECT_EQ(ids.size(), 205u);
    // Above every index a resource of the game data can have, so an id never names an object.
    EXPECT_GT(*ids.begin(), 4095);

    // An id stays unique: a destroyed instance's id is not given again, in this room or the next.
    Instance& gone = *runner->find_first(2);
    const InstanceId goneId = gone.id;
    runner->instance_destroy(gone);
    const InstanceId next = runner->instance_create_depth(0, 0, 0, 2).id;
    EXPECT_EQ(ids.count(next), 0u);
    EXPECT_FALSE(runner->instance_exists(static_cast<double>(goneId)));
    EXPECT_TRUE(runner->instance_exists(static_cast<double>(next)));
    EXPECT_TRUE(runner->instance_exists(2));   // the object
    EXPECT_FALSE(runner->instance_exists(noone));
    EXPECT_FALSE(runner->instance_exists(1));  // no instance of object 1
}

// --- instance_activate_region -----------------------------------------------------------------

class ActivateRegionTest : public testing::ProbeGame {
protected:
    void SetUp() override {
        addProbes<1, 2>();
        place(0, 1, 0);
        // 32 x 16 images, origin (16, 8), box columns 4 .. 27 and rows 2 .. 13.
        Sprite s;
        s.index = 3;
        s.width = 32;
        s.height = 16;
        s.xorigin = 16;
        s.yorigin = 8;
        s.bboxLeft = 4;
        s.bboxTop = 2;
        s.bboxRight = 27;
        s.bboxBottom = 13;
        s.frames.emplace_back(32, 16);
        data.sprites.resize(4);
        data.sprites[3] = s;
        start();
    }
    // A deactivated instance of object 2 at (x, y), with the sprite or with none.
    Instance& parked(Real x, Real y, int sprite) {
        Instance& inst = runner->instance_create_depth(x, y, 0, 2);
        inst.sprite_index = sprite;
        runner->instance_deactivate_object(inst);
        return inst;
    }
};

struct RegionCase {
    double left, top, width, height;
    bool activated;
};

TEST_F(ActivateRegionTest, SpriteInstancesByTheirBoundingBox) {
    // At (100, 50) the box covers x 88 .. 111 and y 44 .. 55; region edges count as inside.
    const RegionCase cases[] = {
        {111, 0, 50, 100, true},   // touches the box's right column
        {112, 0, 50, 100, false},  // one pixel right of it
        {0, 0, 88, 100, true},     // the region's right edge on the box's left column
        {0, 0, 87, 100, false},
        {0, 55, 200, 10, true},    // the region's top on the box's bottom row
        {0, 56, 200, 10, false},
        {0, 0, 200, 44, true},     // the region's bottom on the box's top row
        {0, 0, 200, 43, false},
        {95, 45, 2, 2, true},      // inside the box, away from the origin
    };
    for (const RegionCase& c : cases) {
        Instance& inst = parked(100, 50, 3);
        runner->instance_activate_region(c.left, c.top, c.width, c.height, true);
        EXPECT_EQ(inst.active(), c.activated) << c.left << "," << c.top << " " << c.width << "x" << c.height;
        runner->instance_destroy(inst);
    }
}

TEST_F(ActivateRegionTest, InstancesWithoutSpriteByTheirPosition) {
    const RegionCase cases[] = {
        {100, 50, 10, 10, true},  // the position on the top left corner
        {90, 40, 10, 10, true},   // on the bottom right corner
        {101, 0, 50, 100, false},
        {0, 0, 99, 100, false},
        {0, 51, 200, 10, false},
        {0, 0, 200, 49, false},
        {96, 44, 2, 2, false},    // where a sprite's box would be, but not the position
    };
    for (const RegionCase& c : cases) {
        Instance& inst = parked(100, 50, -1);
        runner->instance_activate_region(c.left, c.top, c.width, c.height, true);
        EXPECT_EQ(inst.active(), c.activated) << c.left << "," << c.top << " " << c.width << "x" << c.height;
        runner->instance_destroy(inst);
    }
}

TEST_F(ActivateRegionTest, OnlyTheInstancesInsideAreActivated) {
    Instance& in = parked(10, 10, -1);
    Instance& out = parked(300, 10, 3);
    runner->instance_activate_region(0, 0, 100, 100, true);
    EXPECT_TRUE(in.active());
    EXPECT_FALSE(out.active());
    EXPECT_EQ(runner->instance_number(2), 1);
}

}  // namespace
}  // namespace qm
