/*
 * Builds the table that ties each object class to the name the rooms use for it. The add calls
 * stand in the order of the obj constants, from Background, 0, to StartupScreen, 14, and a new
 * object belongs in both places.
 */
#include "framework/object_table.h"

#include "audio/audio.h"
#include "framework/framework.h"
#include "framework/input.h"
#include "framework/stage.h"
#include "framework/startup_screen.h"
#include "level/boss.h"
#include "level/boss_arena_trigger.h"
#include "level/sinking_platform.h"
#include "level/wall_block.h"
#include "player/player.h"
#include "presentation/background.h"
#include "presentation/camera.h"
#include "presentation/interface.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"

namespace qm {

ObjectTable make_object_table() {
    ObjectTable t;
    t.add<Background>("Background");
    t.add<Framework>("Framework");
    t.add<Input>("Input");
    t.add<Palette>("Palette");
    t.add<Player>("Player");
    t.add<Interface>("Interface");
    t.add<Stage>("Stage");
    t.add<Audio>("Audio");
    t.add<Renderer>("Renderer");
    // The string is the rooms' own name and differs from the class name, so renaming the class
    // must leave it alone.
    t.add<SinkingPlatform>("im_exhausted_as_it_is");
    t.add<Boss>("i_dont_want_to_talk");
    t.add<BossArenaTrigger>("_123456789_123456789__");
    t.add<Camera>("Camera");
    t.add<WallBlock>("yeah_speaking_of_how_far_is_it");
    t.add<StartupScreen>("StartupScreen");
    return t;
}

}  // namespace qm
