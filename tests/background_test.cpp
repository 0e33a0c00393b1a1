// The Background: the stage's strips as its set-up makes them, the numbers each strip hands the
// palette shader (its offset follows the camera at its share and its drift), where its rows land,
// squashed at the water line or animated on the shared clock, and a broken set-up's message.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/background.h"
#include "presentation/camera.h"
#include "presentation/renderer.h"
#include "probe_game.h"
#include "runner/draw.h"
#include "runner/platform_headless.h"
#include "runner/shader.h"

namespace qm {
namespace {

// Controllers that only hold the numbers the Background reads.
class StillCamera : public Camera {
public:
    void create() override {}
    void endStep() override {}
};
class StillRenderer : public Renderer {};
class DryStage : public Stage {
public:
    void create() override {}
    void roomStart() override {}
    void endStep() override {}
};

constexpr int kStageSprite = 13;
constexpr Pixel kClear = 0;

// A sprite whose pixel (x, y) of image i is colour(i, y): one colour a row and image.
Pixel row_colour(int image, int row) { return make_pixel(0x010000 * (image + 1) + row + 1); }

class BackgroundTest : public ::testing::Test, public testing::ProbeWorld {
protected:
    void SetUp() override {
        objects.add<Background>("Background");
        objects.add(ObjectDef{obj::Camera, "Camera", [] { return std::make_unique<StillCamera>(); }});
        objects.add(ObjectDef{obj::Renderer, "Renderer", [] { return std::make_unique<StillRenderer>(); }});
        objects.add(ObjectDef{obj::Stage, "Stage", [] { return std::make_unique<DryStage>(); }});
        addSprite(kStageSprite, 400, 256, 1);
        room(0);
        room(rooms::StartRoom);
    }

    void addSprite(int index, int width, int height, int images) {
        if (data.sprites.size() <= static_cast<std::size_t>(index)) data.sprites.resize(static_cast<std::size_t>(index) + 1);
        Sprite s;
        s.index = index;
        s.name = "Sprite" + std::to_string(index);
        s.width = width;
        s.height = height;
        s.xorigin = s.yorigin = 3;
        for (int i = 0; i < images; ++i) {
            Surface img(width, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) img.at(x, y) = row_colour(i, y);
            s.frames.push_back(std::move(img));
        }
        data.sprites[static_cast<std::size_t>(index)] = std::move(s);
    }

    // Starts the game in `roomIndex` with the controllers the Background reads.
    Background& enter(int roomIndex) {
        for (int object : {obj::Camera, obj::Renderer, obj::Background}) place(roomIndex, object, 0);
        start();
        if (roomIndex != 0) {
            room_goto(roomIndex);
            runner->runFrame();
        }
        global.ScreenBuffer = 8;
        const std::pair<int*, const char*> handles[] = {
            {&global.PrlActive, "u_parallaxActive"}, {&global.PrlPos, "u_pos"},       {&global.PrlWidth, "u_width"},
            {&global.PrlHeight, "u_height"},         {&global.PrlScaleY, "u_scaleY"}, {&global.PrlOffset, "u_offset"},
            {&global.PrlIncHeight, "u_ilHeight"},    {&global.PrlIncStep, "u_ilStep"}, {&global.PrlMapSize, "u_mapSize"}};
        for (auto [handle, name] : handles) *handle = shader_get_uniform(PaletteShader, name);
        return the<Background>();
    }

    // Draws the Background once into a fresh picture of its own, outside any view.
    Surface drawn(Background& bg, int width = 8, int height = 40) {
        const int target = runner->surface_create(width, height);
        runner->surface_set_target(target);
        bg.draw();
        runner->surface_reset_target();
        Surface out = *runner->surface(target);
        runner->surface_free(target);
        return out;
    }

    static std::vector<float> uniform(const char* name) {
        return shader_uniform_values(shader_get_uniform(PaletteShader, name));
    }
    Camera& camera() { return the<Camera>(); }
    Renderer& renderer() { return the<Renderer>(); }
};

// The stage's table, row by row: BGLayerY = screenY -16 + sourceTop.
struct StageStrip {
    Real layerY, sourceTop, stripHeight, xFactor, scrollSpeed, lineHeight;
};
constexpr StageStrip kStageStrips[] = {
    {-16, 0, 32, 0.375, 1, 0},   {16, 32, 16, 0.375, 0.5, 0}, {32, 48, 16, 0.375, 0.25, 0},
    {48, 64, 48, 0.375, 0, 0},   {96, 112, 40, 0.5, 0, 0},    {136, 152, 104, 0.5, 0, 1},
};

TEST_F(BackgroundTest, StageSetupStacksSixStripsOfItsSprite) {
    Background& bg = enter(rooms::StartRoom);
    EXPECT_EQ(bg.BGColour, 16551936);
    EXPECT_EQ(bg.depth, 9999);
    EXPECT_EQ(layer_get_name(bg.layer), "Background");
    EXPECT_EQ(bg.BGSprites, std::vector<int>(6, kStageSprite));
    ASSERT_EQ(bg.BGValues.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("layer " + std::to_string(i));
        ASSERT_TRUE(bg.BGValues[i].has_value());
        const BGLayerParams& v = *bg.BGValues[i];
        const StageStrip& e = kStageStrips[i];
        EXPECT_EQ(v[BGLayerY], e.layerY);
        EXPECT_EQ(v[BGSourceTop], e.sourceTop);
        EXPECT_EQ(v[BGStripHeight], e.stripHeight);
        EXPECT_EQ(v[BGXFactor], e.xFactor);
        EXPECT_EQ(v[BGYFactor], 0);
        EXPECT_EQ(v[BGScrollSpeed], e.scrollSpeed);
        EXPECT_EQ(v[BGLineHeight], e.lineHeight);
        EXPECT_EQ(v[BGWaterScale], 0);
        EXPECT_EQ(v[BGFrameTime], 0);
        EXPECT_EQ(v[BGSpriteHeight], 256);
        EXPECT_EQ(v[BGSpriteWidth], 400);
        EXPECT_EQ(v[BGPageWidth], 400);  // every image is its own page
        EXPECT_EQ(v[BGScrollOffset], 0);
    }
    // Layer 5: 104 one-row steps from 0.5 to 0.9921875, so (0.9921875 - 0.5) / (104 - 1) a step.
    EXPECT_DOUBLE_EQ(bg.BGValues[5]->at(BGLineStep).value(), 0.4921875 / 103);
    // The set-up moved the sprite's origin to its corner.
    EXPECT_EQ(runner->data().sprite(kStageSprite)->xorigin, 0);
    EXPECT_EQ(runner->data().sprite(kStageSprite)->yorigin, 0);
}

TEST_F(BackgroundTest, ARoomWithoutStripsShowsOnlyTheGreyAndSendsNothing) {
    Background& bg = enter(0);
    EXPECT_TRUE(bg.BGSprites.empty());
    const Surface s = drawn(bg, 4, 4);
    for (Pixel p : s.pixels) ASSERT_EQ(p, make_pixel(8421504));
    EXPECT_TRUE(uniform("u_parallaxActive").empty());
    EXPECT_TRUE(uniform("u_offset").empty());
}

// One strip of the stage's table alone, drawn three frames with animations running, the view at
// (1000, 100.5): the offset is ViewX x share plus three frames of drift, the strip sits at the
// drawing area's left edge (ViewX - 8) and BGLayerY below floor(ViewY).
struct StripCase {
    const char* name;
    std::size_t layer;
    float offsetX;  // 1000 x share + 3 x speed
    float y;        // 100 + BGLayerY
};
void PrintTo(const StripCase& c, std::ostream* os) { *os << c.name; }

class StripOffsetTest : public BackgroundTest, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripOffsetTest, OffsetFollowsTheCameraAtItsShareAndItsDrift) {
    const StripCase& c = GetParam();
    const StageStrip& s = kStageStrips[c.layer];
    Background& bg = enter(0);
    background_layer_add(0, kStageSprite);
    background_layer_setup(0, -16, s.sourceTop, s.stripHeight, 0, s.xFactor, 0, s.scrollSpeed, s.lineHeight,
                           s.lineHeight > 0.5 ? Real(0.9921875) : Real(0), false);
    camera().ViewX = 1000;
    camera().ViewY = 100.5;
    renderer().UpdateAnimations = true;
    for (int frame = 0; frame < 3; ++frame) drawn(bg);
    EXPECT_EQ(uniform("u_offset"), (std::vector<float>{c.offsetX, 8}));
    EXPECT_EQ(uniform("u_pos"), (std::vector<float>{992, c.y}));
    EXPECT_EQ(uniform("u_width"), std::vector<float>{400});
    EXPECT_EQ(uniform("u_mapSize"), std::vector<float>{400});
    EXPECT_EQ(uniform("u_parallaxActive"), std::vector<float>{0});

    // Stopped animations hold the drift where it is; the camera's share still moves it.
    renderer().UpdateAnimations = false;
    camera().ViewX = 1100;
    drawn(bg);
    EXPECT_FLOAT_EQ(uniform("u_offset")[0], c.offsetX + 100 * static_cast<float>(s.xFactor.value()));
}

INSTANTIATE_TEST_SUITE_P(Stage, StripOffsetTest,
                         ::testing::Values(StripCase{"HighWisps", 0, 378, 84}, StripCase{"SmallClouds", 1, 376.5, 116},
                                           StripCase{"HeapedClouds", 2, 375.75, 132},
                                           StripCase{"FarFells", 3, 375, 148}, StripCase{"NearHills", 4, 500, 196},
                                           StripCase{"TarnAndMoor", 5, 500, 236}),
                         [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.name); });

TEST_F(BackgroundTest, LineByLineStripTellsTheShaderItsStepsAndResetsTheHeight) {
    Background& bg = enter(0);
    background_layer_add(0, kStageSprite);
    // Rising: 0.5 at the top to 0.9921875 at the bottom of 104 one-row steps.
    background_layer_setup(0, -16, 152, 104, 0, 0.5, 0, 0, 1, 0.9921875, false);
    drawn(bg);
    EXPECT_FLOAT_EQ(uniform("u_ilStep")[0], static_cast<float>(0.4921875 / 103 / 0.5));
    EXPECT_EQ(uniform("u_scaleY"), std::vector<float>{1});
    EXPECT_EQ(uniform("u_ilHeight"), std::vector<float>{0});  // sent 1 while drawn, 0 after
    EXPECT_TRUE(uniform("u_height").empty());                  // only a falling strip sends it

    // Falling: 0.8 at the top to 0.2 at the bottom of 4 ten-row steps; the share held is the
    // smaller end and a step is (0.2 - 0.8) / (4 - 1) = -0.2.
    background_layer_setup(0, 0, 0, 40, 0, 0.8, 0, 0, 10, 0.2, false);
    const BGLayerParams& v = *bg.BGValues[0];
    EXPECT_EQ(v[BGXFactor], 0.2);
    EXPECT_EQ(v[BGLineStep], -0.2);
    drawn(bg);
    EXPECT_FLOAT_EQ(uniform("u_ilStep")[0], -1.0f);  // -0.2 / 0.2
    EXPECT_EQ(uniform("u_height"), std::vector<float>{0});  // the 40 rows while drawn, 0 after
}

TEST_F(BackgroundTest, StripRowsLandBelowTheViewByItsVerticalShare) {
    addSprite(1, 8, 6, 1);
    Background& bg = enter(0);
    background_layer_add(0, 1);
    // Rows 2 to 4 of the sprite, 5 rows below the view at share 0.5: y = floor(9 x 0.5) + 5 + 2.
    background_layer_setup(0, 5, 2, 3, 0, 0, 0.5, 0, 0, 0, false);
    camera().ViewX = 8;  // the drawing area's left edge is 0
    camera().ViewY = 9;
    const Surface s = drawn(bg);
    EXPECT_EQ(s.at(0, 10), make_pixel(8421504));
    EXPECT_EQ(s.at(0, 11), row_colour(0, 2));
    EXPECT_EQ(s.at(7, 13), row_colour(0, 4));
    EXPECT_EQ(s.at(0, 14), make_pixel(8421504));

    // A strip height of -1 draws the whole sprite and keeps its height negated.
    background_layer_setup(0, 0, 0, -1, 0, 0, 1, 0, 0, 0, false);
    EXPECT_EQ(bg.BGValues[0]->at(BGStripHeight), -6);
    const Surface whole = drawn(bg);
    EXPECT_EQ(whole.at(0, 0), row_colour(0, 0));
    EXPECT_EQ(whole.at(0, 5), row_colour(0, 5));
    EXPECT_EQ(whole.at(0, 6), make_pixel(8421504));
}

TEST_F(BackgroundTest, WaterLineSquashesOrMirrorsAWaterStrip) {
    addSprite(1, 8, 100, 1);
    place(0, obj::Stage, 0);
    Background& bg = enter(0);
    Stage& stage = the<Stage>();
    background_layer_add(0, 1);
    background_layer_setup(0, 10, 0, 100, 0, 0, 1, 0, 0, 0, true);  // at room y 10
    camera().ViewX = 8;
    const Pixel grey = make_pixel(8421504);

    // Water off: the whole strip, rows 10 to 109.
    Surface s = drawn(bg, 8, 120);
    EXPECT_EQ(s.at(0, 109), row_colour(0, 99));
    EXPECT_EQ(s.at(0, 110), grey);

    // A target row's centre py + 0.5 shows sprite row (py + 0.5 - 10) / scale.
    // The water line 50 rows below the strip: scale 50 / 100, so rows 10 to 59.
    stage.WaterEnabled = true;
    stage.WaterLevel = 60;
    s = drawn(bg, 8, 120);
    EXPECT_EQ(s.at(0, 10), row_colour(0, 1));   // 0.5 / 0.5
    EXPECT_EQ(s.at(0, 59), row_colour(0, 99));  // 49.5 / 0.5
    EXPECT_EQ(s.at(0, 60), grey);

    // The water line above the strip: mirrored upwards from it, scale (-40 - 10) / 100 = -0.5.
    stage.WaterLevel = -40;
    s = drawn(bg, 8, 120);
    EXPECT_EQ(s.at(0, 10), grey);
    EXPECT_EQ(s.at(0, 9), row_colour(0, 1));   // -0.5 / -0.5
    EXPECT_EQ(s.at(0, 0), row_colour(0, 19));  // -9.5 / -0.5
}

TEST_F(BackgroundTest, FrameTimePicksTheImageFromTheSharedClock) {
    addSprite(1, 8, 4, 4);
    Background& bg = enter(0);
    background_layer_add(0, 1);
    background_layer_setup(0, 0, 0, 4, 8, 0, 1, 0, 0, 0, false);
    camera().ViewX = 8;
    // (clock div 8) mod 4 images.
    const std::pair<Real, int> cases[] = {{0, 0}, {7, 0}, {8, 1}, {15.9, 1}, {31, 3}, {32, 0}};
    for (auto [clock, image] : cases) {
        renderer().AnimationTime[SharedClockKey] = clock;
        EXPECT_EQ(drawn(bg).at(0, 0), row_colour(image, 0)) << "clock " << clock.value();
    }
}

TEST_F(BackgroundTest, ALayerWithoutItsRowIsReportedAndTheStripsBeforeItStay) {
    addSprite(1, 8, 4, 1);
    Background& bg = enter(0);
    background_layer_add(0, 1);
    background_layer_add(1, 1);
    background_layer_setup(0, 0, 0, 4, 0, 0, 1, 0, 0, 0, false);
    camera().ViewX = 8;
    const Surface s = drawn(bg);
    EXPECT_EQ(s.at(0, 0), row_colour(0, 0));
    EXPECT_EQ(uniform("u_parallaxActive"), std::vector<float>{0});  // no strip is being drawn
    const auto& messages = headless_messages(*platform);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("BACKGROUND PROCESS ERROR! \nAn error has occured. Make sure the amount of layers that "
                                "have been set up matches the amount of added layers\n\n",
                                0),
              0u);
    EXPECT_GT(messages[0].size(), 140u);  // the error's own text follows

    // The menu the message would lead to is not in this game: the picture goes on without strips.
    const Surface after = drawn(bg);
    EXPECT_EQ(after.at(0, 0), make_pixel(8421504));
    EXPECT_EQ(messages.size(), 1u);
}

// After the error the stage goes on without its strips, and so does the strip mode: a sprite drawn
// later through the palette shader shows its own columns where they are, not shifted by the last
// strip's offset (ViewX 3 at a factor of 1, less the margin of 8: column 3 at x 0).
TEST_F(BackgroundTest, AfterAnErrorLaterSpritesAreNotDrawnAsStrips) {
    addSprite(1, 8, 4, 1);
    Background& bg = enter(0);
    background_layer_add(0, 1);
    background_layer_add(1, 1);
    background_layer_setup(0, 0, 0, 4, 0, 1, 1, 0, 0, 0, false);
    camera().ViewX = 3;
    drawn(bg);
    ASSERT_EQ(headless_messages(*platform).size(), 1u);

    const auto column = [](int x) { return make_pixel(0x000100 * (x + 1)); };
    Sprite columns;
    columns.index = 2;
    columns.width = 8;
    columns.height = 1;
    columns.frames = {Surface(8, 1)};
    for (int x = 0; x < 8; ++x) columns.frames[0].at(x, 0) = column(x);
    data.sprites[2] = std::move(columns);
    const int target = runner->surface_create(8, 1);
    runner->surface_set_target(target);
    shader_set(PaletteShader);
    draw_sprite(2, 0, 0, 0);
    shader_reset();
    runner->surface_reset_target();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(runner->surface(target)->at(x, 0), column(x)) << "x " << x;
}

TEST_F(BackgroundTest, AFrameTimeBelowOneDividesByZeroAndIsReported) {
    addSprite(1, 8, 4, 2);
    Background& bg = enter(0);
    background_layer_add(0, 1);
    background_layer_setup(0, 0, 0, 4, 0.7, 0, 1, 0, 0, 0, false);
    drawn(bg);
    const auto& messages = headless_messages(*platform);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Divide by zero"), std::string::npos);
}

}  // namespace
}  // namespace qm
