// The demo game: a small game with hand-written compiled code that the test
// driver runs and end-to-end tests check. It grows as the runner does.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/script/link_record.h"
#include "tools/gamedata/game_description.h"

namespace demo {

// One object table for both games: the rooms game uses the first four,
// the scene the rest.
enum Object : int32_t {
    OBJ_TICKER,
    OBJ_POINTER,
    OBJ_TRAVELLER,
    OBJ_KEEPER,
    OBJ_SCENE,
    OBJ_MOVER,
    OBJ_TARGET,
    OBJ_TYPIST,
    OBJECT_COUNT
};
enum Room : int32_t { RM_DEMO, RM_KEEP };
enum Sprite : int32_t { SPR_MOVER, SPR_TARGET };

// The scene: window, application surface, view and port all of its size.
constexpr int32_t kSceneWidth = 1280;
constexpr int32_t kSceneHeight = 720;
constexpr uint32_t kSceneRoomColour = 0x403020;  // #203040
constexpr int32_t kSceneMoverX = 200, kSceneMoverY = 200;
constexpr int32_t kSceneTargetX = 600, kSceneTargetY = 300;
constexpr const char* kSceneFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The persistent traveller changes room at these of its frames and ends the
// game at the last: into the persistent room, back, into it again.
constexpr int32_t kDemoRoomChangeFrames[] = {20, 50, 80};
constexpr int32_t kDemoEndFrame = 120;

// What the demo draws, 0xBBGGRR.
constexpr uint32_t kDemoRoomColour = 0x503010;
constexpr uint32_t kDemoTickerColour = 0x2020E0;
constexpr uint32_t kDemoTravellerColour = 0xE04020;
constexpr uint32_t kDemoGuiColour = 0x20C040;
// The code entry of the creation code that turns view 0's camera by 30 degrees.
constexpr int32_t kDemoTurnedRoomCode = 17;

void LinkGameCode(OVCLinkRecord* record);
// The scene, which the drive writes as demo.win.
gamedata::GameDescription Description();
// The rooms game: a persistent traveller changes room and ends the game.
gamedata::GameDescription RoomsDescription();
// The demo with its first room seen through view 0: a 320 x 180 part of the
// room in a 640 x 360 port; turned, the view's camera is turned 30 degrees
// by the room's creation code.
gamedata::GameDescription ViewedDescription(bool turned);
// The bytes of the two games' data files.
std::vector<uint8_t> GameData();
std::vector<uint8_t> RoomsGameData();

// What its code counts: steps of tickers, and the traveller's frames.
extern OVCVarRow row_ticks;
extern OVCVarRow row_frames;

}  // namespace demo
