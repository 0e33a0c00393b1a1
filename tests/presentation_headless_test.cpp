// The presentation of the built game, headless: the fade-in's timeline in the trace, one picture
// for each --screenshot pair, and the stage's palette sprite.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "framework/object_table.h"
#include "runner/game_data.h"
#include "tests/game_run.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRoomColumn = 1, kFadeColumn = 15;

std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> out;
    std::istringstream in(row);
    for (std::string f; std::getline(in, f, ',');) out.push_back(f);
    return out;
}

class PresentationRun : public ::testing::Test {
protected:
    testing::TempFolder folder{"quillmoor-presentation"};
    const fs::path dir = folder.path();
};

// The Interface starts a speed-1 fade-in as the stage room is built; the Palette's draw moves it
// 36 a frame before the trace's row, so the stage's first frame shows 36 and its 21st 756.
TEST_F(PresentationRun, TheFadeInRisesThirtySixAFrameFromTheFirstStageFrame) {
    const testing::ProgramExit e =
        testing::run_game(dir, {"--frames", "60", "--data", QM_DATA_DIR, "--trace", (dir / "trace.csv").string()});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    const auto rows = testing::lines_of(testing::read_file(dir / "trace.csv"));
    std::vector<double> fade;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto f = fields(rows[i]);
        if (f.at(kRoomColumn) == "2") fade.push_back(std::stod(f.at(kFadeColumn)));
    }
    ASSERT_GE(fade.size(), 30u);
    for (std::size_t k = 0; k < fade.size(); ++k)
        EXPECT_EQ(fade[k], std::min(756.0, 36.0 * static_cast<double>(k + 1))) << "stage frame " << k + 1;
}

TEST_F(PresentationRun, EachScreenshotPairWritesItsFrame) {
    const fs::path early = dir / "early.png", late = dir / "late.png";
    const testing::ProgramExit e = testing::run_game(
        dir, {"--frames", "40", "--data", QM_DATA_DIR, "--screenshot", early.string(), "--at", "17", "--screenshot",
              late.string(), "--at", "40"});
    ASSERT_TRUE(e.exited && e.status == 0) << e.err;
    int w = 0, h = 0, n = 0;
    unsigned char* a = stbi_load(early.string().c_str(), &w, &h, &n, 4);
    unsigned char* b = stbi_load(late.string().c_str(), &w, &h, &n, 4);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 224);
    // Frame 17 is the stage's first, almost fully faded; frame 40 is clear: brighter overall.
    long sumA = 0, sumB = 0;
    for (int i = 0; i < w * h * 4; ++i) {
        if (i % 4 == 3) continue;
        sumA += a[i];
        sumB += b[i];
    }
    EXPECT_LT(sumA * 4, sumB);
    stbi_image_free(a);
    stbi_image_free(b);
    const testing::ProgramExit bad = testing::run_game(
        dir, {"--frames", "5", "--data", QM_DATA_DIR, "--screenshot", early.string(), "--screenshot", late.string(),
              "--at", "3"});
    EXPECT_EQ(bad.status, 2) << bad.err;
}

// The stage palette: 64 slots of a key and five rows.
TEST(StagePalette, SixtyFourSlotsWithAKeyAndFiveRows) {
    const GameData data = GameData::load(QM_DATA_DIR, make_object_table().names());
    const Sprite* pal = data.sprite(8);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(pal->width, 6);
    EXPECT_EQ(pal->height, 64);
    // The water's four slots rotate one colour ring through rows 1 to 4.
    for (int row = 1; row <= 4; ++row)
        for (int slot = 51; slot <= 54; ++slot)
            EXPECT_EQ(pal->frames[0].at(row, slot), pal->frames[0].at(1, 51 + (slot - 51 + row - 1) % 4))
                << "slot " << slot << " row " << row;
}

}  // namespace
}  // namespace qm
