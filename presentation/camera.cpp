#include "presentation/camera.h"

#include "framework/framework.h"
#include "framework/globals.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

void Camera::create() { application_set_size(global.Width, global.Height); }

void Camera::endStep() {
    if (Enabled) {
        if (const Player* p = find<Player>()) {
            PosX = p->PosX;
            PosY = p->PosY;
        }
    }
    ViewX = clamp(floor(PosX - global.Width / 2), 0, max(0, room_width() - global.Width));
    ViewY = clamp(floor(PosY - global.Height / 2), 0, max(0, room_height() - global.Height));
    rt().view_camera.x = (ViewX - global.ScreenBuffer).value();
    rt().view_camera.y = ViewY.value();
}

}  // namespace qm
