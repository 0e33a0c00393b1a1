// The runner: rooms, instances and their events, game control, views and the frame loop.
//
// Frame order: the devices are read, every active instance's xprevious/yprevious take x/y, then
// the phases begin step, step and end step run in ascending object index and, inside an object,
// in creation order; then pre-draw, draw, draw GUI begin, draw GUI and draw GUI end run by depth
// from back (high) to front (low), instances of equal depth in creation order, tile layers before
// the instances of their own depth. The screen is presented, the frame observers run, and last a
// requested room change, game restart or game end is carried out.
//
// Changes in the middle of a phase. Each phase walks a snapshot of the instances taken when the
// phase begins:
// - an instance created during a phase does not receive the rest of that phase (its create event
//   has already run inside instance_create_depth);
// - an instance destroyed or deactivated before its turn is skipped; one activated before its turn
//   runs, if it was in the snapshot (it was, when it existed when the phase began);
// - a depth changed during a draw phase takes effect from the next phase.
// Destroyed instances are freed between phases, so a pointer obtained in one event is valid to
// the end of that phase and no longer.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "runner/game_data.h"
#include "runner/input_devices.h"
#include "runner/instance.h"
#include "runner/platform.h"
#include "runner/surface.h"

namespace qm {

inline constexpr int kMaxObjects = 64;
// `all`: with() and instance_nearest() over the instances of every object.
inline constexpr int kAllInstances = -3;

struct ObjectDef {
    int index = -1;
    std::string name;
    std::function<std::unique_ptr<Instance>()> make;
};

// Every object of the game, by index. The game fills it; the rooms name objects by `name`.
class ObjectTable {
public:
    template <class T>
    void add(std::string name) {
        add(ObjectDef{T::kObject, std::move(name), [] { return std::make_unique<T>(); }});
    }
    void add(ObjectDef def);
    const ObjectDef* find(int index) const;
    const std::map<std::string, int, std::less<>>& names() const { return names_; }

private:
    std::vector<ObjectDef> defs_;
    std::map<std::string, int, std::less<>> names_;
};

// Per-instance creation code written in the room, by its number.
using CreationCode = std::function<void(Instance&)>;

struct Camera2D {
    double x = 0, y = 0;
    double width = 0, height = 0;
};

class Runner {
public:
    Runner(Platform& platform, GameData& data, ObjectTable& objects);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The runner the game's scripts talk to (one at a time).
    static Runner& current();
    static Runner* currentOrNull();

    void setCreationCode(int number, CreationCode code);

    // Builds the first room and sends game start, then room start.
    void startGame();
    // Runs one frame. Returns false once the game has ended.
    bool runFrame();
    // A frame's logic alone: xprevious/yprevious, then begin step, step and end step (no input
    // read, no drawing). runFrame runs it; benchmarks time it apart from the drawing.
    void runStepPhases();
    // Called after every frame's last event, before a requested room change is carried out.
    void addFrameObserver(std::function<void(Runner&)> observer);

    std::int64_t frame() const { return frame_; }  // frames run so far; the current one while running
    bool ended() const { return ended_; }

    // --- instances ---------------------------------------------------------------------------
    Instance& instance_create_depth(Real x, Real y, Real depth, int object);
    void instance_destroy(Instance& inst);
    // An object index or an instance id: true while such an instance exists and is active.
    bool instance_exists(Real objectOrId) const;
    int instance_number(int object) const;
    Instance* find_first(int object) const;  // the first active instance of the object
    Instance* find_id(InstanceId id) const;  // an active instance by id
    Instance* instance_nearest(Real x, Real y, int object) const;
    // Every active instance of the object (or of every object when object is -3, "all"),
    // in creation order; safe to destroy or deactivate the visited instance.
    void with(int object, const std::function<void(Instance&)>& fn);

    void instance_deactivate_object(Instance& inst);
    void instance_deactivate_object(int object);
    void instance_deactivate_all(const Instance& except);
    void instance_activate_object(Instance& inst);
    void instance_activate_object(int object);
    void instance_activate_all();
    // Re-activates every deactivated instance whose bounding box overlaps the rectangle, or whose
    // position lies inside it when it has neither sprite nor mask. Edges are inclusive.
    void instance_activate_region(Real left, Real top, Real width, Real height, bool inside);

    // The instance whose event is running, and the event.
    Instance* self() const { return self_; }
    EventType event_type() const { return eventType_; }

    // --- rooms and game control ---------------------------------------------------------------
    int room() const { return room_; }
    int room_width() const;
    int room_height() const;
    const RoomData& roomData() const;
    void room_goto(int room);
    void room_restart();
    void game_restart();
    void game_end();
    double game_get_speed() const { return speed_; }
    void game_set_speed(double fps) { speed_ = fps; }

    // --- tilemaps -------------------------------------------------------------------------------
    // An id for the named tile layer of this room; one that names no tilemap when it has none.
    int layer_tilemap_get_id(std::string_view layerName) const;
    TileData tilemap_get(int tilemapId, int column, int row) const;
    const Tilemap* tilemap(int tilemapId) const;
    // A new layer of the room, with no tiles, at a depth; the room's own layers come first.
    int layer_create(Real depth, std::string_view name);
    // A layer's depth and name; 0 and "" for an id that names no layer.
    Real layer_get_depth(int layer) const;
    std::string layer_get_name(int layer) const;

    // Filter effects on layers (a layer's id is its tilemap id), for as long as the room lasts.
    void layer_set_fx(int layer, int fx);
    int layer_get_fx(int layer) const;  // -1 for none

    // --- views, surfaces, drawing state ----------------------------------------------------------
    Camera2D view_camera;  // view 0
    bool view_enabled = false;
    bool view_visible = false;
    int view_surface_id = -1;
    bool application_surface_draw_enable = true;
    bool surface_depth_disabled = false;
    bool alpha_test_enabled = false;
    int alpha_test_ref = 0;
    static constexpr int application_surface = 0;

    int surface_create(int width, int height);
    bool surface_exists(int id) const;
    void surface_free(int id);
    void surface_resize(int id, int width, int height);
    // Loses every surface but the application surface, as a platform may (tests of re-creation).
    void surface_lose_all();
    // A surface to draw on (its pixels may change); null for none.
    Surface* surface(int id);
    // A surface to read (its pixels stay as they are); null for none.
    const Surface* surface_to_read(int id);
    // True when every pixel of the surface is clear (alpha 0): cleared so, and drawn on since by
    // nothing. Drawing it shows nothing.
    bool surface_is_clear(int id) const;
    // Where drawing goes now: a surface id, or -1 for the screen.
    void surface_set_target(int id);
    void surface_reset_target();
    Surface& drawTarget();
    // Clears the draw target to a colour. The clear is carried out when the target is next drawn
    // on or read, so a clear that another replaces first costs nothing, and a target that already
    // is that colour is left as it is.
    void clear_target(Pixel colour);
    double drawOffsetX() const { return drawOffsetX_; }
    double drawOffsetY() const { return drawOffsetY_; }
    Surface& screen();

    // --- services -------------------------------------------------------------------------------
    Platform& platform() { return platform_; }
    InputDevices& input() { return input_; }
    const GameData& data() const { return data_; }
    // A sprite asset to change (sprite_set_offset); null when there is none.
    Sprite* sprite_for_change(int index);
    std::mt19937_64& rng() { return rng_; }

    // Runs one of the instance's events now, as that instance (event_perform; the create event
    // re-run by a respawn).
    void event_perform(Instance& inst, EventType type);

private:
    struct DrawItem {
        double depth;
        int layer;  // tile layer index, or -1 for an instance
        Instance* instance;
        std::size_t order;  // place in the list before sorting
    };
    void buildRoom(int room);
    void endRoom();
    void sendAll(EventType type, void (Instance::*event)());
    void runStepPhase(EventType type, void (Instance::*event)());
    void runDrawPhase(EventType type, void (Instance::*event)());
    void drawTileLayer(const TileLayer& layer);
    void beginFilteredLayer(int layer);
    void endFilteredLayer();
    void sweepDestroyed();
    Instance& spawn(const ObjectDef& def, Real x, Real y, Real depth);
    void runEvent(Instance& inst, EventType type, void (Instance::*event)());
    // Runs the code as the instance's event of that type (self and event_type set meanwhile).
    template <class F>
    void runAs(Instance& inst, EventType type, F&& code);
    void carryOutRequests();

    Platform& platform_;
    GameData& data_;
    ObjectTable& objects_;
    InputDevices input_;
    std::map<int, CreationCode> creationCodes_;
    std::vector<std::function<void(Runner&)>> observers_;

    std::vector<std::unique_ptr<Instance>> instances_;  // creation order
    std::array<std::vector<Instance*>, kMaxObjects> byObject_;
    std::vector<Instance*> phase_;
    std::vector<DrawItem> drawItems_;
    bool anyDestroyed_ = false;
    InstanceId nextId_ = kFirstInstanceId;
    Instance* self_ = nullptr;
    EventType eventType_ = EventType::Create;

    int room_ = -1;
    // The room's layers: its tile layers, read where the game data keeps them (the runner changes
    // no tile, so a room's start copies none), then those made by layer_create, kept here.
    std::vector<const TileLayer*> tileLayers_;
    std::vector<std::unique_ptr<TileLayer>> madeLayers_;
    std::map<int, int> layerFx_;
    bool filtered_ = false;  // a layer with an effect is being drawn apart
    int filterFx_ = -1, filterTarget_ = -1;
    Surface filterLayer_;
    enum class Request { None, Goto, Restart, GameRestart, GameEnd };
    Request request_ = Request::None;
    int requestRoom_ = -1;
    bool ended_ = false;
    std::int64_t frame_ = 0;
    double speed_ = 60;

    // What a surface's last clear left, while nothing has drawn on it since.
    struct Clearing {
        bool known = false;    // every pixel is `colour`, or is once the clear is carried out
        bool pending = false;  // the clear is not carried out yet
        Pixel colour = 0;
    };
    static constexpr Clearing kNewSurface{true, false, 0};  // all colour 0, alpha 0
    Clearing& clearing(int id);  // -1: the screen's
    // The surface (-1: the screen) with its clear carried out; null for none.
    Surface* settled(int id);

    std::vector<std::unique_ptr<Surface>> surfaces_;  // id 0 is the application surface
    std::vector<Clearing> clearings_;                  // by surface id
    Clearing screenClearing_;
    int target_ = -1;
    std::vector<int> targetStack_;
    double drawOffsetX_ = 0, drawOffsetY_ = 0;
    Surface screen_;
    std::mt19937_64 rng_;
};

// --- the game's view of the runner --------------------------------------------------------------

inline Runner& rt() { return Runner::current(); }

// The one active instance of a controller object; an error when there is none.
template <class T>
T& the() {
    Instance* inst = rt().find_first(T::kObject);
    if (!inst) throw RuntimeError("no active instance of object " + std::to_string(T::kObject));
    return static_cast<T&>(*inst);
}
template <class T>
T* find() {
    return static_cast<T*>(rt().find_first(T::kObject));
}
template <class T>
bool instance_exists() {
    return rt().find_first(T::kObject) != nullptr;
}

inline int layer_create(Real depth, std::string_view name) { return rt().layer_create(depth, name); }
inline Real layer_get_depth(int layer) { return rt().layer_get_depth(layer); }
inline std::string layer_get_name(int layer) { return rt().layer_get_name(layer); }

inline int room() { return rt().room(); }
inline int room_width() { return rt().room_width(); }
inline int room_height() { return rt().room_height(); }
inline void room_goto(int r) { rt().room_goto(r); }
inline void room_restart() { rt().room_restart(); }
inline void game_restart() { rt().game_restart(); }
inline void game_end() { rt().game_end(); }

// Window and display.
inline bool window_get_fullscreen() { return rt().platform().window().fullscreen; }
inline void window_set_fullscreen(bool on) { rt().platform().setFullscreen(on); }
inline void window_set_cursor(int cursor) { rt().platform().setCursor(cursor); }
inline void window_set_caption(const std::string& text) { rt().platform().setCaption(text); }
inline void window_set_position(Real x, Real y) { rt().platform().setWindowPosition(x.value(), y.value()); }
inline void window_set_size(int w, int h) { rt().platform().setWindowSize(w, h); }
inline int display_get_width() { return rt().platform().displayWidth(); }
inline int display_get_height() { return rt().platform().displayHeight(); }

// Keyboard and gamepads.
inline bool keyboard_check(int key) { return rt().input().keyboard_check(key); }
inline bool keyboard_check_pressed(int key) { return rt().input().keyboard_check_pressed(key); }
inline bool gamepad_is_connected(int slot) { return rt().input().gamepad_is_connected(slot); }
inline void gamepad_set_axis_deadzone(int slot, double dz) { rt().input().gamepad_set_axis_deadzone(slot, dz); }
inline double gamepad_axis_value(int slot, int axis) { return rt().input().gamepad_axis_value(slot, axis); }
inline bool gamepad_button_check(int slot, int b) { return rt().input().gamepad_button_check(slot, b); }
inline bool gamepad_button_check_pressed(int slot, int b) { return rt().input().gamepad_button_check_pressed(slot, b); }

void show_debug_message(const std::string& text);
void show_message(const std::string& text);

// Random numbers from the runner's generator.
Real random(Real n);                      // 0 <= r < n
Real irandom(Real n);                     // whole number 0 .. n
Real irandom_range(Real lo, Real hi);     // whole number lo .. hi, both included
Real randomise();                         // seeds from the clock and returns the seed
void random_set_seed(Real seed);
template <class T, class... Ts>
T choose(T first, Ts... rest) {
    const T options[] = {first, static_cast<T>(rest)...};
    return options[static_cast<std::size_t>(irandom(static_cast<double>(sizeof...(rest))).value())];
}

}  // namespace qm
