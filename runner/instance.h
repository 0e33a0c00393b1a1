// An instance of an object: the runner's built-in variables, the common object fields every
// instance carries, and the events the runner sends it.
//
// Each game object is a class derived from Instance with `static constexpr int kObject` set to its
// object index; it overrides the events it has. Instances are owned by the Runner and reached
// through their object (`the<Stage>()`), never through stored pointers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "runner/real.h"

namespace qm {

using InstanceId = std::int64_t;
// Instance ids never equal an object index, noone or any small number.
inline constexpr InstanceId kFirstInstanceId = 100001;

enum class EventType : int {
    Create = 0,
    PreCreate,
    BeginStep,
    Step,
    EndStep,
    PreDraw,
    Draw,
    DrawGuiBegin,
    DrawGui,
    DrawGuiEnd,
    RoomStart,
    RoomEnd,
    GameStart,
    CreationCode,
};

// Per-pixel-column heights of a solid object's top surface.
using SolidHeightMap = std::vector<Real>;
// Frames per image: one number for every image, or one entry per image.
using AnimDuration = std::variant<Real, std::vector<Real>>;

// The variables whose existence the game asks about by name (group guards and the unload state).
enum class ObjVar : std::uint8_t {
    AnimDuration = 1 << 0,
    SolidX = 1 << 1,
    HitX = 1 << 2,
    TriggerLeft = 1 << 3,
    UnloadType = 1 << 4,
    UnloadState = 1 << 5,
};

class Instance {
public:
    explicit Instance(int objectIndex) : object_index(objectIndex) {}
    virtual ~Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Events. An object without its own draw event is drawn with its sprite, as the runner does.
    // A child object runs its parent's event (event_inherited) by calling the base class's.
    virtual void preCreate() {}
    virtual void create() {}
    virtual void beginStep() {}
    virtual void step() {}
    virtual void endStep() {}
    virtual void preDraw() {}
    virtual void draw();
    virtual void drawGuiBegin() {}
    virtual void drawGui() {}
    virtual void drawGuiEnd() {}
    virtual void roomStart() {}
    virtual void roomEnd() {}
    virtual void gameStart() {}

    // Built-in variables.
    InstanceId id = 0;
    const int object_index;
    Real x = 0, y = 0;
    Real xprevious = 0, yprevious = 0;
    Real xstart = 0, ystart = 0;
    Real depth = 0;
    bool visible = true;
    int sprite_index = -1;
    int mask_index = -1;
    Real image_index = 0;
    Real image_speed = 1;
    Real image_xscale = 1, image_yscale = 1;
    Real image_angle = 0;
    Real image_alpha = 1;
    int image_blend = 16777215;

    // Common object fields. Which groups exist is kept by hasVariable/markVariable.
    Real Obj_AnimTimer = 0;
    AnimDuration Obj_AnimDuration = Real(0);
    Real Obj_AnimLoopframe = 0;

    Real Obj_SolidX = 0, Obj_SolidY = 0;
    std::optional<SolidHeightMap> Obj_SolidMap;  // empty: false, a flat top
    bool Obj_SolidTouchU = false, Obj_SolidTouchD = false;
    bool Obj_SolidTouchL = false, Obj_SolidTouchR = false;
    bool Obj_SolidPush = false;

    Real Obj_HitX = 0, Obj_HitY = 0;

    Real Obj_TriggerLeft = 0, Obj_TriggerRight = 0, Obj_TriggerTop = 0, Obj_TriggerBottom = 0;

    Real Obj_UnloadType = 0;  // false counts as UnloadNever
    std::vector<Real> Obj_UnloadData;
    bool Obj_UnloadState = false;

    bool hasVariable(ObjVar v) const { return (vars_ & static_cast<std::uint8_t>(v)) != 0; }
    void markVariable(ObjVar v) { vars_ |= static_cast<std::uint8_t>(v); }

    bool active() const { return active_; }
    bool destroyed() const { return destroyed_; }
    int image_number() const;

private:
    friend class Runner;
    bool active_ = true;
    bool destroyed_ = false;
    std::uint8_t vars_ = 0;
};

// The runner's variable_instance_exists for the names the game asks about; other names: false.
bool variable_instance_exists(const Instance& self, std::string_view name);

}  // namespace qm
