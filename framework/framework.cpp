/*
 * Brings the game up and prepares each room. The game start resets the globals, reads settings and
 * save slots over them, and then derives the resolution, window and shader handles from the
 * result, so its order matters. In a room, the create event makes the other controllers, and the
 * room start sets up collision before it initialises the instances. The state they share is the
 * global struct, which the sensors and Input read later.
 */
#include "framework/framework.h"

#include <algorithm>
#include <cmath>

#include "collision/instance_services.h"
#include "collision/tile_data.h"
#include "framework/game_setup.h"
#include "framework/globals.h"
#include "framework/save_slots.h"
#include "framework/settings.h"
#include "presentation/renderer.h"
#include "runner/runner.h"
#include "runner/shader.h"

namespace qm {

namespace {

// The controllers the Framework makes in a stage room, in this order.
constexpr int kControllers[] = {obj::Background, obj::Palette, obj::Renderer, obj::Camera, obj::Audio, obj::Input};

}  // namespace

// Divides the display by the picture on both axes and cuts the smaller quotient to a whole number.
// For 320 by 224 on 1920 by 1080 the quotients are 6 and 4.82, so 4 fits: asking for 3 gives 3,
// asking for 10 gives 4. A picture larger than the display still gives 1.
int window_scale_for_display(Real windowSize, Real width, Real height, int displayWidth, int displayHeight) {
    const double w = width.value(), h = height.value();
    const int fits = std::max(1, static_cast<int>(std::min(displayWidth / std::max(1.0, w), displayHeight / std::max(1.0, h))));
    const double asked = std::isfinite(windowSize.value()) ? std::trunc(windowSize.value()) : 0.0;
    if (asked < 1) return 1;
    // Compared as doubles, so a huge request is cut down to what fits before it becomes an int.
    return static_cast<int>(std::min<double>(asked, fits));
}

void application_set_size(Real w, Real h) {
    Runner& r = rt();
    if (Renderer* ren = find<Renderer>()) {
        if (r.surface_exists(ren->SurfaceLow)) r.surface_free(ren->SurfaceLow);
        if (r.surface_exists(ren->SurfaceHigh)) r.surface_free(ren->SurfaceHigh);
    }
    r.surface_resize(Runner::application_surface, to_int(w), to_int(h));
    r.view_enabled = true;
    r.view_visible = true;
    // Only the view gets the buffer: a width of 320 with a ScreenBuffer of 8 gives a view of 336
    // over a surface of 320.
    r.view_camera.width = (w + global.ScreenBuffer * 2).value();
    r.view_camera.height = h.value();
}

// The strings must match the names declared in the shaders, so a uniform renamed there has to be
// renamed here too.
void look_up_shader_handles() {
    global.PalFadeValue = shader_get_uniform(FadeShader, "u_step");
    global.PalFadeMode = shader_get_uniform(FadeShader, "u_mode");
    global.PalFadeColour = shader_get_uniform(FadeShader, "u_colour");
    global.PalBoundary = shader_get_uniform(PaletteShader, "u_bound");
    global.PalTexelSize1 = shader_get_uniform(PaletteShader, "u_texSizeFst");
    global.PalUVs1 = shader_get_uniform(PaletteShader, "u_UVsFst");
    global.PalIndex1 = shader_get_uniform(PaletteShader, "u_indFst");
    global.PalTex1 = shader_get_sampler_index(PaletteShader, "u_texFst");
    global.PalTexelSize2 = shader_get_uniform(PaletteShader, "u_texSizeSnd");
    global.PalUVs2 = shader_get_uniform(PaletteShader, "u_UVsSnd");
    global.PalIndex2 = shader_get_uniform(PaletteShader, "u_indSnd");
    global.PalTex2 = shader_get_sampler_index(PaletteShader, "u_texSnd");
    global.PrlActive = shader_get_uniform(PaletteShader, "u_parallaxActive");
    global.PrlPos = shader_get_uniform(PaletteShader, "u_pos");
    global.PrlWidth = shader_get_uniform(PaletteShader, "u_width");
    global.PrlHeight = shader_get_uniform(PaletteShader, "u_height");
    global.PrlScaleY = shader_get_uniform(PaletteShader, "u_scaleY");
    global.PrlOffset = shader_get_uniform(PaletteShader, "u_offset");
    global.PrlIncHeight = shader_get_uniform(PaletteShader, "u_ilHeight");
    global.PrlIncStep = shader_get_uniform(PaletteShader, "u_ilStep");
    global.PrlMapSize = shader_get_uniform(PaletteShader, "u_mapSize");
}

void Framework::gameStart() {
    Runner& r = rt();
    GameSetup();
    // Must follow GameSetup, which would otherwise overwrite the loaded settings with defaults.
    settings_load();
    random_set_seed(randomise());
    global.SaveData.assign(kSaveSlotCount, std::nullopt);
    for (int slot = 0; slot < kSaveSlotCount; ++slot) global.SaveData[static_cast<std::size_t>(slot)] = savedata_load(slot);
    global.GameStartTime = r.platform().currentDateTime();

    // Only warns, and the start goes on. 320 halves to 160 and passes; 426 would halve to 213 and
    // bring up the message.
    if (mod(global.Width / 2, 2) != 0 || mod(global.Height / 2, 2) != 0)
        show_message("UNSUPPORTED RESOLUTION! \nHalved width or height isn't an even value. You may experience some issues because of that");

    application_set_size(global.Width, global.Height);

    // A scale of no size, or one the display cannot hold, would give an unusable window.
    const int scale = window_scale_for_display(global.WindowSize, global.Width, global.Height, display_get_width(),
                                               display_get_height());
    const Real w = global.Width * scale, h = global.Height * scale;
    // Half of the space left over goes on each side, which centres the window.
    window_set_position((display_get_width() - w) / 2, (display_get_height() - h) / 2);
    window_set_size(to_int(w), to_int(h));
    window_set_fullscreen(truthy(global.StartFullscreen));
    window_set_caption(global.WindowTitle);

    r.surface_depth_disabled = true;
    r.alpha_test_enabled = true;
    r.alpha_test_ref = 0;

    look_up_shader_handles();
}

void Framework::create() {
    // The start-up room gets no controllers, so code that looks one up there has to cope with
    // finding none.
    if (room() == rooms::StartupRoom) return;
    for (int object : kControllers) instance_create(*this, x, y, object);
}

// Set again every step, so the cursor follows any full-screen switch, such as the F4 key in Input.
void Framework::step() { window_set_cursor(window_get_fullscreen() ? -1 : 0); }

void Framework::roomStart() {
    CollisionSetup(*this);
    // Loaded before the instances are initialised, so terrain sensed during initialisation comes
    // from this room's tables.
    load_tile_tables();
    rt().with(kAllInstances, [](Instance& inst) { instance_initialise(inst); });
}

}  // namespace qm
