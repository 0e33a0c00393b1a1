// The game data folder: a JSON manifest naming every room, sprite, sound, tile set and shader by
// its index, and the files they come from. Rooms are Tiled JSON maps (.tmj).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/room.h"
#include "runner/sprite.h"

namespace qm {

// A data file that cannot be used. The message names the file and what is wrong with it.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SoundAsset {
    int index = -1;
    std::string name;
    std::filesystem::path file;  // absolute
};

struct TilesetAsset {
    std::string name;
    std::filesystem::path source;  // the .tsj file
    int tileWidth = 16, tileHeight = 16;
    int columns = 0, count = 0;
    Surface picture;
    mutable std::vector<PictureCache> tilePalette;  // by tile; sized at the first draw
};

struct ShaderAsset {
    int index = -1;
    std::string name;
};

class GameData {
public:
    // Reads the manifest and everything it names. Throws DataError.
    // objectNames maps an object's name (as the rooms write it) to its index.
    static GameData load(const std::filesystem::path& dataDir,
                         const std::map<std::string, int, std::less<>>& objectNames);

    std::filesystem::path dir;
    std::vector<std::optional<Sprite>> sprites;  // by index
    std::vector<std::optional<SoundAsset>> sounds;
    std::vector<std::optional<RoomData>> rooms;
    std::vector<TilesetAsset> tilesets;
    std::vector<std::optional<ShaderAsset>> shaders;

    const Sprite* sprite(int index) const;
    const RoomData* room(int index) const;
    const SoundAsset* sound(int index) const;
    int roomCount() const { return static_cast<int>(rooms.size()); }
};

// Loads one Tiled map; tile sets it references are added to data.tilesets. Throws DataError.
RoomData load_room(const std::filesystem::path& file, GameData& data,
                   const std::map<std::string, int, std::less<>>& objectNames);

// The most pixels a picture may have (64 MiB of them): the game's largest, a tile set, has under
// half a million. A header claiming more is refused before its pixels are made room for.
inline constexpr int kMostPicturePixels = 1 << 24;

// Reads a PNG into a surface. Throws DataError naming the file.
Surface load_png(const std::filesystem::path& file);

}  // namespace qm
