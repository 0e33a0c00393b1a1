// The sprites the build makes, as the game loads them.
#include <gtest/gtest.h>

#include <string>

#include "framework/object_table.h"
#include "framework/startup_screen.h"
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

}  // namespace
