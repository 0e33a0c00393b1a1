#include "presentation/sprite_animation.h"

#include <variant>

namespace qm {

namespace {

// The duration of one image: the number, or the image's entry of a per-image list (none: 0).
Real duration_of(const AnimDuration& duration, Real image) {
    if (const Real* each = std::get_if<Real>(&duration)) return *each;
    const auto& list = std::get<std::vector<Real>>(duration);
    const std::int64_t i = to_int64(image);
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return 0;
    return list[static_cast<std::size_t>(i)];
}

}  // namespace

void animation_reset(Instance& self, Real image) {
    self.Obj_AnimTimer = duration_of(self.Obj_AnimDuration, image) + 1;
    self.image_index = image;
}

}  // namespace qm
