// The Background: parallax layers behind the stage.
// Stand-in until the presentation is built: it draws nothing.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

class Background : public Instance {
public:
    static constexpr int kObject = obj::Background;
    Background() : Instance(kObject) {}
};

}  // namespace qm
