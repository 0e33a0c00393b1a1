// Sprites: a sequence of same-sized images with an origin and a bounding box.
#pragma once

#include <string>
#include <vector>

#include "runner/surface.h"

namespace qm {

struct Sprite {
    int index = -1;
    std::string name;
    int width = 0, height = 0;    // one image
    int xorigin = 0, yorigin = 0;
    // Bounding box relative to the image's top-left corner, edges inclusive.
    int bboxLeft = 0, bboxTop = 0, bboxRight = -1, bboxBottom = -1;
    double speed = 0;             // images per second; only room graphics use it
    std::vector<Surface> frames;
    mutable std::vector<PictureCache> framePalette;  // by image; sized at the first palette draw

    int number() const { return static_cast<int>(frames.size()); }
};

}  // namespace qm
