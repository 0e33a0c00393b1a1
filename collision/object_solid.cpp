#include "collision/object_solid.h"

#include "collision/object_contact.h"
#include "player/player.h"
#include "runner/runner.h"

namespace qm {

namespace {

// The player's box is taken 4 px lower inside the combined box, so a standing player sits at a
// vertical overlap of 4 and the side push leaves alone a player that only grazes the top or bottom.
constexpr int kStandOffset = 4;
// A landing catches a player no deeper than this into the top.
constexpr int kLandingDepth = 16;
// The combined box is this much wider than the object and the player's standing half width.
constexpr int kSideMargin = 2;

struct SolidCall {
    Instance& self;
    Player& player;
    bool sides, top, bottom;
    Real px, py;
    Real cw, ch;
    Real topOffset;
};

void clearContactFlags(Instance& self) {
    self.Obj_SolidPush = false;
    self.Obj_SolidTouchU = false;
    self.Obj_SolidTouchD = false;
    self.Obj_SolidTouchL = false;
    self.Obj_SolidTouchR = false;
}

// How far the top surface lies below the top of the box under the player's floored x.
Real topOffsetAt(const Instance& self, Real px) {
    if (!self.Obj_SolidMap) return 0;
    const SolidHeightMap& map = *self.Obj_SolidMap;
    Real c = self.image_xscale > 0.5 ? px - (self.x - self.Obj_SolidX) : (self.x + self.Obj_SolidX - 1) - px;
    c = trunc(clamp(c, 0, Real(static_cast<double>(map.size() - 1))));
    return (2 * self.Obj_SolidY - map[static_cast<std::size_t>(to_int(c))]) * self.image_yscale;
}

void carryStandingPlayer(SolidCall& s) {
    Instance& self = s.self;
    Player& p = s.player;
    p.PosX += self.x - self.xprevious;
    p.PosY = self.y - self.Obj_SolidY + s.topOffset - p.RadiusY - 1;
    s.px = floor(p.PosX);
    const Real w = s.sides ? s.cw : self.Obj_SolidX;
    const Real e = s.sides ? 1 : 0;
    const Real r = s.px - self.x + w;
    if (r < e || r > 2 * w - e - 1) p.OnObject = 0;  // walked off
    self.Obj_SolidTouchU = true;
}

void bottomFace(SolidCall& s, Real clipY) {
    Player& p = s.player;
    if (p.Grounded) {
        if (p.Ysp == 0) player_damage(false, false, true);  // crushed against the ground
    } else if (p.Ysp < 0) {
        p.PosY -= clipY - kStandOffset;
        p.Ysp = 0;
    }
    s.self.Obj_SolidTouchD = true;
}

void topFace(SolidCall& s, Real clipY) {
    Instance& self = s.self;
    const Real r = s.px - self.x + self.Obj_SolidX;
    if (!(r >= 0 && r <= 2 * self.Obj_SolidX - 1)) return;  // the centre is beside the box
    const Real id = static_cast<double>(self.id);
    rt().with(obj::Player, [&](Instance& inst) {
        auto& p = static_cast<Player&>(inst);
        p.PosY -= clipY - kStandOffset;
        p.OnObject = id;
        p.Gsp = p.Xsp;
        p.Ysp = 0;
        p.Angle = 360;
        if (!p.Grounded) {
            p.Grounded = true;
            p.PlayerResetOnFloor();
        }
    });
    self.Obj_SolidTouchU = true;
}

void sideFaces(SolidCall& s, Real clipX) {
    Player& p = s.player;
    if (clipX != 0 && sign(clipX) == sign(p.Xsp)) {  // moving into the side
        if (p.Grounded) {
            s.self.Obj_SolidPush = true;
            p.Pushing = true;
        }
        p.Gsp = 0;
        p.Xsp = 0;
    }
    p.PosX -= clipX;
    if (s.px < s.self.x)
        s.self.Obj_SolidTouchL = true;
    else
        s.self.Obj_SolidTouchR = true;
}

void resolveAgainstBox(SolidCall& s) {
    const Instance& self = s.self;
    const Real dx = s.px - self.x + s.cw;
    const Real dy = s.py - self.y + s.ch - s.topOffset + kStandOffset;
    if (dx < 0 || dx > 2 * s.cw - 1 || dy < 0 || dy > 2 * s.ch - 1) return;  // outside the combined box

    // Left or upper half: a positive overlap, pushed left or up; right or lower half: zero or negative.
    const Real clipX = s.px > self.x ? dx - 2 * s.cw + 1 : dx;
    const Real clipY = s.py > self.y ? dy - 2 * s.ch + 1 : dy;

    if (abs(clipX) >= abs(clipY)) {
        if (s.bottom && s.py > self.y && clipY < 0) bottomFace(s, clipY);
        if (s.top && s.py <= self.y && clipY >= 0 && clipY < kLandingDepth && s.player.Ysp >= 0 &&
            !truthy(s.player.OnObject))
            topFace(s, clipY);
    } else if (s.sides && abs(clipY) > kStandOffset) {
        sideFaces(s, clipX);
    }
}

}  // namespace

void object_act_solid(Instance& self, Real sides, Real top, Real bottom) {
    clearContactFlags(self);
    Player* player = find<Player>();
    if (!player || !player->AllowCollision) return;
    if (!truthy(sides) && !truthy(top) && !truthy(bottom)) return;
    if (self.Obj_SolidX <= 0.5 || self.Obj_SolidY <= 0.5) return;
    if (!object_is_onscreen(self)) return;

    SolidCall s{self,
                *player,
                truthy(sides),
                truthy(top),
                truthy(bottom),
                floor(player->PosX),
                floor(player->PosY),
                self.Obj_SolidX + player->DefaultRadiusX + kSideMargin,
                self.Obj_SolidY + player->RadiusY + 1,
                0};
    s.topOffset = topOffsetAt(self, s.px);

    if (player->OnObject == Real(static_cast<double>(self.id)))
        carryStandingPlayer(s);
    else
        resolveAgainstBox(s);
}

}  // namespace qm
