/*
 * Keeps the loaded palettes and the row each colour slot shows, feeds both to the palette shader,
 * and moves the fade level. Scripts change rows in IndexType1 and IndexType2 or set the fade
 * fields at any time; the draw event then sends the rows with the boundary and steps the fade
 * last. The fade level itself is read by the Renderer when it composes the picture, while
 * fade_check sees only the flag left by the latest draw. Row changes also depend on the Renderer's
 * UpdateAnimations.
 */
#include "presentation/palette.h"

#include <cstdio>

#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/camera.h"
#include "presentation/renderer.h"
#include "runner/runner.h"
#include "runner/shader.h"
#include "runner/texture.h"

namespace qm {

namespace {

constexpr int kTableSize = 64;       // the cycle tables are 64 x 64; only types 0 and 1 are used
constexpr Real kPaletteDepth = 10000;  // in front of nothing: drawn first
constexpr Real kFirstCycleSlot = 51;   // StartRoomCycle: slots 51 to 54 ...
constexpr int kCycleSlots = 4;
constexpr Real kCycleLastRow = 4;      // ... through rows 1 to 4 ...
constexpr Real kCycleDelay = 6;        // ... every 6 frames,
constexpr Real kHeldRow = 5;           // leaving alone a slot held at row 5

// Guards the 64-entry row arrays: slot 63 is the last accepted, and 64 throws with the calling
// script's name in the message.
int slot_index(Real slot, const char* script) {
    const int s = to_int(slot);
    if (s < 0 || s >= kColourSlots)
        throw RuntimeError(std::string(script) + ": colour slot " + std::to_string(s) + " is outside 0 to 63");
    return s;
}

// The limit is the current size of ColourSet, so a type that palette_load has not reached throws,
// while one loaded with no sprite passes and yields an empty entry.
int type_index(Real type, std::size_t size, const char* script) {
    const int t = to_int(type);
    if (t < 0 || static_cast<std::size_t>(t) >= size)
        throw RuntimeError(std::string(script) + ": palette type " + std::to_string(t) + " is out of range");
    return t;
}

const std::optional<PaletteRecord>& colour_set(const Palette& p, Real type, const char* script) {
    return p.ColourSet[static_cast<std::size_t>(type_index(type, p.ColourSet.size(), script))];
}

// The runner's `string` of a number: whole numbers without decimals, others with two.
std::string number_text(Real n) {
    char buf[48];
    const double v = n.value();
    if (v == std::trunc(v)) std::snprintf(buf, sizeof buf, "%.0f", v);
    else std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::array<float, kColourSlots> rows_of(const std::array<Real, kColourSlots>& rows) {
    std::array<float, kColourSlots> out{};
    for (std::size_t i = 0; i < rows.size(); ++i) out[i] = static_cast<float>(rows[i].value());
    return out;
}

bool animations_run() { return the<Renderer>().UpdateAnimations; }

}  // namespace

// --- the object -------------------------------------------------------------------------------

void Palette::create() {
    ColourSet.clear();
    Duration.clear();
    SwapTime.clear();
    Sequence.clear();
    FadeValue = FadeRange;
    FadeMode = FadeModeIn;
    FadeBlend = 0;
    FadeSpeed = 0;
    FadeFlag = FadeFlagClear;
    PalDelay = kCycleDelay;
    PalIndex = 1;
    depth = kPaletteDepth;
    // noone marks a slot without a cycle; palette_set_colour tests for it before restarting a
    // countdown.
    Duration.assign(kTableSize, std::vector<Real>(kTableSize, Real(noone)));
    SwapTime.assign(kTableSize, std::vector<Real>(kTableSize, Real(noone)));
    Sequence.assign(kTableSize, std::vector<std::optional<std::string>>(kTableSize));
    // Row 1 holds the key colours, so pictures start out looking as they were drawn.
    IndexType1.fill(1);
    IndexType2.fill(1);
    PaletteSetup(*this);
}

void Palette::draw() {
    // The cycle runs before the rows are sent, so a change shows in the same frame.
    if (room() == rooms::StartRoom) StartRoomCycle();
    const Real bound = BoundaryRow();
    shader_set_uniform_f(global.PalBoundary, {static_cast<float>(bound.value())});
    // A palette is sent only if it covers part of the screen: a boundary of 0 leaves the primary
    // no rows, and one equal to the height leaves the secondary none.
    if (bound > 0 && colour_set(*this, PalettePrimary, "Palette"))
        SendPalette(PalettePrimary, global.PalTex1, global.PalTexelSize1, global.PalUVs1, global.PalIndex1);
    if (bound < global.Height && colour_set(*this, PaletteSecondary, "Palette"))
        SendPalette(PaletteSecondary, global.PalTex2, global.PalTexelSize2, global.PalUVs2, global.PalIndex2);
    FadeStep();
}

// Acts on every sixth draw, giving the slots rows 1, 2, 3, 4 and then 1 again. While animations
// are stopped palette_set_colour ignores the writes, but PalIndex still advances.
void Palette::StartRoomCycle() {
    PalDelay -= 1;
    if (truthy(PalDelay)) return;
    for (int i = 0; i < kCycleSlots; ++i)
        if (palette_get_colour(PalettePrimary, kFirstCycleSlot + i) != kHeldRow)
            palette_set_colour(PalettePrimary, kFirstCycleSlot + i, PalIndex);
    PalIndex += 1;
    if (PalIndex > kCycleLastRow) PalIndex = 1;
    PalDelay = kCycleDelay;
}

// The first screen row of the secondary palette: the water line's row held to the screen, or
// below the screen when there is no water.
Real Palette::BoundaryRow() const {
    const Stage* stage = find<Stage>();
    if (!stage || !stage->WaterEnabled) return global.Height;
    const Real viewY = the<Camera>().ViewY;
    // With height 240, view y 400 and water level 500, the clamp gets 140 and the result is row
    // 100, which is 500 - 400. Once the view's top is at or below the water line the result is 0,
    // and the secondary palette covers the whole screen.
    return global.Height - clamp(viewY - stage->WaterLevel + global.Height, 0, global.Height);
}

// The caller must have checked that the type's entry is loaded, because it is dereferenced here
// without a test.
void Palette::SendPalette(PaletteType type, int sampler, int texSize, int uvs, int index) {
    const PaletteRecord& rec = *ColourSet[static_cast<std::size_t>(type)];
    texture_set_stage(sampler, rec.texture);
    shader_set_uniform_f(texSize, {static_cast<float>(rec.texelWidth), static_cast<float>(rec.texelHeight)});
    shader_set_uniform_f(uvs, {static_cast<float>(rec.u), static_cast<float>(rec.v), static_cast<float>(rec.bottom)});
    shader_set_uniform_f_array(index, rows_of(type == PalettePrimary ? IndexType1 : IndexType2));
}

// FadeFlag tells what the level was before this frame's step; then the level moves.
void Palette::FadeStep() {
    // A fade-out from 756 at 36 a frame reaches 0 in the 21st draw, which still reports active;
    // the 22nd reports full.
    if (FadeValue == 0) FadeFlag = FadeFlagFull;
    else if (FadeValue < FadeRange) FadeFlag = FadeFlagActive;
    else FadeFlag = FadeFlagClear;
    if (truthy(FadeMode) && FadeValue < FadeRange) FadeValue = min(FadeValue + FadeSpeed, FadeRange);
    else if (!truthy(FadeMode) && FadeValue > 0) FadeValue = max(FadeValue - FadeSpeed, 0);
}

// --- scripts ----------------------------------------------------------------------------------

void PaletteSetup(Palette& self) {
    // Both types are loaded even when the sprite is noone: palette_load makes the entry in
    // ColourSet, and without it the lookup in the draw event would throw.
    if (room() == rooms::StartRoom) {
        palette_load(self, PalettePrimary, StagePaletteSprite);
        palette_load(self, PaletteSecondary, noone);
    } else {
        palette_load(self, PalettePrimary, noone);
        palette_load(self, PaletteSecondary, noone);
    }
}

void palette_load(Instance& self, Real type, int sprite) {
    // Must come before the downcast, since the caller may pass an instance of another object.
    if (self.object_index != obj::Palette) {
        show_debug_message("WARNING: palette_load function has been called outside of Palette controller! Skipping...");
        return;
    }
    auto& p = static_cast<Palette&>(self);
    const int t = to_int(type);
    if (t < 0) throw RuntimeError("palette_load: palette type " + std::to_string(t) + " is out of range");
    if (static_cast<std::size_t>(t) >= p.ColourSet.size()) p.ColourSet.resize(static_cast<std::size_t>(t) + 1);
    auto& entry = p.ColourSet[static_cast<std::size_t>(t)];
    // Loading a sprite that does not exist empties the entry, which is how a type is switched off.
    if (!sprite_exists(sprite)) {
        entry.reset();
        return;
    }
    const int tex = sprite_get_texture(sprite, 0);
    const auto uvs = sprite_get_uvs(sprite, 0);
    const double tw = texture_get_texel_width(tex), th = texture_get_texel_height(tex);
    // Half a texel is added so that sampling hits texel centres: in a texture 256 wide, u moves by
    // 1/512.
    entry = PaletteRecord{tex, tw, th, uvs[0] + tw / 2, uvs[1] + th / 2, uvs[3]};
}

// An empty palette answers 0 before the slot is checked, so a bad slot throws only when the
// palette is loaded.
Real palette_get_colour(Real type, Real slot) {
    const Palette& p = the<Palette>();
    if (!colour_set(p, type, "palette_get_colour")) return 0;
    const int s = slot_index(slot, "palette_get_colour");
    return to_int(type) == PalettePrimary ? p.IndexType1[static_cast<std::size_t>(s)]
                                          : p.IndexType2[static_cast<std::size_t>(s)];
}

void palette_set_colour(Real type, Real slot, Real row) {
    Palette& p = the<Palette>();
    if (!colour_set(p, type, "palette_set_colour") || !animations_run()) return;
    const int t = to_int(type);
    const auto s = static_cast<std::size_t>(slot_index(slot, "palette_set_colour"));
    if (t == PalettePrimary) p.IndexType1[s] = row;
    else if (t == PaletteSecondary) p.IndexType2[s] = row;
    // A manual change restarts the countdown of a cycle running on the slot.
    if (p.Duration[static_cast<std::size_t>(t)][s] != noone)
        p.SwapTime[static_cast<std::size_t>(t)][s] = p.Duration[static_cast<std::size_t>(t)][s];
}

// The source row is read once, before any write, so the source slot may lie inside the range. Both
// ends are included.
void palette_sync_colour(Real type, Real first, Real last, Real sourceType, Real sourceSlot) {
    const Real row = palette_get_colour(sourceType, sourceSlot);
    for (Real s = first; s <= last; s += 1) palette_set_colour(type, s, row);
}

// The countdown moves only when this is called, so a cycle needs a call every frame. With rows 1
// to 4 and duration 6, a slot at row 1 moves to row 2 on the sixth call.
void palette_updt_colour(Real type, Real slot, Real first, Real last, Real duration) {
    Palette& p = the<Palette>();
    if (!colour_set(p, type, "palette_updt_colour") || !animations_run()) return;
    const auto t = static_cast<std::size_t>(to_int(type));
    const auto s = static_cast<std::size_t>(slot_index(slot, "palette_updt_colour"));
    const std::string key = number_text(first) + "_" + number_text(last);
    // The key holds only the range, such as "1_4"; a different duration with the same range does
    // not replace the stored one.
    if (p.Sequence[t][s] != key) {
        p.Sequence[t][s] = key;
        p.Duration[t][s] = duration;
        p.SwapTime[t][s] = duration;
    }
    if (!truthy(duration)) return;
    p.SwapTime[t][s] -= 1;
    if (truthy(p.SwapTime[t][s])) return;
    const auto step = [&](std::array<Real, kColourSlots>& rows) {
        rows[s] += 1;
        // A row already past the range also returns to first: from row 5 with last 4, the step
        // gives 6 and then first.
        if (rows[s] > last) rows[s] = first;
    };
    if (t == PalettePrimary) step(p.IndexType1);
    else if (t == PaletteSecondary) step(p.IndexType2);
    p.SwapTime[t][s] = p.Duration[t][s];
}

// --- the fade ---------------------------------------------------------------------------------

void fade_perform(Real mode, Real blend, Real speed) {
    // Only rooms with a Palette fade; elsewhere the call is reported and has no effect.
    Palette* pal = find<Palette>();
    if (!pal) {
        show_debug_message("fade_perform: there is no Palette to fade");
        return;
    }
    Palette& p = *pal;
    // Speed 1 gives 36 a frame; speed 0.02 gives 0.72, floored to 0, which means an instant
    // change.
    const Real step = clamp(floor(speed * Palette::FadeStepUnit), 0, Palette::FadeRange);
    const bool instant = step == 0;
    // The remainder is 0 at both ends, 0 and 756, so only a level between them counts as running.
    const bool running = mod(p.FadeValue, Palette::FadeRange) > 0.5;
    // A timed call during a running fade keeps its level and direction, and changes only the
    // colour selector and speed.
    if (instant || !running) {
        // An instant fade jumps to its end level; a timed one starts from the opposite end, so a
        // fade-in first puts the level at 0.
        if (instant) p.FadeValue = truthy(mode) ? Palette::FadeRange : 0;
        else p.FadeValue = truthy(mode) ? 0 : Palette::FadeRange;
        p.FadeMode = mode;
    }
    p.FadeBlend = blend;
    p.FadeSpeed = step;
}

bool fade_check(Real query) {
    const Palette* p = find<Palette>();
    if (!p) return false;
    // FadeFlag changes only in the draw event, so a fade just requested does not show here until
    // the next draw.
    if (query == FadeQueryActive) return p->FadeFlag != FadeFlagClear;
    if (query == FadeQueryFull) return p->FadeFlag == FadeFlagFull;
    return false;
}

}  // namespace qm
