// The game-wide globals. GameSetup gives the first 45 their defaults at every game start; the
// shader handles are looked up by the game start; the tile tables are rebuilt at every room start.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/real.h"

namespace qm {

enum CharacterId { Dashel = 0, Basic = 1 };
enum ControlKey { KeyUp = 0, KeyDown, KeyLeft, KeyRight, KeyA, KeyB, KeyC, KeyMode, KeyStart };
enum SaveStateKind { SaveInProgress = 0 };

// One save slot in memory: character, zone, emeralds, lives, continues, save state, score.
using SaveSlotRecord = std::array<Real, 7>;

struct TileDataSet {
    std::string DataSuffix;
    Real ShapeCount = 0;
};
struct TileLayerSet {
    std::array<int, 2> tilemap{-1, -1};  // indexed by CollisionLayer
    std::array<std::string, 2> name;
};
using TileColumns = std::array<std::uint8_t, 16>;

struct Globals {
    // 1 .. 7
    std::string WindowTitle;
    int StartRoom = 0;
    bool DevMode = false;
    Real Width = 0, Height = 0;
    Real ScreenBuffer = 0;
    std::array<int, 9> KeyboardControl{};

    // 8 .. 21: GameplayOptions
    bool GroundSpeedcap = false;
    bool AirSpeedcap = false;
    bool RolljumpControl = false;
    bool PennikFloorCollision = false;
    bool TamzelSlopePhysics = false;
    bool TamzelDeathRestart = false;
    bool WexorCrouch = false;
    bool WexorWallCollision = false;
    bool BrindoCamera = false;
    bool FadeCheck = false;
    bool SmoothRotation = false;
    bool FixRollJump = false;
    bool NoRollSpeedLimit = false;
    bool BetterPlayerTileGrip = false;

    // 22 .. 40
    Real Character = Dashel;
    Real ActiveSave = 0;
    // The number 0 until the game start (empty), then one entry per slot: a record, or 0 (empty).
    std::vector<std::optional<SaveSlotRecord>> SaveData;
    Real SaveState = SaveInProgress;
    Real StartFullscreen = 0;
    Real WindowSize = 0;
    Real MusicVolume = 0;
    Real SoundVolume = 0;
    Real Score = 0;
    Real Lives = 0;
    Real Continues = 0;
    Real Emeralds = 0;
    Real ZoneID = 0;
    Real StageRoom = 0;
    Real GameStartTime = 0;
    std::vector<Real> StarPostData;
    std::vector<Real> BonusStageData;
    std::vector<Real> SpecialRingData;
    std::vector<Real> SpecialRingList;

    // 41 .. 45: sprite fonts (handles)
    int FontDefault = -1, FontMenu = -1, FontCard = -1, FontDigits1 = -1, FontDigits2 = -1;

    // Shader uniform and sampler handles.
    int PalFadeValue = -1, PalFadeMode = -1, PalFadeColour = -1;
    int PalBoundary = -1, PalTexelSize1 = -1, PalUVs1 = -1, PalIndex1 = -1, PalTex1 = -1;
    int PalTexelSize2 = -1, PalUVs2 = -1, PalIndex2 = -1, PalTex2 = -1;
    int PrlActive = -1, PrlPos = -1, PrlWidth = -1, PrlHeight = -1, PrlScaleY = -1;
    int PrlOffset = -1, PrlIncHeight = -1, PrlIncStep = -1, PrlMapSize = -1;

    // Tile collision tables (empty: the room has no tile collision).
    std::optional<TileDataSet> TileData;
    std::optional<TileLayerSet> TileLayers;
    std::vector<Real> TileAngle;          // by ShapeId
    std::vector<TileColumns> TileHeights; // by ShapeId, left column first
    std::vector<TileColumns> TileWidths;  // by ShapeId, top row first
};

// The globals live for the whole run.
inline Globals global;

}  // namespace qm
