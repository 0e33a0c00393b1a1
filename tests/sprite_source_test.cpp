// The sprite maker's readable sources: pixel art, pixel letters, font strips and pictures, and
// the faults that must stop the build with the source's file and line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game_run.h"
#include "tools/sprite_source.h"

namespace {

namespace fs = std::filesystem;
using qm::Pixel;
using qm::sprites::SourceError;
using ::testing::HasSubstr;

const fs::path kFixtures = fs::path(QM_TEST_FIXTURES) / "sprites";

constexpr Pixel kRed = 0xFF0000FFu;          // #ff0000
constexpr Pixel kHalfGreen = 0x8000FF00u;    // #00ff0080
constexpr Pixel kWhite = 0xFFFFFFFFu;
constexpr Pixel kClear = 0;

TEST(PixelArt, FramesKeepTheirRowsAndTheLegendsColours) {
    const auto art = qm::sprites::read_pixel_art(kFixtures / "two_frames.sprite");
    ASSERT_EQ(art.frames.size(), 2u);
    EXPECT_EQ(art.width, 3);
    EXPECT_EQ(art.height, 2);
    const std::vector<Pixel> first{kRed, kClear, kHalfGreen, kClear, kRed, kClear};
    const std::vector<Pixel> second{kHalfGreen, kClear, kRed, kClear, kClear, kClear};
    EXPECT_EQ(art.frames[0].pixels, first);
    EXPECT_EQ(art.frames[1].pixels, second);

    const qm::Surface strip = qm::sprites::frame_strip(art);
    EXPECT_EQ(strip.width, 6);
    EXPECT_EQ(strip.height, 2);
    EXPECT_EQ(strip.at(3, 0), kHalfGreen);  // the second frame starts at x 3
    EXPECT_EQ(strip.at(4, 1), kClear);
    EXPECT_EQ(strip.at(1, 1), kRed);
}

TEST(FontStrip, OneCellACharacterInTheStringsOrder) {
    const qm::Surface strip = qm::sprites::make_font_strip(kFixtures / "two_letters.font");
    ASSERT_EQ(strip.width, 8);  // two 4 x 3 cells: B, then A
    ASSERT_EQ(strip.height, 3);
    // Ink one pixel in from the cell's left and top: B is a bar, A a diagonal.
    std::vector<Pixel> expected(8 * 3, kClear);
    for (auto [x, y] : {std::pair{1, 1}, {1, 2}, {5, 1}, {6, 2}}) expected[static_cast<std::size_t>(y * 8 + x)] = kWhite;
    EXPECT_EQ(strip.pixels, expected);
}

TEST(Picture, AWrappingPictureTilesAndBandsPaintOnlyTheirColours) {
    const qm::Surface pic = qm::sprites::make_picture(kFixtures / "wrapped.picture");
    constexpr Pixel kGreen = 0xFF00FF00u;
    // Two rows, two bands: each row is one band's middle, so no dither reaches it.
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(pic.at(x, 0), kRed) << x;
        EXPECT_EQ(pic.at(x, 1), kGreen) << x;
    }
    // The rect from x 3, two wide, covers column 3 and goes on at column 0.
    for (int y = 2; y < 4; ++y) {
        EXPECT_EQ(pic.at(3, y), kWhite);
        EXPECT_EQ(pic.at(0, y), kWhite);
        EXPECT_EQ(pic.at(1, y), kClear);
    }
}

struct BadSource {
    const char* file;
    int line;
    std::vector<const char*> says;
};
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.file; }
// bad_character.sprite is named bad_character_sprite.
std::string case_name(const ::testing::TestParamInfo<BadSource>& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

class BadSourceTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, NamesTheFileTheLineAndTheFault) {
    const BadSource& c = GetParam();
    const fs::path file = kFixtures / c.file;
    try {
        if (file.extension() == ".glyphs")
            qm::sprites::read_glyphs(file);
        else
            qm::sprites::make_from_source(file);
        FAIL() << c.file << " was accepted";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.file, file);
        EXPECT_EQ(e.line, c.line);
        const std::string what = e.what();
        const std::string where = c.line > 0 ? ":" + std::to_string(c.line) : "";
        EXPECT_THAT(what, HasSubstr(file.string() + where + ": "));
        for (const char* s : c.says) EXPECT_THAT(what, HasSubstr(s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadSourceTest,
    ::testing::Values(BadSource{"bad_character.sprite", 5, {"bad character", "a tab", "column 2"}},
                      BadSource{"ragged.sprite", 5, {"2 pixels wide", "3 wide"}},
                      BadSource{"missing_palette.sprite", 6, {"'x'", "column 2", "not in the palette"}},
                      BadSource{"short_frame.sprite", 6, {"frame 2 has 1 rows", "2 high"}},
                      BadSource{"ragged_glyph.glyphs", 4, {"2 pixels wide", "first row is 3"}},
                      BadSource{"missing_glyph.font", 3, {"no glyph for 'C'", "two_glyphs.glyphs"}},
                      BadSource{"bad_command.picture", 3, {"'triangle' is not a drawing command"}},
                      BadSource{"shared_key.palette", 3, {"the key colour #101010 is already slot 0's"}},
                      BadSource{"slot_out_of_range.palette", 2, {"slots are 0 to 63, not 64"}},
                      BadSource{"no_such_file.sprite", 0, {"cannot be read"}}),
    case_name);

// Texel (0, slot) is the key, texel (row, slot) the slot's colour at that row; a row not given
// repeats the one before; a slot not given is clear, the key of nothing.
TEST(PaletteSource, OneTexelRowASlotWithItsKeyFirst) {
    const qm::Surface pal = qm::sprites::make_from_source(kFixtures / "three_slots.palette");
    ASSERT_EQ(pal.width, 4);
    ASSERT_EQ(pal.height, 64);
    const qm::Pixel ink = qm::make_pixel(0x101010), grass = qm::make_pixel(0x20a020), dry = qm::make_pixel(0x20a0a0);
    for (int column = 0; column < 4; ++column) EXPECT_EQ(pal.at(column, 0), ink) << column;
    EXPECT_EQ(pal.at(0, 2), grass);
    EXPECT_EQ(pal.at(1, 2), grass);
    EXPECT_EQ(pal.at(2, 2), dry);
    EXPECT_EQ(pal.at(3, 2), dry);
    EXPECT_EQ(qm::pixel_alpha(pal.at(0, 1)), 0);
    // A sprite may name the slots: their keys.
    const auto art = qm::sprites::read_pixel_art(kFixtures / "named_slots.sprite");
    EXPECT_EQ(art.frames[0].at(0, 0), ink);
    EXPECT_EQ(art.frames[0].at(1, 0), grass);
}

TEST(SpriteMaker, FailsOnABadSourceAndWritesNothing) {
    const qm::testing::TempFolder dir("qm_sprite_maker");
    const fs::path out = dir / "out.png";
    const fs::path source = kFixtures / "missing_palette.sprite";
    const qm::testing::ProgramExit run = qm::testing::run_program(QM_SPRITE_MAKER, {source.string(), out.string()});
    EXPECT_FALSE(run.exited && run.status == 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_THAT(run.err, HasSubstr(source.string() + ":6: "));
}

}  // namespace
