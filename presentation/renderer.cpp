/*
 * Owns the two surfaces the game draws into and turns them into the final picture, using the fade
 * state kept by the Palette. Other objects draw into the surfaces between pre-draw and draw GUI,
 * so pre-draw has to run first. UpdateAnimations, switched on from outside, gates the clocks and
 * palette row changes but not the drawing.
 */
#include "presentation/renderer.h"

#include "framework/globals.h"
#include "presentation/sprite_animation.h"
#include "presentation/distortion.h"
#include "presentation/palette.h"
#include "runner/draw.h"
#include "runner/runner.h"
#include "runner/shader.h"

namespace qm {

namespace {

constexpr int kEvenFadeBlend = 2;  // sends the level in thirds

// Makes a surface of the size, cleared to colour 0 with alpha 0.
int fresh_surface(Real width, Real height) {
    Runner& r = rt();
    const int id = r.surface_create(to_int(width), to_int(height));
    r.surface_set_target(id);
    draw_clear_alpha(0, 0);
    r.surface_reset_target();
    return id;
}

}  // namespace

void Renderer::create() {
    UpdateAnimations = false;
    AnimationTime = {{SharedClockKey, 0}};
    SurfaceLow = noone;
    SurfaceHigh = noone;
    SurfaceReset = false;
    DistortionMode = {"", ""};
    DistortionEffect = {noone, noone};
    DistortionRangeBG = {noone, noone};
    DistortionRangeFG = {noone, noone};
    DistortionSpeed = {0, 0};
    DistortionShift = {};
    DistortionLoaded = {};
}

void Renderer::beginStep() {
    // Until play starts, the shared clock and all instance animations stand still together.
    if (!UpdateAnimations) return;
    AnimationTime[SharedClockKey] += 1;
    rt().with(kAllInstances, [](Instance& inst) { animation_step(inst); });
}

void Renderer::preDraw() {
    Runner& r = rt();
    // Checked every frame, so a surface that has been lost is replaced before anything draws into
    // it. The world surface is wider than the screen by one ScreenBuffer on each side.
    if (!r.surface_exists(SurfaceLow)) {
        SurfaceLow = fresh_surface(global.Width + global.ScreenBuffer * 2, global.Height);
        r.view_surface_id = SurfaceLow;  // routed only when made; the runner keeps it meanwhile
    }
    if (!r.surface_exists(SurfaceHigh)) SurfaceHigh = fresh_surface(global.Width, global.Height);
    distortion_step(*this);
    shader_set(PaletteShader);
}

void Renderer::draw() { shader_reset(); }

// The composition: the world through the fade without its margins, the overlay unfaded; with
// blending off each drawn pixel replaces the one below, and the alpha test keeps what is clear.
void Renderer::drawGui() {
    Runner& r = rt();
    gpu_set_blendenable(false);
    r.surface_set_target(Runner::application_surface);
    if (r.surface_exists(SurfaceLow)) {
        const Palette& p = the<Palette>();
        shader_set(FadeShader);
        // In thirds, the full level 756 is sent as 252 and a level of 400 as 133; other blends
        // send the level unchanged.
        const Real step = p.FadeBlend == kEvenFadeBlend ? idiv(Real(static_cast<double>(to_int64(p.FadeValue))), 3)
                                                        : p.FadeValue;
        shader_set_uniform_f(global.PalFadeValue, {static_cast<float>(step.value())});
        shader_set_uniform_i(global.PalFadeColour, {to_int(p.FadeBlend)});
        shader_set_uniform_i(global.PalFadeMode, {to_int(p.FadeMode)});
        draw_surface(SurfaceLow, -global.ScreenBuffer.value(), 0);
        shader_reset();
    }
    if (r.surface_exists(SurfaceHigh)) draw_surface(SurfaceHigh, 0, 0);
    r.surface_reset_target();
    r.application_surface_draw_enable = true;
    draw_surface(Runner::application_surface, 0, 0);
    r.application_surface_draw_enable = false;
    gpu_set_blendenable(true);
}

void Renderer::drawGuiEnd() {
    // SurfaceReset stays set from room end until the next create, so surfaces that a later
    // pre-draw makes anew are freed here too.
    if (SurfaceReset) FreeSurfaces();
}

void Renderer::roomEnd() {
    AnimationTime.clear();
    SurfaceReset = true;
    FreeSurfaces();
}

// The existence tests let this run again after room end without freeing a surface twice.
void Renderer::FreeSurfaces() {
    Runner& r = rt();
    if (r.surface_exists(SurfaceLow)) r.surface_free(SurfaceLow);
    if (r.surface_exists(SurfaceHigh)) r.surface_free(SurfaceHigh);
}

}  // namespace qm
