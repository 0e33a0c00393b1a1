// The Background: the stage's backdrop. It clears the picture to its colour and draws a stack of
// horizontal strips cut from background sprites, each scrolling at its own share of the camera's
// motion, some drifting on their own, and one kind with a share that changes line by line. The
// palette shader shifts each strip's rows; the Background tells it how far through its uniforms.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

// One strip's numbers, by slot.
enum BGSlot : std::size_t {
    BGLayerY = 0,        // y below the view's top edge while BGYFactor is 0
    BGSourceTop = 1,     // first sprite row of the strip
    BGStripHeight = 2,   // rows of the strip; minus the sprite's height: the whole sprite
    BGXFactor = 3,       // horizontal parallax share (the smaller end of a line-by-line strip)
    BGYFactor = 4,       // vertical share: 0 fixed to the view, 1 moving with the room
    BGScrollSpeed = 5,   // drift in pixels a frame
    BGLineHeight = 6,    // rows a step of a line-by-line strip; 0 for none
    BGLineStep = 7,      // change of the share from one step to the next
    BGWaterScale = 8,    // squashed at the water line
    BGFrameTime = 9,     // frames an image on the shared clock; 0 always image 0
    BGSpriteHeight = 10,
    BGSpriteWidth = 11,
    BGPageWidth = 12,    // width of the texture page that holds the sprite
    BGScrollOffset = 13, // the drift so far
    BGSlotCount = 14,
};
using BGLayerParams = std::array<Real, BGSlotCount>;

class Background : public Instance {
public:
    static constexpr int kObject = obj::Background;
    static constexpr int kLayerDepth = 9999;
    static constexpr int kDefaultColour = 8421504;  // mid grey
    Background() : Instance(kObject) {}

    void create() override;
    void draw() override;

    // By layer index: the strip's sprite; a layer counts when it has one.
    std::vector<int> BGSprites;
    // By layer index: the strip's numbers; a layer without a row cannot be drawn.
    std::vector<std::optional<BGLayerParams>> BGValues;
    int BGColour = kDefaultColour;
    int layer = -1;  // the layer "Background", made at create

private:
    void drawStrip(std::size_t index);
    bool failed_ = false;  // a drawing error was reported; the strips stay off
};

// The current room's strips and colour.
void BackgroundSetup();
void background_layer_add(int index, int sprite);
void background_layer_setup(int index, Real screenY, Real sourceTop, Real stripHeight, Real frameTime, Real xFactor,
                            Real yFactor, Real scrollSpeed, Real lineHeight, Real lineEndFactor, Real waterScale);
void background_colour_set(int colour);

}  // namespace qm
