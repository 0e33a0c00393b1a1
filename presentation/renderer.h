// The Renderer: the world and overlay surfaces, the final picture, the animation clocks and the
// wave distortion slots.
//
// Each frame: the begin step advances the clocks and every instance's animation; pre-draw makes
// any missing surface (and routes view 0 into a new world surface), steps the distortion and
// switches the palette shader on; the draw event, at the Renderer's depth, switches it off, so
// everything drawn behind the Renderer goes through the palette; draw GUI composes the world
// through the fade shader, without its margins, and the overlay over it, with blending off, and
// shows the picture; draw GUI end frees the surfaces once the room has ended.
#pragma once

#include <array>
#include <map>
#include <string>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// The key of the shared animation clock in AnimationTime; a sprite's own clock has its index.
inline constexpr int SharedClockKey = -1;

enum DistortionSlot { DistortionFG = 0, DistortionBG = 1 };
enum WaveBand { WaveBandUpper = 0, WaveBandLower = 1 };

class Renderer : public Instance {
public:
    static constexpr int kObject = obj::Renderer;
    Renderer() : Instance(kObject) {}
    void create() override;
    void beginStep() override;
    void preDraw() override;
    void draw() override;
    void drawGui() override;
    void drawGuiEnd() override;
    void roomEnd() override;

    bool UpdateAnimations = false;
    // Clock key to frame count; made at create, destroyed (emptied) at room end.
    std::map<int, Real> AnimationTime{{SharedClockKey, 0}};
    int SurfaceLow = noone;   // the WorldSurface
    int SurfaceHigh = noone;  // the OverlaySurface
    bool SurfaceReset = false;

    // Wave distortion, by DistortionSlot (and WaveBand).
    std::array<std::string, 2> DistortionMode{};  // "Stage", "Screen", or "" while never set up
    std::array<Real, 2> DistortionEffect{noone, noone};
    std::array<Real, 2> DistortionRangeBG{noone, noone};
    std::array<Real, 2> DistortionRangeFG{noone, noone};
    std::array<Real, 2> DistortionSpeed{0, 0};
    std::array<std::array<Real, 2>, 2> DistortionShift{};
    std::array<std::array<bool, 2>, 2> DistortionLoaded{};

private:
    void FreeSurfaces();
};

}  // namespace qm
