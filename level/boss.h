// The boss (i_dont_want_to_talk): waits in its arena until the arena trigger takes the camera,
// then fights - follows the player, jumps at a player above it, hurts one who touches it standing
// and takes six hits from a rolling or jumping one, the last two at the arena's borders - dies
// with a bounce and plays the ending: the palette recoloured entry by entry, the player posed,
// the character switched and the game-over words shown.
#pragma once

#include "framework/objects.h"
#include "runner/instance.h"

namespace qm {

enum BossState { BossFollow = 0, BossJump = 1, BossHurt = 2, BossBorder = 3, BossDeath = 4, BossAfter = 5 };

class Boss : public Instance {
public:
    static constexpr int kObject = obj::Boss;
    static constexpr int BossDeathSprite = 1;
    static constexpr int BossBorderSprite = 2;
    static constexpr int BossWalkSprite = 3;
    static constexpr int BossHurtSprite = 9;
    static constexpr int BossJumpSprite = 28;
    Boss() : Instance(kObject) { sprite_index = BossWalkSprite; }

    void create() override;
    void step() override;
    void draw() override;

    Real State = BossFollow;
    Real Xsp = 0, Ysp = 0;
    Real Hp = 6;
    Real InvincibilityFrames = 0;
    Real Index = 54;  // the next palette entry the ending recolours
    Real Delay = 600;
    Real CutsceneDelay = 0;
    Real PosX = 0, PosY = 0;

    // The seven behaviour methods the step calls by state.
    void FollowPlayer();
    void CheckJump();
    void CheckGround();
    void GetDamage();
    void GoBorder(bool toLeft);
    void DeathState();
    void AfterBoss();

private:
    void actByState();
    void touchPlayer();
    void stopAtBorders();

    void walkAnimation();
    void pressTowards(bool left);
    Real groundDistance() const;
    void recolourNext(Real row);
};

}  // namespace qm
