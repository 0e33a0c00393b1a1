// The two shaders as the drawing code runs them: the palette lookup on a small palette, its
// boundary row, the strip mode's shift and wrap, line by line too, and the fade's levels; and
// uniform values that outlive shader_set and shader_reset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/draw.h"
#include "runner/fade_shader.h"
#include "runner/palette_shader.h"
#include "runner/runner.h"
#include "runner/shader.h"
#include "runner/texture.h"
#include "tests/bare_world.h"

namespace qm {
namespace {

constexpr int kStrip = 1, kPalette = 2, kOther = 3, kPainted = 4;

int uniform(const char* name) { return shader_get_uniform(PaletteShader, name); }
void send(const char* name, std::initializer_list<float> v) { shader_set_uniform_f(uniform(name), v); }

class ShaderTest : public ::testing::Test, public BareWorld {
protected:
    void SetUp() override {
        data.sprites.resize(8);
        // The strip: columns A..H on row 0, a..h on row 1.
        Surface strip(8, 2);
        for (int x = 0; x < 8; ++x) {
            strip.at(x, 0) = make_pixel('A' + x);
            strip.at(x, 1) = make_pixel('a' + x);
        }
        add(kStrip, strip);
        // Palettes of 3 slots and rows 0..2: texel (row, slot) = slot + 16 row + base.
        add(kPalette, palette(0x100));
        add(kOther, palette(0x200));
        // Painted with slot 1's key, slot 2's key and a colour that is no key.
        Surface painted(3, 1);
        painted.at(0, 0) = make_pixel(key(0x100, 1));
        painted.at(1, 0) = make_pixel(key(0x100, 2));
        painted.at(2, 0) = make_pixel(0x7777);
        add(kPainted, painted);
    }
    static int key(int base, int slot) { return base + slot; }
    static Surface palette(int base) {
        Surface p(3, 3);
        for (int slot = 0; slot < 3; ++slot)
            for (int row = 0; row < 3; ++row) p.at(row, slot) = make_pixel(base + slot + 16 * row);
        p.at(0, 0) = make_pixel(key(0x100, 0));  // both palettes share their keys
        for (int slot = 1; slot < 3; ++slot) p.at(0, slot) = make_pixel(key(0x100, slot));
        return p;
    }
    void add(int index, Surface image) {
        Sprite s;
        s.index = index;
        s.width = image.width;
        s.height = image.height;
        s.frames = {std::move(image)};
        data.sprites[static_cast<std::size_t>(index)] = std::move(s);
    }
    // Binds a palette sprite as the primary ("Fst") or secondary ("Snd") one, with the rows.
    void bind(const char* which, int sprite, std::vector<float> rows) {
        const std::string w = which;
        const int tex = sprite_get_texture(sprite, 0);
        const float tw = static_cast<float>(texture_get_texel_width(tex)), th = static_cast<float>(texture_get_texel_height(tex));
        texture_set_stage(shader_get_sampler_index(PaletteShader, "u_tex" + w), tex);
        shader_set_uniform_f(uniform(("u_texSize" + w).c_str()), {tw, th});
        shader_set_uniform_f(uniform(("u_UVs" + w).c_str()), {tw / 2, th / 2, 1.0f});
        shader_set_uniform_f_array(uniform(("u_ind" + w).c_str()), rows);
    }
    void target(int width, int height) { runner.surface_set_target(runner.surface_create(width, height)); }
    std::string row(int y) {
        std::string r;
        for (int x = 0; x < runner.drawTarget().width; ++x) r += static_cast<char>(runner.drawTarget().at(x, y) & 0xFF);
        return r;
    }
    Pixel at(int x, int y) { return runner.drawTarget().at(x, y); }
};

// Slot 1 at row 2 shows texel (2, 1) = 0x100 + 1 + 32; slot 2 at row 1 shows 0x100 + 2 + 16; the
// colour that is no key stays; a row past the palette's columns leaves the key.
TEST_F(ShaderTest, AKeyColourShowsItsSlotAtItsRow) {
    bind("Fst", kPalette, {0, 2, 1});
    shader_set(PaletteShader);
    target(3, 1);
    draw_sprite(kPainted, 0, 0, 0);
    EXPECT_EQ(at(0, 0), make_pixel(0x121));
    EXPECT_EQ(at(1, 0), make_pixel(0x112));
    EXPECT_EQ(at(2, 0), make_pixel(0x7777));
    bind("Fst", kPalette, {0, 7, 1});
    draw_sprite(kPainted, 0, 0, 0);
    EXPECT_EQ(at(0, 0), make_pixel(key(0x100, 1)));
    shader_reset();
    draw_sprite(kPainted, 0, 0, 0);  // no shader: the keys as they are
    EXPECT_EQ(at(1, 0), make_pixel(key(0x100, 2)));
}

// The sprite is kept in its slots' colours for the few latest row states: going through more
// states than it keeps, and back, each draw shows the rows of its own state.
TEST_F(ShaderTest, EveryStateOfTheRowsShowsItsOwnColours) {
    shader_set(PaletteShader);
    target(3, 1);
    const float rows[] = {1, 2, 0, 1, 2, 0, 2, 1, 1};
    for (int i = 0; i + 1 < 9; ++i) {
        bind("Fst", kPalette, {0, rows[i], rows[i + 1]});
        draw_sprite(kPainted, 0, 0, 0);
        EXPECT_EQ(at(0, 0), make_pixel(0x100 + 1 + 16 * static_cast<int>(rows[i]))) << i;
        EXPECT_EQ(at(1, 0), make_pixel(0x100 + 2 + 16 * static_cast<int>(rows[i + 1]))) << i;
    }
}

// Rows whose centre lies above "u_bound" take the primary palette, the others the secondary:
// with the boundary at 1.5, row 0 (centre 0.5) is primary and row 1 (centre 1.5) secondary.
// Without a secondary texture the keys stay.
TEST_F(ShaderTest, TheBoundaryRowSplitsThePalettesByTargetRow) {
    bind("Fst", kPalette, {1, 1, 1});
    bind("Snd", kOther, {1, 1, 1});
    send("u_bound", {1.5f});
    shader_set(PaletteShader);
    target(3, 3);
    for (int y = 0; y < 3; ++y) draw_sprite(kPainted, 0, 0, y);
    EXPECT_EQ(at(0, 0), make_pixel(0x111));
    EXPECT_EQ(at(0, 1), make_pixel(0x211));
    EXPECT_EQ(at(1, 2), make_pixel(0x212));
    texture_set_stage(shader_get_sampler_index(PaletteShader, "u_texSnd"), kNoTexture);
    draw_sprite(kPainted, 0, 0, 2);
    EXPECT_EQ(at(1, 2), make_pixel(key(0x100, 2)));
}

// Strip mode, one case a row of expectations: the first column shows strip column
// floor(0.5 + offset x factor - margin), and columns wrap at the strip's width of 8.
struct StripCase {
    const char* name;
    float offset, margin;
    float lineHeight, lineStep, height;  // line parallax: 0 for none
    const char* row0;
    const char* row1;
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripTest : public ShaderTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripTest, RowsShiftByTheirFactorAndWrap) {
    const StripCase& c = GetParam();
    shader_set_uniform_i(uniform("u_parallaxActive"), {1});
    send("u_offset", {c.offset, c.margin});
    send("u_pos", {0, 0});
    send("u_width", {8});
    send("u_mapSize", {8});
    send("u_ilHeight", {c.lineHeight});
    send("u_ilStep", {c.lineStep});
    send("u_height", {c.height});
    send("u_scaleY", {1});
    shader_set(PaletteShader);
    target(8, 2);
    draw_sprite(kStrip, 0, 0, 0);
    EXPECT_EQ(row(0), c.row0);
    EXPECT_EQ(row(1), c.row1);
}

// Rising: factors 1 and 2 (1 + k x 1); falling with 2 groups and step -0.5: 1 - (2 - 1 - k) x
// -0.5 = 1.5 for the top group and 1 for the bottom one. Offsets 2.4 and 2.5: floor(2.9) = 2,
// floor(3.0) = 3; -1 (the drift): floor(-0.5) = -1.
INSTANTIATE_TEST_SUITE_P(
    Shader, StripTest,
    ::testing::Values(StripCase{"NoShift", 0, 0, 0, 0, 0, "ABCDEFGH", "abcdefgh"},
                      StripCase{"ThreeLeft", 3, 0, 0, 0, 0, "DEFGHABC", "defghabc"},
                      StripCase{"TheMarginComesOff", 3, 2, 0, 0, 0, "BCDEFGHA", "bcdefgha"},
                      StripCase{"FractionRoundsDown", 2.4f, 0, 0, 0, 0, "CDEFGHAB", "cdefghab"},
                      StripCase{"HalfRoundsUp", 2.5f, 0, 0, 0, 0, "DEFGHABC", "defghabc"},
                      StripCase{"DriftRight", -1, 0, 0, 0, 0, "HABCDEFG", "habcdefg"},
                      StripCase{"LinesRising", 2, 0, 1, 1, 0, "CDEFGHAB", "efghabcd"},
                      StripCase{"LinesFalling", 2, 0, 1, -0.5f, 2, "DEFGHABC", "cdefghab"}),
    [](const auto& info) { return std::string(info.param.name); });

// The stage's line strip: 104 one-row groups from 0.5 to 0.9921875, so u_ilStep is
// (0.4921875 / 103) / 0.5 and the bottom group's factor times 0.5 is 0.5 + 103 x 0.4921875 / 103.
TEST(StripFactor, TheStagesLineStripEndsAtOneHundredTwentySevenOneHundredTwentyEighths) {
    ParallaxParams p;
    p.lineHeight = 1;
    p.lineStep = (0.4921875 / 103) / 0.5;
    p.posY = 136;
    p.scaleY = 1;
    EXPECT_DOUBLE_EQ(p.rowFactor(136.5) * 0.5, 0.5);
    EXPECT_NEAR(p.rowFactor(136 + 103.5) * 0.5, 0.9921875, 1e-12);
}

// The fade from a level and selector on (200, 100, 50). Selectors 0 and 1 go in three stages of
// 252: red is left (level - 504) / 252 of itself, green (level - 252) / 252, blue level / 252, each
// held to 0..1; selector 2 takes level / 252 of every channel.
struct FadeCase {
    const char* name;
    double level;
    int selector;
    int r, g, b;
};
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadeLevelTest : public ::testing::TestWithParam<FadeCase> {};

TEST_P(FadeLevelTest, ChannelsMixWithTheFadeColourByStage) {
    const FadeCase& c = GetParam();
    const FadeTable t = fade_table(c.level, c.selector);
    EXPECT_EQ(t.apply(make_pixel(200 | (100 << 8) | (50 << 16), 7)), make_pixel(c.r | (c.g << 8) | (c.b << 16), 7));
}

// 630: red (630 - 504) / 252 = 0.5 -> 100; 378: green 0.5 -> 50; 126: blue 0.5 -> 25 (selector 2:
// all 0.5 -> 100, 50, 25); white: 255 + (200 - 255) x 0 = 255 at 504.
INSTANTIATE_TEST_SUITE_P(
    Shader, FadeLevelTest,
    ::testing::Values(FadeCase{"ClearAt756", 756, 0, 200, 100, 50}, FadeCase{"RedHalfGone", 630, 0, 100, 100, 50},
                      FadeCase{"RedGone", 504, 0, 0, 100, 50}, FadeCase{"GreenHalfGone", 378, 0, 0, 50, 50},
                      FadeCase{"BlueHalfGone", 126, 0, 0, 0, 25}, FadeCase{"BlackAt0", 0, 0, 0, 0, 0},
                      FadeCase{"WhiteAt0", 0, 1, 255, 255, 255}, FadeCase{"WhiteRedGone", 504, 1, 255, 100, 50},
                      FadeCase{"EvenHalf", 126, 2, 100, 50, 25}, FadeCase{"EvenClearAt252", 252, 2, 200, 100, 50},
                      FadeCase{"OtherSelectorIsBlack", 0, 5, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Uniforms belong to their shader: they outlive shader_reset and another shader_set, and a new
// runner starts without them.
TEST_F(ShaderTest, UniformValuesOutliveShaderSetAndReset) {
    send("u_bound", {100});
    shader_set(PaletteShader);
    shader_reset();
    shader_set(FadeShader);
    shader_set(PaletteShader);
    EXPECT_EQ(shader_uniform_values(uniform("u_bound")), std::vector<float>{100});
    BareWorld another;
    EXPECT_TRUE(shader_uniform_values(uniform("u_bound")).empty());
    EXPECT_EQ(shader_current(), kNoShader);
}

}  // namespace
}  // namespace qm
