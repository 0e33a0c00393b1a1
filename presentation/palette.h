// The Palette: the game's colour palettes, their colour cycles and the screen fade.
//
// How the palette shader reads a palette (our layout, the same for every palette sprite):
// - The palette sprite's image 0 is one texel column per row (version) and one texel row per
//   ColourSlot: texel (0, slot) is the slot's key colour, texel (row, slot) its colour at that
//   PaletteRow. So a palette of 64 slots with rows 1 to 5 is 6 x 64 texels. The shader finds
//   texel (row, slot) at u = u_UVs.x + row * texel width, v = u_UVs.y + slot * texel height.
// - A drawn texel belongs to a slot when its colour (red, green, blue; alpha aside) is that
//   slot's key colour, and is then drawn in the slot's colour at the slot's row, keeping its own
//   alpha. Any other colour, a slot outside the palette and a row beyond its columns draw the
//   texel as it is. Two slots never share a key (the palette tool refuses it).
// - Which slot a sprite's or tile set's texel belongs to is worked out once per picture and key
//   set, at its first draw through the shader (a plane of slot numbers), not per pixel per frame;
//   the picture in its slots' colours is kept too, until the rows of the slots it uses change.
// - Key colours are the palette's row-1 colours (data/sprites/stage_palette.palette), so pictures
//   look in any viewer as they look in the game until a slot changes its row.
// - Rows above the boundary row "u_bound" use the primary palette, rows below it the secondary.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

enum PaletteType { PalettePrimary = 0, PaletteSecondary = 1 };
enum FadeModeKind { FadeModeOut = 0, FadeModeIn = 1 };
enum FadeFlagKind { FadeFlagClear = 0, FadeFlagActive = 1, FadeFlagFull = 2 };
enum FadeQueryKind { FadeQueryActive = 1, FadeQueryFull = 2 };

inline constexpr int kColourSlots = 64;
inline constexpr int StagePaletteSprite = 8;

// A loaded palette: the texture of the sprite's image 0, its texel width and height, the centre
// of its first texel (u, v) and the bottom v of the image.
struct PaletteRecord {
    int texture = -1;
    double texelWidth = 0, texelHeight = 0;
    double u = 0, v = 0, bottom = 0;
};

class Palette : public Instance {
public:
    static constexpr int kObject = obj::Palette;
    static constexpr int FadeRange = 756;
    static constexpr int FadeStepUnit = 36;
    Palette() : Instance(kObject) {}
    void create() override;
    void draw() override;

    // By PaletteType: empty (false) or the loaded palette.
    std::vector<std::optional<PaletteRecord>> ColourSet;
    std::array<Real, kColourSlots> IndexType1{}, IndexType2{};
    // [PaletteType][ColourSlot]; noone where no cycle has run. Sequence holds the CycleKey.
    std::vector<std::vector<Real>> Duration, SwapTime;
    std::vector<std::vector<std::optional<std::string>>> Sequence;
    Real PalDelay = 6, PalIndex = 1;

    // The screen fade: 0 fully faded .. FadeRange clear.
    Real FadeValue = FadeRange;
    Real FadeMode = FadeModeIn;  // kept exactly as passed
    Real FadeBlend = 0;
    Real FadeSpeed = 0;
    Real FadeFlag = FadeFlagClear;  // false, 1 or 2: what the latest draw event saw

private:
    void StartRoomCycle();
    Real BoundaryRow() const;
    void SendPalette(PaletteType type, int sampler, int texSize, int uvs, int index);
    void FadeStep();
};

void PaletteSetup(Palette& self);
void palette_load(Instance& self, Real type, int sprite);
Real palette_get_colour(Real type, Real slot);
void palette_set_colour(Real type, Real slot, Real row);
void palette_sync_colour(Real type, Real first, Real last, Real sourceType, Real sourceSlot);
void palette_updt_colour(Real type, Real slot, Real first, Real last, Real duration);

// Starts a fade: mode FadeModeIn (towards clear) or FadeModeOut, the fade colour selector, and
// the speed in FadeStepUnit per frame (below 1/36: at once). Without a Palette it only reports.
void fade_perform(Real mode, Real blend, Real speed);
// FadeQueryActive: a fade is visible or complete; FadeQueryFull: the screen is fully faded.
// False when there is no Palette.
bool fade_check(Real query);

}  // namespace qm
