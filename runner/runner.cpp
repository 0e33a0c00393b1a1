/*
 * Runs the game frame by frame: input, the three step phases, the draw phases, presenting, then
 * any room change or end asked for meanwhile. instances_ owns the instances in creation order,
 * while byObject_ and phase_ hold plain pointers to them, so destroying only sets a mark and
 * sweepDestroyed frees the memory between phases. Room changes wait in request_ for the same
 * reason. Drawing goes to target_, and clears are put off until the pixels are needed. startGame
 * has to come before runFrame, because drawing reads the current room.
 */
#include "runner/runner.h"

#include <algorithm>
#include <chrono>
#include <compare>
#include <cstdio>

#include "runner/draw.h"
#include "runner/fx.h"
#include "runner/shader.h"

namespace qm {

namespace {
Runner* g_current = nullptr;
}  // namespace

// --- objects ---------------------------------------------------------------------------------

void ObjectTable::add(ObjectDef def) {
    if (def.index < 0 || def.index >= kMaxObjects) throw std::out_of_range("object index " + def.name);
    names_[def.name] = def.index;
    defs_.push_back(std::move(def));
}

const ObjectDef* ObjectTable::find(int index) const {
    for (const auto& d : defs_)
        if (d.index == index) return &d;
    return nullptr;
}

// --- runner ----------------------------------------------------------------------------------

Runner::Runner(Platform& platform, GameData& data, ObjectTable& objects)
    : platform_(platform), data_(data), objects_(objects) {
    // Takes id 0, which surface_free and surface_lose_all both pass over, so runFrame can use it
    // without a check.
    surfaces_.push_back(std::make_unique<Surface>(320, 224));  // application_surface
    shader_clear_all();
    fx_clear_all();
    gpu_set_blendenable(true);
    g_current = this;
}

Runner::~Runner() {
    if (g_current == this) g_current = nullptr;
}

Runner& Runner::current() {
    if (!g_current) throw RuntimeError("no runner");
    return *g_current;
}
Runner* Runner::currentOrNull() { return g_current; }

void Runner::setCreationCode(int number, CreationCode code) { creationCodes_[number] = std::move(code); }
void Runner::addFrameObserver(std::function<void(Runner&)> observer) { observers_.push_back(std::move(observer)); }

void Runner::startGame() {
    ended_ = false;
    // Reset before the room is built, so that a room change asked for by a create or start event
    // below is kept until the end of the first frame. On a game restart this also drops whatever
    // the room end events asked for.
    request_ = Request::None;
    // A game restart starts with the runner's own picture: the app surface shown, view 0 unrouted.
    application_surface_draw_enable = true;
    view_surface_id = -1;
    buildRoom(0);
    sendAll(EventType::GameStart, &Instance::gameStart);
    sendAll(EventType::RoomStart, &Instance::roomStart);
    sweepDestroyed();
}

// Notes where each live instance stands before this frame's movement, then takes the phases one at
// a time across all instances: the begin steps are all done before the first step event runs.
void Runner::runStepPhases() {
    for (auto& inst : instances_) {
        if (inst->active_ && !inst->destroyed_) {
            inst->xprevious = inst->x;
            inst->yprevious = inst->y;
        }
    }
    runStepPhase(EventType::BeginStep, &Instance::beginStep);
    runStepPhase(EventType::Step, &Instance::step);
    runStepPhase(EventType::EndStep, &Instance::endStep);
}

bool Runner::runFrame() {
    if (ended_) return false;
    ++frame_;
    input_.beginFrame();
    // A closed window ends the game before any event of this frame, and without the room end event
    // that game_end sends.
    if (!platform_.poll(input_)) {
        ended_ = true;
        return false;
    }
    runStepPhases();
    for (auto& inst : instances_)  // the runner's own image advance; the game keeps speeds at 0
        if (inst->active_ && !inst->destroyed_ && inst->image_speed.value() != 0.0)
            inst->image_index += inst->image_speed;

    const Surface& app = *surfaces_[application_surface];
    if (screen_.width != app.width || screen_.height != app.height) screen_ = Surface(app.width, app.height);

    surface_set_target(-1);
    runDrawPhase(EventType::PreDraw, &Instance::preDraw);
    // The draw event goes into view 0's surface (or the application surface), in room coordinates.
    const int viewTarget = surface_exists(view_surface_id) ? view_surface_id : application_surface;
    surface_set_target(viewTarget);
    // The offset is the camera's place negated: with the camera at x 40, room x 100 lands at 60 on
    // the target. It goes back to zero after the draw event because the GUI phases use screen
    // coordinates.
    if (view_enabled && view_visible) {
        drawOffsetX_ = -view_camera.x;
        drawOffsetY_ = -view_camera.y;
    }
    draw_clear(roomData().backgroundColour);
    runDrawPhase(EventType::Draw, &Instance::draw);
    drawOffsetX_ = drawOffsetY_ = 0;
    // Drops the targets pushed above and any an event set without resetting, so the GUI phases
    // start on the screen.
    targetStack_.clear();
    target_ = -1;
    if (application_surface_draw_enable) blit(*surface_to_read(application_surface), screen(), 0, 0);
    runDrawPhase(EventType::DrawGuiBegin, &Instance::drawGuiBegin);
    runDrawPhase(EventType::DrawGui, &Instance::drawGui);
    runDrawPhase(EventType::DrawGuiEnd, &Instance::drawGuiEnd);
    targetStack_.clear();
    target_ = -1;

    platform_.present(*settled(-1));
    for (auto& obs : observers_) obs(*this);
    carryOutRequests();
    return !ended_;
}

void Runner::carryOutRequests() {
    const Request r = request_;
    // Taken and cleared first, so that a request made by the events run below waits for the next
    // frame instead of being wiped afterwards.
    request_ = Request::None;
    switch (r) {
        case Request::None: break;
        case Request::GameEnd:
            endRoom();
            ended_ = true;
            break;
        case Request::Goto:
        case Request::Restart:
            endRoom();
            buildRoom(r == Request::Goto ? requestRoom_ : room_);
            sendAll(EventType::RoomStart, &Instance::roomStart);
            sweepDestroyed();
            break;
        case Request::GameRestart:
            endRoom();
            startGame();
            break;
    }
}

// Spawns the placed instances one by one and runs each one's events before the next exists, so a
// create event cannot find instances placed later in the list. Instances of an earlier room are
// not removed here; endRoom has to run first.
void Runner::buildRoom(int index) {
    const RoomData* rd = data_.room(index);
    if (!rd) throw DataError("room " + std::to_string(index) + " is not in the game data");
    room_ = index;
    // The pointers go before their owners, as tileLayers_ may point into madeLayers_. The room's
    // own layers are not copied but pointed to inside data_, so they must stay where they are
    // while the room is up.
    tileLayers_.clear();
    madeLayers_.clear();
    for (const TileLayer& layer : rd->tileLayers) tileLayers_.push_back(&layer);
    layerFx_.clear();
    view_camera = Camera2D{0, 0, static_cast<double>(rd->width), static_cast<double>(rd->height)};
    for (const PlacedInstance& p : rd->instances) {
        const ObjectDef* def = objects_.find(p.object);
        if (!def) throw DataError(rd->file + ": object " + p.objectName + " is not defined");
        Instance& inst = spawn(*def, p.x, p.y, p.depth);
        inst.image_xscale = p.scaleX;
        inst.image_yscale = p.scaleY;
        // A placed instance: pre-create, its creation code, then create. Creation code runs after
        // create as a rule, but here before it: the wall blocks' overrides must replace the
        // defaults of their pre-create before their create event reads them.
        runEvent(inst, EventType::PreCreate, &Instance::preCreate);
        if (p.creationCode >= 0) {
            auto it = creationCodes_.find(p.creationCode);
            if (it == creationCodes_.end())
                throw DataError(rd->file + ": creation code " + std::to_string(p.creationCode) + " is not defined");
            runAs(inst, EventType::CreationCode, [&] { it->second(inst); });
        }
        if (!inst.destroyed_) runEvent(inst, EventType::Create, &Instance::create);
    }
}

// The room end events run while the whole room still exists, then all instances are freed at once.
// Calling this from inside an event would free the instance whose code is running.
void Runner::endRoom() {
    sendAll(EventType::RoomEnd, &Instance::roomEnd);
    instances_.clear();
    for (auto& list : byObject_) list.clear();
    phase_.clear();
    anyDestroyed_ = false;
}

// Makes inst the current instance during the call and then puts the previous one back, so calls
// nest: when a step event creates an instance, the create event runs as the newcomer and the
// creator is current again afterwards.
template <class F>
void Runner::runAs(Instance& inst, EventType type, F&& code) {
    Instance* prev = self_;
    const EventType prevType = eventType_;
    self_ = &inst;
    eventType_ = type;
    code();
    self_ = prev;
    eventType_ = prevType;
}

void Runner::runEvent(Instance& inst, EventType type, void (Instance::*event)()) {
    runAs(inst, type, [&] { (inst.*event)(); });
}

void Runner::event_perform(Instance& inst, EventType type) {
    switch (type) {
        case EventType::PreCreate: runEvent(inst, type, &Instance::preCreate); break;
        case EventType::Create: runEvent(inst, type, &Instance::create); break;
        case EventType::BeginStep: runEvent(inst, type, &Instance::beginStep); break;
        case EventType::Step: runEvent(inst, type, &Instance::step); break;
        case EventType::EndStep: runEvent(inst, type, &Instance::endStep); break;
        case EventType::PreDraw: runEvent(inst, type, &Instance::preDraw); break;
        case EventType::Draw: runEvent(inst, type, &Instance::draw); break;
        case EventType::DrawGuiBegin: runEvent(inst, type, &Instance::drawGuiBegin); break;
        case EventType::DrawGui: runEvent(inst, type, &Instance::drawGui); break;
        case EventType::DrawGuiEnd: runEvent(inst, type, &Instance::drawGuiEnd); break;
        case EventType::RoomStart: runEvent(inst, type, &Instance::roomStart); break;
        case EventType::RoomEnd: runEvent(inst, type, &Instance::roomEnd); break;
        case EventType::GameStart: runEvent(inst, type, &Instance::gameStart); break;
        case EventType::CreationCode: break;
    }
}

// Walks a copy of the list, since an event may create instances and so grow instances_ under the
// loop. Newcomers miss this event, and those destroyed or deactivated before their turn are
// skipped. Sweeping is left to the caller.
void Runner::sendAll(EventType type, void (Instance::*event)()) {
    phase_.clear();
    for (auto& inst : instances_) phase_.push_back(inst.get());
    for (Instance* inst : phase_)
        if (inst->active_ && !inst->destroyed_) runEvent(*inst, type, event);
}

// Goes by object number, then by creation within the object: every instance of object 3 runs
// before the first of object 7, even one of 7 created earlier. Instances created meanwhile join in
// the next phase. phase_ is shared with sendAll, so an event must not start either of them.
void Runner::runStepPhase(EventType type, void (Instance::*event)()) {
    phase_.clear();
    for (const auto& list : byObject_) phase_.insert(phase_.end(), list.begin(), list.end());
    for (Instance* inst : phase_)
        if (inst->active_ && !inst->destroyed_) runEvent(*inst, type, event);
    sweepDestroyed();
}

void Runner::runDrawPhase(EventType type, void (Instance::*event)()) {
    std::vector<DrawItem>& items = drawItems_;
    items.clear();
    // Tile layers go in before the instances, so at equal depth `order` puts them first.
    if (type == EventType::Draw)
        for (std::size_t i = 0; i < tileLayers_.size(); ++i)
            if (tileLayers_[i]->visible)
                items.push_back({static_cast<double>(tileLayers_[i]->depth), static_cast<int>(i), nullptr, items.size()});
    for (auto& inst : instances_)
        // Inactive ones too: one activated before its turn is drawn.
        if (!inst->destroyed_) items.push_back({inst->depth.value(), -1, inst.get(), items.size()});
    // Back (high depth) to front, then tile layers and instances in creation order. An unstable
    // sort on a total order: it needs no buffer, which a stable sort takes anew every phase.
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // std::sort needs a consistent order, which < does not give when a depth is NaN. Real's
        // tolerant comparison would not do either: 0 equals 0.000008 and that equals 0.000016, yet
        // 0 and 0.000016 differ.
        if (const auto c = std::weak_order(a.depth, b.depth); c != 0) return c > 0;
        return a.order < b.order;
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (item.layer >= 0 && type == EventType::Draw) beginFilteredLayer(item.layer);
        if (item.layer >= 0) {
            drawTileLayer(*tileLayers_[static_cast<std::size_t>(item.layer)]);
        } else if (item.instance->active_ && !item.instance->destroyed_) {
            if (type != EventType::Draw || item.instance->visible) runEvent(*item.instance, type, event);
        }
        // The filtered group ends at the last item or where the depth changes. With depths 100,
        // 100 and 50 and a filter on the first layer, the first two items go through the filter
        // and the third is drawn over the result.
        if (filtered_ && (i + 1 == items.size() || std::weak_order(items[i + 1].depth, item.depth) != 0))
            endFilteredLayer();
    }
    sweepDestroyed();
}

// A layer with a filter effect, and everything drawn at its depth, is drawn apart and then
// through the filter onto the target.
void Runner::beginFilteredLayer(int layer) {
    const int fx = layer_get_fx(layer);
    // If two layers at one depth have filters, the first one drawn sets the filter for the whole
    // group.
    if (filtered_ || fx < 0 || !fx_get(fx)) return;
    const Surface& t = drawTarget();
    filterLayer_ = Surface(t.width, t.height);
    filtered_ = true;
    filterFx_ = fx;
    // Lets drawTarget redirect only what was meant for this target; an event that switches to a
    // surface of its own still draws there.
    filterTarget_ = target_;
}

void Runner::endFilteredLayer() {
    // Cleared first, because while it is set drawTarget() can return filterLayer_ itself, and the
    // result would never reach the real target.
    filtered_ = false;
    if (const FilterEffect* fx = fx_get(filterFx_)) fx_apply(*fx, filterLayer_, drawTarget(), data_);
}

void Runner::drawTileLayer(const TileLayer& layer) {
    if (layer.tileset < 0 || layer.tileset >= static_cast<int>(data_.tilesets.size())) return;
    const TilesetAsset& ts = data_.tilesets[static_cast<std::size_t>(layer.tileset)];
    if (ts.columns <= 0 || ts.picture.empty()) return;
    const Tilemap& m = layer.map;
    Surface& target = drawTarget();
    // Only the cells that can reach the target.
    const int tw = m.tileWidth, th = m.tileHeight;
    // With the camera at x 40, 16-pixel tiles and a 320-pixel target, c0 is floor(40 / 16) = 2,
    // drawn at -8, and c1 is floor(360 / 16) = 22, drawn at 312. The clamps keep the range inside
    // the map when the camera looks past its edge.
    const int c0 = std::max(0, static_cast<int>(std::floor(-drawOffsetX_ / tw)));
    const int r0 = std::max(0, static_cast<int>(std::floor(-drawOffsetY_ / th)));
    const int c1 = std::min(m.columns - 1, static_cast<int>(std::floor((target.width - drawOffsetX_) / tw)));
    const int r1 = std::min(m.rows - 1, static_cast<int>(std::floor((target.height - drawOffsetY_) / th)));
    TileDrawer tiles(ts);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const TileData t = m.get(c, r);
            const int index = tile_get_index(t);
            if (index <= 0 || index >= ts.count) continue;
            tiles.draw(index, tile_get_mirror(t), tile_get_flip(t), static_cast<int>(std::floor(c * tw + drawOffsetX_)),
                       static_cast<int>(std::floor(r * th + drawOffsetY_)));
        }
    }
}

// The pointer lists are cleaned while the instances still exist, because the test reads through
// the pointers; only then does instances_ free them. References to destroyed instances are dead
// afterwards, so this belongs between events, not inside one.
void Runner::sweepDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    for (auto& list : byObject_)
        std::erase_if(list, [](Instance* i) { return i->destroyed_; });
    std::erase_if(instances_, [](const std::unique_ptr<Instance>& i) { return i->destroyed_; });
    phase_.clear();
}

// --- instances --------------------------------------------------------------------------------

// A new instance of the object at its place, in the runner's lists; none of its events has run.
Instance& Runner::spawn(const ObjectDef& def, Real x, Real y, Real depth) {
    auto owned = def.make();
    Instance& inst = *owned;
    inst.id = nextId_++;
    inst.x = inst.xstart = inst.xprevious = x;
    inst.y = inst.ystart = inst.yprevious = y;
    inst.depth = depth;
    instances_.push_back(std::move(owned));
    byObject_[static_cast<std::size_t>(def.index)].push_back(&inst);
    return inst;
}

// Both events run before this returns, in the middle of the caller's own event. The new instance
// may have destroyed itself by then, but the reference holds until the next sweep.
Instance& Runner::instance_create_depth(Real x, Real y, Real depth, int object) {
    const ObjectDef* def = objects_.find(object);
    if (!def) throw RuntimeError("instance_create_depth: object " + std::to_string(object) + " does not exist");
    Instance& inst = spawn(*def, x, y, depth);
    runEvent(inst, EventType::PreCreate, &Instance::preCreate);
    if (!inst.destroyed_) runEvent(inst, EventType::Create, &Instance::create);
    return inst;
}

// Frees nothing, so an instance can destroy itself and still finish its event. Lookups and phases
// pass over it from now on, and sweepDestroyed releases the memory.
void Runner::instance_destroy(Instance& inst) {
    if (inst.destroyed_) return;
    inst.destroyed_ = true;
    anyDestroyed_ = true;
}

bool Runner::instance_exists(Real objectOrId) const {
    const double v = objectOrId.value();
    // Beyond every id (or not a number): converting it to an id would be undefined.
    if (!(v < 0x1p62)) return false;
    // Values from kFirstInstanceId up are instance ids, and values from 0 to below kMaxObjects are
    // object numbers. Negative ones such as noone name nothing. Inactive instances count as not
    // existing in both cases.
    if (v >= static_cast<double>(kFirstInstanceId)) return find_id(static_cast<InstanceId>(v)) != nullptr;
    if (v < 0 || v >= kMaxObjects) return false;
    return find_first(static_cast<int>(v)) != nullptr;
}

int Runner::instance_number(int object) const {
    if (object < 0 || object >= kMaxObjects) return 0;
    int n = 0;
    for (const Instance* i : byObject_[static_cast<std::size_t>(object)])
        if (i->active_ && !i->destroyed_) ++n;
    return n;
}

Instance* Runner::find_first(int object) const {
    if (object < 0 || object >= kMaxObjects) return nullptr;
    for (Instance* i : byObject_[static_cast<std::size_t>(object)])
        if (i->active_ && !i->destroyed_) return i;
    return nullptr;
}

Instance* Runner::find_id(InstanceId id) const {
    for (const auto& i : instances_)
        if (i->id == id) return i->active_ && !i->destroyed_ ? i.get() : nullptr;
    return nullptr;
}

// Squared distances give the same order as real ones without a root. On a tie the instance created
// first wins: from (0, 0), instances at (3, 4) and (5, 0) both give 25. Null means no active
// instance matched.
Instance* Runner::instance_nearest(Real x, Real y, int object) const {
    Instance* best = nullptr;
    double bestD = 0;
    for (const auto& i : instances_) {
        if (!i->active_ || i->destroyed_ || (object != kAllInstances && i->object_index != object)) continue;
        const double dx = i->x.value() - x.value(), dy = i->y.value() - y.value();
        const double d = dx * dx + dy * dy;
        if (!best || d < bestD) { best = i.get(); bestD = d; }
    }
    return best;
}

// Has a list of its own because a phase may be walking phase_ at the time, and because calls can
// nest. fn may create or destroy instances: newcomers are not visited, and the flags are read
// again before each call.
void Runner::with(int object, const std::function<void(Instance&)>& fn) {
    std::vector<Instance*> list;
    for (const auto& i : instances_)
        if (object == kAllInstances || i->object_index == object) list.push_back(i.get());
    for (Instance* i : list)
        if (i->active_ && !i->destroyed_) fn(*i);
}

void Runner::instance_deactivate_object(Instance& inst) { inst.active_ = false; }
void Runner::instance_deactivate_object(int object) {
    for (auto& i : instances_) if (i->object_index == object) i->active_ = false;
}
void Runner::instance_deactivate_all(const Instance& except) {
    for (auto& i : instances_) if (i.get() != &except) i->active_ = false;
}
void Runner::instance_activate_object(Instance& inst) { inst.active_ = true; }
void Runner::instance_activate_object(int object) {
    for (auto& i : instances_) if (i->object_index == object) i->active_ = true;
}
void Runner::instance_activate_all() {
    for (auto& i : instances_) i->active_ = true;
}

// Only wakes instances and never puts one to sleep. Each is judged by the box of its mask sprite,
// else of its own sprite, or by its position alone when there is no sprite. Edges count: for a
// region from x 0 to 100, a box starting at 100 overlaps. With inside false, those that do not
// overlap are woken instead.
void Runner::instance_activate_region(Real left, Real top, Real width, Real height, bool inside) {
    const double l = left.value(), t = top.value();
    const double r = l + width.value(), b = t + height.value();
    for (auto& i : instances_) {
        if (i->active_ || i->destroyed_) continue;
        const int maskSprite = i->mask_index >= 0 ? i->mask_index : i->sprite_index;
        const Sprite* s = data_.sprite(maskSprite);
        bool overlaps;
        if (!s) {
            overlaps = i->x.value() >= l && i->x.value() <= r && i->y.value() >= t && i->y.value() <= b;
        } else {
            const BoundingBox bb = bounding_box(*i, *s);
            overlaps = bb.right >= l && bb.left <= r && bb.bottom >= t && bb.top <= b;
        }
        if (overlaps == inside) i->active_ = true;
    }
}

// --- rooms and game control --------------------------------------------------------------------

const RoomData& Runner::roomData() const {
    const RoomData* rd = data_.room(room_);
    if (!rd) throw RuntimeError("no room");
    return *rd;
}
int Runner::room_width() const { return roomData().width; }
int Runner::room_height() const { return roomData().height; }

void Runner::room_goto(int r) {
    if (!data_.room(r)) {
        show_debug_message("room_goto: room " + std::to_string(r) + " does not exist");
        return;
    }
    // Only noted here, so the rest of the frame still runs in the old room. The last request of a
    // frame wins: room_restart after room_goto stays in the current room.
    request_ = Request::Goto;
    requestRoom_ = r;
}
void Runner::room_restart() { request_ = Request::Restart; }
void Runner::game_restart() { request_ = Request::GameRestart; }
void Runner::game_end() { request_ = Request::GameEnd; }

// --- tilemaps --------------------------------------------------------------------------------------

int Runner::layer_tilemap_get_id(std::string_view layerName) const {
    for (std::size_t i = 0; i < tileLayers_.size(); ++i)
        if (tileLayers_[i]->name == layerName) return static_cast<int>(i);
    return -1;
}

// The new layer has no tileset and so draws no tiles, but it can carry a filter for the instances
// at its depth. Its id is its position in tileLayers_, which only grows until the next buildRoom.
// The depth is cut to a whole number: -3.7 becomes -3.
int Runner::layer_create(Real depth, std::string_view name) {
    TileLayer made;
    made.name = std::string(name);
    made.depth = to_int(depth);
    madeLayers_.push_back(std::make_unique<TileLayer>(std::move(made)));
    tileLayers_.push_back(madeLayers_.back().get());
    return static_cast<int>(tileLayers_.size()) - 1;
}

Real Runner::layer_get_depth(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(tileLayers_.size())) return 0;
    return tileLayers_[static_cast<std::size_t>(layer)]->depth;
}

std::string Runner::layer_get_name(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(tileLayers_.size())) return {};
    return tileLayers_[static_cast<std::size_t>(layer)]->name;
}

const Tilemap* Runner::tilemap(int id) const {
    if (id < 0 || id >= static_cast<int>(tileLayers_.size())) return nullptr;
    return &tileLayers_[static_cast<std::size_t>(id)]->map;
}

TileData Runner::tilemap_get(int id, int column, int row) const {
    const Tilemap* m = tilemap(id);
    return m ? m->get(column, row) : -1;
}

// --- layers ----------------------------------------------------------------------------------------

void Runner::layer_set_fx(int layer, int fx) {
    if (layer < 0 || layer >= static_cast<int>(tileLayers_.size()))
        throw RuntimeError("layer_set_fx: layer " + std::to_string(layer) + " does not exist");
    layerFx_[layer] = fx;
}

int Runner::layer_get_fx(int layer) const {
    const auto it = layerFx_.find(layer);
    return it == layerFx_.end() ? -1 : it->second;
}

// --- surfaces ----------------------------------------------------------------------------------------

int Runner::surface_create(int width, int height) {
    // Ids are never reused: a freed surface's id, kept by the game, never names a new one.
    surfaces_.push_back(std::make_unique<Surface>(std::max(1, width), std::max(1, height)));
    clearings_.resize(surfaces_.size());
    clearings_.back() = kNewSurface;
    return static_cast<int>(surfaces_.size() - 1);
}

bool Runner::surface_exists(int id) const {
    return id >= 0 && id < static_cast<int>(surfaces_.size()) && surfaces_[static_cast<std::size_t>(id)];
}

void Runner::surface_free(int id) {
    if (id > 0 && surface_exists(id)) surfaces_[static_cast<std::size_t>(id)].reset();
}

void Runner::surface_resize(int id, int width, int height) {
    if (!surface_exists(id)) return;
    *surfaces_[static_cast<std::size_t>(id)] = Surface(std::max(1, width), std::max(1, height));
    clearing(id) = kNewSurface;
}

Runner::Clearing& Runner::clearing(int id) {
    if (id < 0) return screenClearing_;
    // The list can be shorter than surfaces_, for one after surface_lose_all. Growing it may move
    // the entries, so the returned reference must not be kept across a surface_create.
    if (clearings_.size() < surfaces_.size()) clearings_.resize(surfaces_.size());
    return clearings_[static_cast<std::size_t>(id)];
}

// Carries out a clear that clear_target put off, so the pixels have to be reached through here.
// known stays set: a surface cleared, read and cleared again to the same colour needs no second
// fill.
Surface* Runner::settled(int id) {
    Surface* s = id == -1 ? &screen_ : surface_exists(id) ? surfaces_[static_cast<std::size_t>(id)].get() : nullptr;
    if (!s) return nullptr;
    Clearing& c = clearing(id);
    if (c.pending) {
        fill_surface(*s, c.colour);
        c.pending = false;
    }
    return s;
}

Surface* Runner::surface(int id) {
    if (!surface_exists(id)) return nullptr;
    clearing(id).known = false;  // whoever asks may draw on it
    return settled(id);
}

const Surface* Runner::surface_to_read(int id) { return surface_exists(id) ? settled(id) : nullptr; }

bool Runner::surface_is_clear(int id) const {
    if (!surface_exists(id) || static_cast<std::size_t>(id) >= clearings_.size()) return false;
    const Clearing& c = clearings_[static_cast<std::size_t>(id)];
    return c.known && pixel_alpha(c.colour) == 0;
}

Surface& Runner::screen() {
    screenClearing_.known = false;
    return *settled(-1);
}

void Runner::clear_target(Pixel colour) {
    if (filtered_ && target_ == filterTarget_) {
        fill_surface(filterLayer_, colour);
        return;
    }
    const int id = surface_exists(target_) ? target_ : -1;
    Clearing& c = clearing(id);
    if (c.known && c.colour == colour) return;
    // Only noted; settled() does the filling once the pixels are wanted, so several clears in a
    // row cost at most one fill.
    c = {true, true, colour};
}

void Runner::surface_set_target(int id) {
    // Pushed even when the id turns out to be bad, so that the matching surface_reset_target
    // undoes this call and not an earlier one.
    targetStack_.push_back(target_);
    // A freed or unknown surface is reported; drawing goes on where it went.
    if (id != -1 && !surface_exists(id)) {
        show_debug_message("surface_set_target: surface " + std::to_string(id) + " does not exist");
        return;
    }
    target_ = id;
}

// The emptied slots stay in the list, so old ids are not handed out again; surface_exists is false
// for them and the game has to create new surfaces.
void Runner::surface_lose_all() {
    for (std::size_t i = 1; i < surfaces_.size(); ++i) surfaces_[i].reset();
    clearings_.resize(1);
}

void Runner::surface_reset_target() {
    if (targetStack_.empty()) {
        target_ = -1;
        return;
    }
    target_ = targetStack_.back();
    targetStack_.pop_back();
}

// A target of -1, or one freed while it was set, falls back to the screen. Asking for the target
// counts as drawing on it, so its known clear state is given up.
Surface& Runner::drawTarget() {
    if (filtered_ && target_ == filterTarget_) return filterLayer_;
    if (Surface* s = surface(target_)) return *s;
    return screen();
}

Sprite* Runner::sprite_for_change(int index) {
    if (index < 0 || index >= static_cast<int>(data_.sprites.size())) return nullptr;
    auto& s = data_.sprites[static_cast<std::size_t>(index)];
    return s ? &*s : nullptr;
}

// --- diagnostics and random numbers ----------------------------------------------------------------

void show_debug_message(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

void show_message(const std::string& text) {
    if (Runner* r = Runner::currentOrNull()) r->platform().showMessage(text);
    else show_debug_message(text);
}

Real random(Real n) {
    std::uniform_real_distribution<double> d(0.0, 1.0);
    return d(rt().rng()) * n.value();
}

// Both ends can come up: irandom(3.9) gives 0, 1, 2 or 3. Below 1 the answer is 0 without a draw,
// so the generator's sequence does not move on.
Real irandom(Real n) {
    const auto hi = static_cast<std::int64_t>(std::trunc(n.value()));
    if (hi <= 0) return 0;
    std::uniform_int_distribution<std::int64_t> d(0, hi);
    return static_cast<double>(d(rt().rng()));
}

// The ends may come in either order and are cut toward zero: 5.9 and 2.1 give 2 to 5, both
// included. The distribution requires a <= b, hence the min and max.
Real irandom_range(Real lo, Real hi) {
    const auto a = static_cast<std::int64_t>(std::trunc(std::min(lo.value(), hi.value())));
    const auto b = static_cast<std::int64_t>(std::trunc(std::max(lo.value(), hi.value())));
    std::uniform_int_distribution<std::int64_t> d(a, b);
    return static_cast<double>(d(rt().rng()));
}

Real randomise() {
    // The clock's milliseconds pass 2^32 after 50 days; only their low 32 bits make the seed.
    const auto seed = static_cast<std::uint32_t>(std::fmod(rt().platform().clockSeconds() * 1000.0, 0x1p32));
    // The headless clock stands at 0, so the seed there is 0 on every run. Passing the returned
    // seed to random_set_seed repeats the sequence.
    rt().rng().seed(seed);
    return static_cast<double>(seed);
}

void random_set_seed(Real seed) { rt().rng().seed(static_cast<std::uint64_t>(seed.value())); }

}  // namespace qm
