/*
 * Runs wave distortion for two slots: the foreground slot goes on layers the caller names, the
 * background slot on the Background's own layer. A set-up builds a filter effect and records its
 * handle, mode, speed and range on the Renderer. After that, distortion_step reads this state,
 * advances the waves and sends each effect its screen bounds and wave positions. A slot holding
 * noone is off and is passed over, which is also where a failed set-up leaves it.
 */
#include "presentation/distortion.h"

#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/background.h"
#include "presentation/camera.h"
#include "presentation/renderer.h"
#include "runner/fx.h"
#include "runner/runner.h"
#include "runner/texture.h"

namespace qm {

namespace {

const std::string kStageMode = "Stage";
const std::string kScreenMode = "Screen";
const std::string kRule = "=============================================";

std::string failure_text(const std::string& script) {
    return "\n" + kRule + " \n" + script + " function didn't proceed,  \n" + "an error has occured! \n" + "\n" +
           "If you don't have the effect, please, install it from the Release Package you downloaded. \n" +
           "You may also get this message because you configured the distortion incorrectly. \n" + kRule;
}

// The Background's strips as the distortion reads them: how many there are, the vertical factor
// of the first, and the Background's layer.
struct BackgroundView {
    // These defaults stand when there is no Background; with 0 layers the step uses the camera's
    // unscaled ViewY.
    std::size_t layers = 0;
    Real firstYFactor = 0;
    int layer = -1;
};

BackgroundView background_view() {
    BackgroundView view;
    if (const Background* bg = find<Background>()) {
        view.layers = bg->BGSprites.size();
        // The first row can be absent even when the array is not empty, so both are tested;
        // otherwise the factor stays 0.
        if (!bg->BGValues.empty() && bg->BGValues.front()) view.firstYFactor = (*bg->BGValues.front())[BGYFactor];
        view.layer = bg->layer;
    }
    return view;
}

// A numeric id is passed through unchecked, while a name must resolve: a negative id raises the
// error that trapped turns into a debug message.
int layer_of(const LayerRef& ref) {
    if (const int* id = std::get_if<int>(&ref)) return *id;
    const int id = rt().layer_tilemap_get_id(std::get<std::string>(ref));
    if (id < 0) throw RuntimeError("layer_set_fx: there is no layer \"" + std::get<std::string>(ref) + "\"");
    return id;
}

// Steps 1 to 7 of a set-up, common to both slots.
void set_up(Renderer& self, DistortionSlot s, int upperWave, int lowerWave, Real waveSpeed,
            const std::optional<DistortionRange>& waveRange) {
    const auto slot = static_cast<std::size_t>(s);
    // The mode is fixed here, at set-up, and the step goes by the stored value.
    self.DistortionMode[slot] = instance_exists<Stage>() ? kStageMode : kScreenMode;
    const int effect = fx_create(kWaveFilter);
    self.DistortionEffect[slot] = effect;
    const std::array<int, 2> waves{upperWave, lowerWave};
    for (std::size_t band = 0; band < 2; ++band) {
        const int sprite = waves[band];
        // The lower wave is used only in "Stage" mode, where the water line divides the screen;
        // noone leaves a band without a wave.
        if (sprite == noone || (band != WaveBandUpper && self.DistortionMode[slot] != kStageMode)) continue;
        if (!sprite_exists(sprite))
            throw RuntimeError("sprite_get_uvs: sprite " + std::to_string(sprite) + " does not exist");
        const auto uvs = sprite_get_uvs(sprite, 0);
        const int tex = sprite_get_texture(sprite, 0);
        const double tw = texture_get_texel_width(tex), th = texture_get_texel_height(tex);
        const std::string n = std::to_string(band + 1);
        fx_set_parameter(effect, "g_WaveData" + n, {static_cast<double>(sprite)});
        // Half a texel is added to reach the centre of the sprite's first texel, not its edge; the
        // third value is the height of one texel.
        fx_set_parameter(effect, "g_DataParams" + n, {uvs[0] + tw / 2, uvs[1] + th / 2, th});
        self.DistortionLoaded[slot][band] = true;
    }
    (s == DistortionFG ? self.DistortionRangeFG : self.DistortionRangeBG) =
        waveRange ? *waveRange : DistortionRange{noone, noone};
    self.DistortionSpeed[slot] = waveSpeed;
    // The step overwrites g_Bound1 for each active slot, but g_Bound4 is set only here and keeps
    // the room height of this moment.
    fx_set_parameter(effect, "g_Bound1", {0.0});
    fx_set_parameter(effect, "g_Bound4", {static_cast<double>(room_height())});
    fx_set_parameter(effect, "g_ScreenWid", {(global.Width + global.ScreenBuffer * 2).value()});
    fx_set_single_layer(effect, true);
}

// A failed set-up leaves what it wrote, and the slot off.
template <class F>
void trapped(Renderer& self, DistortionSlot s, const std::string& script, F&& body) {
    // Only RuntimeError is caught; anything else passes on to the caller.
    try {
        body();
    } catch (const RuntimeError&) {
        show_debug_message(failure_text(script));
        self.DistortionEffect[static_cast<std::size_t>(s)] = noone;
    }
}

}  // namespace

void distortion_set(Renderer& self, int upperWave, int lowerWave, Real waveSpeed,
                    const std::optional<std::vector<LayerRef>>& fxLayers,
                    const std::optional<DistortionRange>& waveRange) {
    trapped(self, DistortionFG, "distortion_set", [&] {
        set_up(self, DistortionFG, upperWave, lowerWave, waveSpeed, waveRange);
        const int effect = to_int(self.DistortionEffect[DistortionFG]);
        // Without a layer list the effect is still created and stepped, but this call attaches it
        // to nothing.
        if (fxLayers)
            for (const LayerRef& layer : *fxLayers) rt().layer_set_fx(layer_of(layer), effect);
    });
}

void distortion_set_bg(Renderer& self, int upperWave, int lowerWave, Real waveSpeed,
                       const std::optional<DistortionRange>& waveRange) {
    trapped(self, DistortionBG, "distortion_set_bg", [&] {
        set_up(self, DistortionBG, upperWave, lowerWave, waveSpeed, waveRange);
        const BackgroundView bg = background_view();
        // Must come before the layer is used, since without a Background the view's layer is -1.
        if (!instance_exists<Background>()) throw RuntimeError("distortion_set_bg: there is no Background");
        // The layer is given by its name.
        rt().layer_set_fx(layer_of(layer_get_name(bg.layer)), to_int(self.DistortionEffect[DistortionBG]));
    });
}

void DistortionSetup() {}

void distortion_step(Renderer& self) {
    const Real H = global.Height;
    for (std::size_t i = 0; i < 2; ++i) {
        if (self.DistortionEffect[i] == noone) continue;
        const int effect = to_int(self.DistortionEffect[i]);
        const std::string& mode = self.DistortionMode[i];
        const Stage* stage = find<Stage>();
        // While the matching flag is off the waves stand still, but the bounds below are still
        // sent, so they keep up with the camera.
        if ((mode == kStageMode && stage && stage->UpdateObjects) || (mode == kScreenMode && self.UpdateAnimations)) {
            self.DistortionShift[i][WaveBandUpper] += self.DistortionSpeed[i];
            self.DistortionShift[i][WaveBandLower] += self.DistortionSpeed[i];
        }
        const BackgroundView bg = background_view();
        const DistortionRange& range = i == DistortionBG ? self.DistortionRangeBG : self.DistortionRangeFG;
        const Real viewY = the<Camera>().ViewY;
        // Rounding up matches the floor in Background::drawStrip: with viewY 101 and factor 0.5
        // the strip starts from floor(50.5) = 50, which is 51 above the view's top, and ceil(50.5)
        // is 51.
        const Real ref = i == DistortionBG && bg.layers != 0 ? ceil(viewY * bg.firstYFactor) : viewY;
        // The water line's screen row, rounded up and held to the screen; the room's foot in "Screen".
        const Real split = mode == kStageMode ? H - clamp(floor(viewY - the<Stage>().WaterLevel + H), 0, H)
                                              : Real(room_height());
        // In "Stage" mode with H 224, viewY 100 and water at 200.5, floor(123.5) is 123 and the
        // split is 101. Water above the view gives 0, water below it gives 224.
        fx_set_parameter(effect, "g_Bound2", {split.value()});
        for (std::size_t band = 0; band < 2; ++band) {
            // A band without a wave takes the split as its outer bound too, so the two coincide. A
            // loaded band runs to the screen's edge, or to its range value less ref: 150 with ref
            // 100 gives row 50.
            Real bound = split;
            if (self.DistortionLoaded[i][band])
                bound = range[band] == noone ? (band == WaveBandUpper ? Real(0) : H) : clamp(range[band] - ref, 0, H);
            fx_set_parameter(effect, band == WaveBandUpper ? "g_Bound1" : "g_Bound3", {bound.value()});
            // Adding ref makes the wave follow the scrolling instead of staying fixed to the
            // screen; a shift of 2.75 with ref 100 sends 102.
            fx_set_parameter(effect, band == WaveBandUpper ? "g_WaveY1" : "g_WaveY2",
                             {floor(self.DistortionShift[i][band] + ref).value()});
        }
    }
}

}  // namespace qm
