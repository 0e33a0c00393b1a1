// The terrain and the caller a sensor script sees: the current room's collision tilemaps and size,
// and whether the calling instance is the Player (whose solidity depends on where its floor is).
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

SensorContext sensor_context() {
    SensorContext context;
    Runner& runner = rt();
    if (global.TileLayers) {
        for (std::size_t l = 0; l < context.terrain.layers.size(); ++l)
            context.terrain.layers[l] = runner.tilemap(global.TileLayers->tilemap[l]);
    }
    context.terrain.roomWidth = runner.room_width();
    context.terrain.roomHeight = runner.room_height();

    const Instance* self = runner.self();
    if (self && self->object_index == Player::kObject) {
        // Read through the Player object, as the solidity rules do.
        const Player* player = find<Player>();
        context.caller.isPlayer = true;
        if (player) {
            context.caller.grounded = player->Grounded;
            context.caller.floorMode = to_int(player->CollisionMode[0]);
        }
    }
    return context;
}

}  // namespace qm
