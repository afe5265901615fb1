// The parts of a room read from the game data: its legacy backgrounds and
// views, and the instance and tile records its live copies are built from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CCode;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t backgroundIndex = -1;
    float x = 0.0f;
    float y = 0.0f;
    bool tileHorizontally = true;
    bool tileVertically = true;
    float horizontalSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    float xScale = 1.0f;
    float yScale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct RoomView {
    bool visible = false;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float viewWidth = 640.0f;
    float viewHeight = 480.0f;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    float angle = 0.0f;
    int32_t borderX = 32;
    int32_t borderY = 32;
    int32_t speedX = -1;  // -1: unlimited
    int32_t speedY = -1;
    int32_t followObject = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

constexpr int kRoomBackgroundCount = 8;
constexpr int kRoomViewCount = 8;

// An instance the room's author placed; the codes are entries of the code
// table (null for none).
struct RoomInstanceRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = -1;  // negative: the record makes no instance
    int32_t id = 0;
    CCode* creationCode = nullptr;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;  // blend in bits 0-23, alpha 0..255 in 24-31
    float angle = 0.0f;
    CCode* preCreationCode = nullptr;
};

struct RoomTileRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t backgroundIndex = 0;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t id = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

// A legacy tile of a live room, made from a tile record when the room is entered.
struct RoomTile {
    float x = 0.0f;
    float y = 0.0f;
    int32_t backgroundIndex = 0;
    int32_t sourceLeft = 0;
    int32_t sourceTop = 0;
    int32_t width = 0;
    int32_t height = 0;
    float depth = 0.0f;
    int32_t id = 0;
    float xScale = 1.0f;
    float yScale = 1.0f;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
    bool visible = true;
};

// The record lists of a room asset. Live copies and the rooms that
// room_assign puts in a slot share them: a slot's earlier room can then be
// freed without leaving a live room with dangling records.
struct RoomRecords {
    std::vector<RoomInstanceRecord> instances;
    std::vector<RoomTileRecord> tiles;
    bool hasInstanceList = false;  // an empty instance list reads as none
};
using RoomRecordsRef = std::shared_ptr<RoomRecords>;
