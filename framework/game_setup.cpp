/*
 * Assigns the game-wide defaults one by one, because the globals outlive a game restart and would
 * otherwise keep their old values. Shader handles and tile tables are left alone; the Framework
 * fills those in itself.
 */
#include "framework/game_setup.h"

#include "framework/globals.h"
#include "framework/objects.h"
#include "runner/font.h"

namespace qm {

namespace sprites {
constexpr int CardFontSprite = 15;
constexpr int DigitFontSprite1 = 16;
constexpr int DigitFontSprite2 = 17;
constexpr int DefaultFontSprite = 19;
constexpr int MenuFontSprite = 21;
}  // namespace sprites

void GameSetup() {
    Globals& g = global;
    g.WindowTitle = "Quillmoor";
    g.StartRoom = rooms::StartRoom;
    g.DevMode = false;
    g.Width = 320;
    g.Height = 224;
    g.ScreenBuffer = 8;
    // Indexed by ControlKey, so the order counts: KeyUp reads 38, KeyA reads 90 and KeyStart reads
    // 13.
    g.KeyboardControl = {38, 40, 37, 39, 90, 88, 67, 32, 13};

    g.GroundSpeedcap = false;
    g.AirSpeedcap = false;
    g.RolljumpControl = false;
    g.PennikFloorCollision = true;
    g.TamzelSlopePhysics = false;
    g.TamzelDeathRestart = true;
    g.WexorCrouch = false;
    g.WexorWallCollision = true;
    g.BrindoCamera = false;
    g.FadeCheck = true;
    g.SmoothRotation = true;
    g.FixRollJump = false;
    g.NoRollSpeedLimit = false;
    g.BetterPlayerTileGrip = true;

    g.Character = Dashel;
    g.ActiveSave = 0;
    // Left empty here; the Framework's game start then gives it one entry per slot.
    g.SaveData.clear();  // the number 0
    g.SaveState = SaveInProgress;
    g.StartFullscreen = 0;
    // Leads to a window scale of 1 unless the loaded settings change it.
    g.WindowSize = 0;
    g.MusicVolume = 0;
    g.SoundVolume = 0;
    g.Score = 0;
    g.Lives = 0;
    g.Continues = 0;
    g.Emeralds = 0;
    g.ZoneID = 0;
    g.StageRoom = 0;
    g.GameStartTime = 0;
    g.StarPostData = {};
    g.BonusStageData = {};
    g.SpecialRingData = {};
    g.SpecialRingList = {};

    // Each character stands for the sprite frame at its position, so the strings must follow the
    // frame order. Here the digits run from 1 to 0, in the menu font from 0 to 9.
    g.FontDefault = font_add_sprite_ext(sprites::DefaultFontSprite, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890*.:!-+", false, 0);
    g.FontMenu = font_add_sprite_ext(sprites::MenuFontSprite, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-></", false, 1);
    g.FontCard = font_add_sprite_ext(sprites::CardFontSprite, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_", true, 1);
    g.FontDigits1 = font_add_sprite_ext(sprites::DigitFontSprite1, "0123456789:';", false, 1);
    g.FontDigits2 = font_add_sprite_ext(sprites::DigitFontSprite2, "0123456789", false, 1);
}

}  // namespace qm
