// Names of files inside the game data (the manifest's sprites, sounds and rooms, a map's tile
// sets, a tile set's picture): each must name a regular file inside the data folder, or the data
// is refused with a message naming the file that holds the name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "runner/game_data.h"
#include "tests/picture_file.h"
#include "tests/save_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

// A data folder beside a folder "outside" that holds a good picture, a good tile set and a FIFO
// in the data folder: what each name below would reach.
class DataNames {
public:
    DataNames() {
        data.dir = folder / "data";
        testing::write_png(folder / "outside" / "picture.png", 16, 16);
        testing::write_png(data.dir / "sprites" / "picture.png", 16, 16);
        write_file(folder / "outside" / "set.tsj", tileset("../data/sprites/picture.png"));
        fs::create_directories(data.dir / "rooms");
        if (::mkfifo((data.dir / "sprites" / "fifo.png").c_str(), 0644) != 0) throw std::runtime_error("no FIFO");
        fs::create_directories(data.dir / "sprites" / "folder.png");
    }
    static std::string tileset(const std::string& image) {
        return R"({"tilewidth": 16, "tileheight": 16, "columns": 1, "tilecount": 1, "image": ")" + image + "\"}";
    }
    // Loads the data; the refusal's message, or "" when it is read.
    std::string refusal() {
        try {
            data = GameData::load(data.dir, {});
            return "";
        } catch (const DataError& e) {
            return e.what();
        }
    }

    TempFolder folder;
    GameData data;
};

struct NameCase {
    const char* name;
    const char* file;     // the name as the data writes it
    const char* reason;   // what the message says of it
};

const NameCase kNames[] = {
    {"Absolute", "/etc/hostname", "is not a name inside the data folder"},
    {"AbsoluteToAGoodPicture", "@/outside/picture.png", "is not a name inside the data folder"},
    {"ClimbingOut", "../outside/picture.png", "lies outside the data folder"},
    {"ClimbingOutFromASubfolder", "sprites/../../outside/picture.png", "lies outside the data folder"},
    {"TheDataFolderItself", ".", "lies outside the data folder"},
    {"Fifo", "sprites/fifo.png", "is not a regular file"},
    {"Folder", "sprites/folder.png", "is not a regular file"},
    {"Missing", "sprites/none.png", "does not exist"},
    {"Empty", "", "is not a name inside the data folder"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The name as a file in `from` writes it: the table's names are written in the data folder, and
// a file in rooms/ reaches the same file through "../". "@" stands for the test's own folder,
// whose name is only known when it runs.
std::string spelled(const NameCase& c, const TempFolder& folder, const char* from = "") {
    const std::string file = c.file;
    if (file.starts_with("@")) return folder.path().string() + file.substr(1);
    if (file.empty() || file.starts_with("/")) return file;
    return from + file;
}

void expect_refusal(const std::string& message, const fs::path& namer, const std::string& name,
                    const std::string& reason) {
    EXPECT_EQ(message.rfind(namer.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("\"" + name + "\" " + reason), std::string::npos) << message;
}

class DataFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DataFileName, InTheManifestAsASpriteIsRefused) {
    DataNames d;
    const std::string name = spelled(GetParam(), d.folder);
    write_file(d.data.dir / "manifest.json",
               R"({"sprites": [{"index": 0, "name": "S", "file": ")" + name + R"("}], "rooms": []})");
    expect_refusal(d.refusal(), d.data.dir / "manifest.json", name, GetParam().reason);
}

TEST_P(DataFileName, InTheManifestAsARoomIsRefused) {
    DataNames d;
    const std::string name = spelled(GetParam(), d.folder);
    write_file(d.data.dir / "manifest.json", R"({"rooms": [{"index": 0, "name": "R", "file": ")" + name + R"("}]})");
    expect_refusal(d.refusal(), d.data.dir / "manifest.json", name, GetParam().reason);
}

TEST_P(DataFileName, InAMapAsATileSetIsRefused) {
    DataNames d;
    const std::string name = spelled(GetParam(), d.folder, "../");
    const fs::path room = d.data.dir / "rooms" / "room.tmj";
    write_file(room, R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [],
                         "tilesets": [{"firstgid": 1, "source": ")" + name + R"("}]})");
    try {
        load_room(room, d.data, {});
        ADD_FAILURE() << "the map was read";
    } catch (const DataError& e) {
        expect_refusal(e.what(), fs::absolute(room), name, GetParam().reason);
    }
}

TEST_P(DataFileName, InATileSetAsItsPictureIsRefused) {
    DataNames d;
    const std::string name = spelled(GetParam(), d.folder, "../");
    write_file(d.data.dir / "rooms" / "set.tsj", DataNames::tileset(name));
    const fs::path room = d.data.dir / "rooms" / "room.tmj";
    write_file(room, R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [],
                         "tilesets": [{"firstgid": 1, "source": "set.tsj"}]})");
    try {
        load_room(room, d.data, {});
        ADD_FAILURE() << "the map was read";
    } catch (const DataError& e) {
        expect_refusal(e.what(), d.data.dir / "rooms" / "set.tsj", name, GetParam().reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DataFileName, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A sound's file may be missing (it then stays silent), but never outside the folder or a FIFO.
TEST(DataFileNames, ASoundMayBeMissingButNotOutsideTheFolderNorAFifo) {
    const struct {
        const char* file;
        const char* reason;  // null: read
    } cases[] = {
        {"sounds/none.wav", nullptr},
        {"../outside/picture.png", "lies outside the data folder"},
        {"sprites/fifo.png", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DataNames d;
        write_file(d.data.dir / "manifest.json",
                   R"({"sounds": [{"index": 0, "name": "S", "file": ")" + std::string(c.file) + R"("}],
                       "rooms": [{"index": 0, "name": "R", "file": "rooms/room.tmj"}]})");
        write_file(d.data.dir / "rooms" / "room.tmj",
                   R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": []})");
        const std::string message = d.refusal();
        if (c.reason) expect_refusal(message, d.data.dir / "manifest.json", c.file, c.reason);
        else EXPECT_EQ(message, "");
    }
}

TEST(DataFileNames, AManifestThatIsAFifoIsRefusedWithoutWaiting) {
    DataNames d;
    ASSERT_EQ(::mkfifo((d.data.dir / "manifest.json").c_str(), 0644), 0);
    EXPECT_EQ(d.refusal(), (d.data.dir / "manifest.json").string() + ": is not a regular file");
}

// Names that climb through a folder and back, as Tiled writes them, are fine while they stay in.
TEST(DataFileNames, ANameThatClimbsBackIntoTheFolderIsRead) {
    DataNames d;
    write_file(d.data.dir / "rooms" / "set.tsj", DataNames::tileset("../sprites/picture.png"));
    write_file(d.data.dir / "rooms" / "room.tmj",
               R"({"width": 1, "height": 1, "tilewidth": 16, "tileheight": 16, "layers": [],
                   "tilesets": [{"firstgid": 1, "source": "../rooms/set.tsj"}]})");
    write_file(d.data.dir / "manifest.json", R"({"rooms": [{"index": 0, "name": "R", "file": "rooms/room.tmj"}]})");
    EXPECT_EQ(d.refusal(), "");
    EXPECT_EQ(d.data.tilesets.size(), 1u);
}

}  // namespace
}  // namespace qm
