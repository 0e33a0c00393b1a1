// The sprites the build makes, as the game loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "framework/object_table.h"
#include "framework/startup_screen.h"
#include "level/boss.h"
#include "level/sinking_platform.h"
#include "level/wall_block.h"
#include "player/player.h"
#include "runner/game_data.h"

namespace {

class GameSprites : public ::testing::Test {
protected:
    static void SetUpTestSuite() { data_ = qm::GameData::load(QM_DATA_DIR, qm::make_object_table().names()); }
    static qm::GameData data_;
};
qm::GameData GameSprites::data_;

struct FontSprite {
    int index;
    const char* name;
    std::string glyphs;
};

TEST_F(GameSprites, EachFontHasOneImageAGlyph) {
    const FontSprite fonts[] = {
        {19, "DefaultFontSprite", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890*.:!-+"},
        {21, "MenuFontSprite", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-></"},
        {15, "CardFontSprite", "ABCDEFGHIJKLMNOPQRSTUVWXYZ_"},
        {16, "DigitFontSprite1", "0123456789:';"},
        {17, "DigitFontSprite2", "0123456789"},
    };
    for (const FontSprite& f : fonts) {
        const qm::Sprite* s = data_.sprite(f.index);
        ASSERT_NE(s, nullptr) << f.name;
        EXPECT_EQ(s->name, f.name);
        EXPECT_EQ(s->number(), static_cast<int>(f.glyphs.size())) << f.name;
    }
}

TEST_F(GameSprites, StartupPictureFillsTheScreen) {
    const qm::Sprite* s = data_.sprite(qm::StartupScreen::kStartupSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "StartupSprite");
    EXPECT_EQ(s->width, 320);
    EXPECT_EQ(s->height, 224);
    EXPECT_EQ(s->xorigin, 0);
    EXPECT_EQ(s->yorigin, 0);
    ASSERT_EQ(s->number(), 1);
    // The alpha test would let the cleared screen show through any transparent pixel.
    for (qm::Pixel p : s->frames[0].pixels) ASSERT_EQ(qm::pixel_alpha(p), 255);
}

TEST_F(GameSprites, PlayerStandsOnTheFloorOfItsBox) {
    // The player's position is the centre of a box 19 pixels deep below it, so its feet (the
    // lowest drawn row) sit 19 rows below the origin, and the origin is the picture's centre.
    const qm::Sprite* s = data_.sprite(qm::Player::IdleSprite);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "IdleSprite");
    EXPECT_EQ(s->xorigin, s->width / 2);
    EXPECT_EQ(s->yorigin, s->height / 2);
    int lowest = -1;
    for (int y = 0; y < s->height; ++y)
        for (int x = 0; x < s->width; ++x)
            if (qm::pixel_alpha(s->frames[0].at(x, y)) != 0) lowest = y;
    EXPECT_EQ(lowest - s->yorigin, 19);
}

// The lowest drawn row of an image, -1 when it is empty.
int lowest_row(const qm::Sprite& s, int image) {
    int lowest = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (qm::pixel_alpha(s.frames[static_cast<std::size_t>(image)].at(x, y)) != 0) lowest = y;
    return lowest;
}

struct LevelSprite {
    int index;
    const char* name;
    int width, height, xorigin, yorigin, images;
    bool onTheGround;  // every image stands on the bottom row (the jump's are in the air)
};

// The boss stands on the floor its probe finds 19.5 px below its centre, so its feet are on the
// row 19 below the origin; the platform's and the wall block's pictures are their solid boxes
// (64 x 20 and 16 x 64 round the origin); the wall block has images 1 to 4 for its looks.
TEST_F(GameSprites, LevelObjectsAreTheSizeOfTheirBoxes) {
    using qm::Boss;
    const LevelSprite sprites[] = {
        {Boss::BossWalkSprite, "BossWalkSprite", 48, 44, 24, 24, 4, true},
        {Boss::BossJumpSprite, "BossJumpSprite", 48, 44, 24, 24, 3, false},
        {Boss::BossHurtSprite, "BossHurtSprite", 48, 44, 24, 24, 2, true},
        {Boss::BossBorderSprite, "BossBorderSprite", 48, 44, 24, 24, 2, true},
        {Boss::BossDeathSprite, "BossDeathSprite", 48, 44, 24, 24, 8, true},
        {qm::SinkingPlatform::PlatformSprite, "PlatformSprite", 64, 20, 32, 10, 1, true},
        {qm::WallBlock::WallSprite, "WallBlockSprite", 16, 64, 8, 32, 5, true},
    };
    for (const LevelSprite& l : sprites) {
        const qm::Sprite* s = data_.sprite(l.index);
        ASSERT_NE(s, nullptr) << l.name;
        EXPECT_EQ(s->name, l.name);
        EXPECT_EQ(s->width, l.width) << l.name;
        EXPECT_EQ(s->height, l.height) << l.name;
        EXPECT_EQ(s->xorigin, l.xorigin) << l.name;
        EXPECT_EQ(s->yorigin, l.yorigin) << l.name;
        EXPECT_EQ(s->number(), l.images) << l.name;
        for (int image = 0; image < s->number(); ++image) {
            if (l.onTheGround) EXPECT_EQ(lowest_row(*s, image), s->height - 1) << l.name << " image " << image;
            else EXPECT_GE(lowest_row(*s, image), 0) << l.name << " image " << image;
        }
    }
    const qm::Sprite* walk = data_.sprite(Boss::BossWalkSprite);
    EXPECT_EQ(walk->height - 1 - walk->yorigin, 19);
}

// Struck, the boss bounces at Ysp -7 under gravity 0.21875: after n of its steps Ysp is
// -7 + 0.21875 n and it has moved -7n + 0.109375 n (n - 1). Ysp first exceeds 3 at n = 46, when the
// death images start at 4 frames each (image k from step 46 + 4k); it is back at its height at
// n = 65 and inside the floor by step 66. The last image, which ends its fall, must come later.
TEST_F(GameSprites, TheBossLandsBeforeItsLastDeathImage) {
    const qm::Sprite* death = data_.sprite(qm::Boss::BossDeathSprite);
    ASSERT_NE(death, nullptr);
    const int lastImageStep = 46 + 4 * (death->number() - 1);
    EXPECT_GT(lastImageStep, 66);
}

// A character's sprite: its least image count (a loop image of 1 needs two images) and how far
// below the origin its lowest drawn row lies: the feet stand 19 rows down, a ball reaches 14
// (the player's box is 19 or 14 rows deep below its centre); -1 where it is in the air.
struct CharacterSprite {
    int index;
    const char* name;
    int leastImages;
    int lowestBelowOrigin;
};

TEST_F(GameSprites, CharacterSpritesStandOnTheirBoxAndHaveTheImagesTheirTablesPlay) {
    const CharacterSprite sprites[] = {
        {34, "IdleSprite", 1, 19},      {42, "WalkSprite", 2, 19},      {40, "RunSprite", 2, 19},
        {39, "RollSprite", 2, 14},      {23, "FastRollSprite", 2, 14},  {38, "PushSprite", 2, 19},
        {31, "CrouchSprite", 1, 19},    {36, "LookUpSprite", 1, 19},    {33, "HurtSprite", 1, -1},
        {32, "DeathSprite", 1, -1},     {41, "SkidSprite", 2, 19},      {30, "BalanceSprite", 2, 19},
        {12, "PoseSprite", 2, 19},      {14, "BasicIdleSprite", 1, 19}, {7, "BasicWalkSprite", 2, 19},
        {11, "BasicRollSprite", 2, 14}, {4, "BasicPushSprite", 2, 19},  {20, "BasicPoseSprite", 2, 19},
    };
    for (const CharacterSprite& c : sprites) {
        SCOPED_TRACE(c.name);
        const qm::Sprite* s = data_.sprite(c.index);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, c.name);
        EXPECT_GE(s->number(), c.leastImages);
        // Rotation and mirroring turn the sprite about the centre of the player's box.
        EXPECT_EQ(s->xorigin, s->width / 2);
        EXPECT_EQ(s->yorigin, s->height / 2);
        if (c.lowestBelowOrigin < 0) continue;
        for (int image = 0; image < s->number(); ++image)
            EXPECT_EQ(lowest_row(*s, image) - s->yorigin, c.lowestBelowOrigin) << "image " << image;
    }
}

// The rightmost drawn column of an image, counted from the origin; lowest_row's sweep by columns.
int front_column(const qm::Sprite& s, int image) {
    int front = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (qm::pixel_alpha(s.frames[static_cast<std::size_t>(image)].at(x, y)) != 0) front = std::max(front, x);
    return front - s.xorigin;
}

// Whether an image draws anything in a row (counted from the origin) from column `from` on.
bool draws_from(const qm::Sprite& s, int image, int row, int from) {
    for (int x = s.xorigin + from; x < s.width; ++x)
        if (qm::pixel_alpha(s.frames[static_cast<std::size_t>(image)].at(x, s.yorigin + row)) != 0) return true;
    return false;
}

// The wall probe reaches DefaultRadiusX + 1 = 10 px ahead, so a wall stops the player with its
// first pixel 10 or 11 columns in front of the centre's: hands drawn out to column +10 touch it
// there, any further and they sink into it.
TEST_F(GameSprites, PushingHandsMeetTheWall) {
    for (int index : {38, 4}) {  // PushSprite, BasicPushSprite
        const qm::Sprite* s = data_.sprite(index);
        ASSERT_NE(s, nullptr) << index;
        for (int image = 0; image < s->number(); ++image)
            EXPECT_EQ(front_column(*s, image), 10) << s->name << " image " << image;
    }
}

// The player balances only with no ground within 12 px under its centre and ground under the
// back foot (9 px behind): the weight is on the back foot, and nothing at or ahead of the centre
// comes down to the two rows above the ground (+18 and +19), so the front foot is lifted.
TEST_F(GameSprites, BalancingStandsOnTheBackFoot) {
    const qm::Sprite* s = data_.sprite(30);  // BalanceSprite
    ASSERT_NE(s, nullptr);
    for (int image = 0; image < s->number(); ++image) {
        SCOPED_TRACE(image);
        EXPECT_EQ(lowest_row(*s, image) - s->yorigin, 19);
        EXPECT_FALSE(draws_from(*s, image, 19, 0));
        EXPECT_FALSE(draws_from(*s, image, 18, 0));
    }
}

// Pictures drawn through the palette shader that the stage's palette should reach: every drawn
// pixel is the key colour of one of its slots.
TEST_F(GameSprites, BackdropTerrainWordsAndFontsKeepToThePalettesKeyColours) {
    const qm::Sprite* palette = data_.sprite(8);
    ASSERT_NE(palette, nullptr);
    std::set<qm::Pixel> keys;
    for (int slot = 0; slot < palette->height; ++slot)
        if (const qm::Pixel p = palette->frames[0].at(0, slot); qm::pixel_alpha(p) != 0) keys.insert(p | 0xFF000000u);
    for (int index : {13, 25, 37, 15, 16, 17, 19, 21}) {
        const qm::Sprite* s = data_.sprite(index);
        ASSERT_NE(s, nullptr) << index;
        for (const qm::Surface& image : s->frames)
            for (qm::Pixel p : image.pixels)
                if (qm::pixel_alpha(p) != 0) {
                    ASSERT_TRUE(keys.contains(p | 0xFF000000u)) << s->name << std::hex << " " << p;
                }
    }
    bool terrain = false;
    for (const qm::TilesetAsset& t : data_.tilesets) {
        if (t.name != "orvak_terrain") continue;
        terrain = true;
        for (qm::Pixel p : t.picture.pixels)
            if (qm::pixel_alpha(p) != 0) {
                ASSERT_TRUE(keys.contains(p | 0xFF000000u)) << t.name << std::hex << " " << p;
            }
    }
    EXPECT_TRUE(terrain);
}

// The ending turns palette slots 54 down to 10 to their evening rows; the clear colour behind the
// backdrop is fixed. So the backdrop, open sky and all, leaves no pixel clear and paints every one
// in those slots, or that part of it stays day at the ending.
TEST_F(GameSprites, TheWholeBackdropTakesTheEvening) {
    const qm::Sprite* palette = data_.sprite(8);
    ASSERT_NE(palette, nullptr);
    std::set<qm::Pixel> evening;
    for (int slot = 10; slot <= 54; ++slot) evening.insert(palette->frames[0].at(0, slot) | 0xFF000000u);
    const qm::Sprite* s = data_.sprite(13);
    ASSERT_NE(s, nullptr);
    for (qm::Pixel p : s->frames[0].pixels) {
        ASSERT_EQ(qm::pixel_alpha(p), 255);
        ASSERT_TRUE(evening.contains(p | 0xFF000000u)) << std::hex << p;
    }
}

TEST_F(GameSprites, GameOverWordsMeetAtTheirMiddles) {
    for (int index : {25, 37}) {
        const qm::Sprite* s = data_.sprite(index);
        ASSERT_NE(s, nullptr) << index;
        EXPECT_EQ(s->number(), 1);
        EXPECT_EQ(s->xorigin, s->width / 2);
        EXPECT_EQ(s->yorigin, s->height / 2);
        // The words stop 80 pixels apart, centre to centre, and must not overlap there.
        EXPECT_LT(s->width, 80);
    }
    EXPECT_EQ(data_.sprite(25)->name, "GameOverFirstWord");
    EXPECT_EQ(data_.sprite(37)->name, "GameOverSecondWord");
}

TEST_F(GameSprites, BackdropHoldsTheSixStripsAndFillsTheDrawingArea) {
    const qm::Sprite* s = data_.sprite(13);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "StageBackgroundSprite");
    EXPECT_EQ(s->number(), 1);
    EXPECT_GE(s->height, 256);  // the strips take rows 0 to 255
    EXPECT_GE(s->width, 336);   // the view and its margins, 320 + 2 x 8
}

}  // namespace
