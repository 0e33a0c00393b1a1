#include "presentation/background.h"

#include <string>

#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/camera.h"
#include "presentation/renderer.h"
#include "runner/draw.h"
#include "runner/runner.h"
#include "runner/shader.h"
#include "runner/texture.h"

namespace qm {

namespace {

constexpr int kStageBackgroundSprite = 13;
constexpr int kStageColour = 16551936;  // a bright sky blue
constexpr int kWhite = 16777215;
constexpr int kStageLayers = 6;

// The stage's strips, all of the stage background sprite, stacked in its rows from 16 rows above
// the view's top edge and fixed to the view vertically.
struct StripSetup {
    Real sourceTop, stripHeight, xFactor, scrollSpeed, lineHeight, lineEndFactor;
};
constexpr Real kStageScreenY = -16;
constexpr StripSetup kStageStrips[kStageLayers] = {
    {0, 32, 0.375, 1, 0, 0},           // high wisps, drifting fastest
    {32, 16, 0.375, 0.5, 0, 0},
    {48, 16, 0.375, 0.25, 0, 0},
    {64, 48, 0.375, 0, 0, 0},          // the far fells
    {112, 40, 0.5, 0, 0, 0},           // the near hills
    {152, 104, 0.5, 0, 1, 0.9921875},  // the tarn and the moor, nearer row by row
};

const std::string kProcessError =
    "BACKGROUND PROCESS ERROR! \nAn error has occured. Make sure the amount of layers that have been set up "
    "matches the amount of added layers\n\n";

Background& background() { return the<Background>(); }

// Growing an array by a write past its end fills the gap as the runner does: sprites with 0, rows
// with nothing (a row that is not an array).
template <class T>
T& grown(std::vector<T>& array, int index, T fill) {
    if (index < 0) throw RuntimeError("negative array index " + std::to_string(index));
    if (static_cast<std::size_t>(index) >= array.size()) array.resize(static_cast<std::size_t>(index) + 1, fill);
    return array[static_cast<std::size_t>(index)];
}

void send(int handle, Real value) { shader_set_uniform_f(handle, {static_cast<float>(value.value())}); }
void send(int handle, Real a, Real b) {
    shader_set_uniform_f(handle, {static_cast<float>(a.value()), static_cast<float>(b.value())});
}

// The shared animation clock as a whole number; reading it once the clocks are gone is an error.
Real shared_clock() {
    const auto& clocks = the<Renderer>().AnimationTime;
    const auto it = clocks.find(SharedClockKey);
    if (it == clocks.end()) throw RuntimeError("the animation clocks no longer exist");
    return trunc(it->second);
}

}  // namespace

void Background::create() {
    BGSprites.clear();
    BGValues.clear();
    BGColour = kDefaultColour;
    const int made = layer_create(kLayerDepth, "Background");
    depth = layer_get_depth(made);
    layer = made;
    BackgroundSetup();
}

void BackgroundSetup() {
    if (room() != rooms::StartRoom) return;
    for (int i = 0; i < kStageLayers; ++i) background_layer_add(i, kStageBackgroundSprite);
    for (int i = 0; i < kStageLayers; ++i) {
        const StripSetup& s = kStageStrips[i];
        background_layer_setup(i, kStageScreenY, s.sourceTop, s.stripHeight, 0, s.xFactor, 0, s.scrollSpeed,
                               s.lineHeight, s.lineEndFactor, false);
    }
    background_colour_set(kStageColour);
}

void background_layer_add(int index, int sprite) { grown(background().BGSprites, index, 0) = sprite; }

void background_layer_setup(int index, Real screenY, Real sourceTop, Real stripHeight, Real frameTime, Real xFactor,
                            Real yFactor, Real scrollSpeed, Real lineHeight, Real lineEndFactor, Real waterScale) {
    Background& self = background();
    if (index < 0 || static_cast<std::size_t>(index) >= self.BGSprites.size())
        throw RuntimeError("background layer " + std::to_string(index) + " has no sprite");
    const int sprite = self.BGSprites[static_cast<std::size_t>(index)];
    sprite_set_offset(sprite, 0, 0);

    BGLayerParams v{};
    v[BGLayerY] = screenY + sourceTop;
    v[BGSourceTop] = sourceTop;
    v[BGStripHeight] = stripHeight;
    v[BGXFactor] = lineEndFactor > 0 ? min(xFactor, lineEndFactor) : xFactor;
    v[BGYFactor] = yFactor;
    v[BGScrollSpeed] = scrollSpeed;
    v[BGLineHeight] = lineHeight;
    // A plain division: with no line height it is not a number, and nothing reads it.
    v[BGLineStep] = (lineEndFactor - xFactor) / (round(stripHeight / lineHeight) - 1);
    v[BGWaterScale] = waterScale;
    v[BGFrameTime] = frameTime;
    v[BGSpriteHeight] = sprite_get_height(sprite);
    v[BGSpriteWidth] = sprite_get_width(sprite);
    v[BGPageWidth] = 1 / texture_get_texel_width(sprite_get_texture(sprite, 0));
    v[BGScrollOffset] = 0;
    if (stripHeight == -1) v[BGStripHeight] = -v[BGSpriteHeight];
    grown(self.BGValues, index, std::optional<BGLayerParams>{}) = v;
}

void background_colour_set(int colour) { background().BGColour = colour; }

void Background::draw() {
    draw_clear(BGColour);
    if (BGSprites.empty() || failed_) return;
    try {
        shader_set_uniform_i(global.PrlActive, {1});
        for (std::size_t i = 0; i < BGSprites.size(); ++i) drawStrip(i);
        shader_set_uniform_i(global.PrlActive, {0});
    } catch (const RuntimeError& e) {
        // The menu room the message would send the player to is not in this game: the message is
        // shown once and the stage goes on over the clear colour alone, the strip mode off, so
        // what is drawn after through the palette shader is not shifted as a strip.
        failed_ = true;
        send(global.PrlHeight, 0);
        send(global.PrlIncHeight, 0);
        shader_set_uniform_i(global.PrlActive, {0});
        show_message(kProcessError + e.what());
    }
}

void Background::drawStrip(std::size_t index) {
    if (index >= BGValues.size() || !BGValues[index])
        throw RuntimeError("background layer " + std::to_string(index) + " has no row of values");
    BGLayerParams& v = *BGValues[index];
    const int sprite = BGSprites[index];
    const Camera& camera = the<Camera>();

    if (the<Renderer>().UpdateAnimations) v[BGScrollOffset] -= v[BGScrollSpeed];
    const Real x = camera.ViewX - global.ScreenBuffer;
    const Real y = floor(camera.ViewY * (1 - v[BGYFactor])) + v[BGLayerY];

    Real scale = 1;
    if (truthy(v[BGWaterScale])) {
        const Stage* stage = find<Stage>();
        if (stage && stage->WaterEnabled) scale = clamp((stage->WaterLevel - y) / v[BGSpriteHeight], -1, 1);
    }
    Real image = 0;
    if (truthy(v[BGFrameTime])) image = mod(idiv(shared_clock(), trunc(v[BGFrameTime])), sprite_get_number(sprite));

    const bool byLine = v[BGLineHeight] != 0;
    const bool falling = byLine && v[BGLineStep] < 0;
    if (byLine) {
        if (falling) send(global.PrlHeight, abs(v[BGStripHeight]));
        send(global.PrlIncStep, v[BGLineStep] / v[BGXFactor]);
        send(global.PrlIncHeight, v[BGLineHeight]);
        send(global.PrlScaleY, scale);
    }
    send(global.PrlOffset, camera.ViewX * v[BGXFactor] - v[BGScrollOffset], global.ScreenBuffer);
    send(global.PrlPos, x, y);
    send(global.PrlWidth, v[BGSpriteWidth]);
    send(global.PrlMapSize, v[BGPageWidth]);

    const bool water = truthy(v[BGWaterScale]);
    const double dx = x.value(), dy = y.value(), img = image.value();
    if (v[BGStripHeight] < 0) {
        if (water) draw_sprite_ext(sprite, img, dx, dy, 1, scale.value(), 0, kWhite, 1);
        else draw_sprite(sprite, img, dx, dy);
    } else {
        const int top = to_int(v[BGSourceTop]), rows = to_int(v[BGStripHeight]), width = sprite_get_width(sprite);
        if (water) draw_sprite_part_ext(sprite, img, 0, top, width, rows, dx, dy, 1, scale.value(), kWhite, 1);
        else draw_sprite_part(sprite, img, 0, top, width, rows, dx, dy);
    }

    if (byLine) {
        if (falling) send(global.PrlHeight, 0);
        send(global.PrlIncHeight, 0);
    }
}

}  // namespace qm
