// The recording form of drawing, for tests: while it is on, every primitive
// that the drawing routines make is also kept as one record, with the call's
// own geometry (before any pixel offsets), its colours, the draw alpha, the
// blend factors in force and the texture it samples. Changes of the blend
// mode are kept as records of their own. Drawing goes on as usual, so a test
// may check the records and the pixels of the same frame. Off, the routines
// pay one test of a flag. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum DrawRecordKind : int32_t {
    DRAW_RECORD_POINT,
    DRAW_RECORD_LINE,        // p: x1 y1 x2 y2, width in p[4] (1 for a plain line)
    DRAW_RECORD_RECTANGLE,   // p: x1 y1 x2 y2; colours top-left, top-right, bottom-right, bottom-left
    DRAW_RECORD_ROUNDRECT,   // p: x1 y1 x2 y2 xradius yradius; colours centre, rim
    DRAW_RECORD_TRIANGLE,    // p: x1 y1 x2 y2 x3 y3; one colour a corner
    DRAW_RECORD_CIRCLE,      // p: x y radius; colours centre, rim
    DRAW_RECORD_ELLIPSE,     // p: x1 y1 x2 y2; colours centre, rim
    DRAW_RECORD_TEXT,        // p: x y xscale yscale angle; text, font and alignment
    DRAW_RECORD_SPRITE,      // p: x y xscale yscale angle; sprite and frame
    DRAW_RECORD_BLEND_MODE,  // a change of the blend mode: `mode` holds the value asked for
};

// Blend modes as gpu_set_blendmode names them, read back from the factors.
enum DrawRecordBlend : int32_t {
    DRAW_BLEND_NORMAL = 0,
    DRAW_BLEND_ADD = 1,
    DRAW_BLEND_MAX = 2,
    DRAW_BLEND_SUBTRACT = 3,
    DRAW_BLEND_OTHER = -1,
};

struct DrawRecord {
    DrawRecordKind kind = DRAW_RECORD_POINT;
    float p[8] = {};
    uint32_t colour[4] = {};  // 0xBBGGRR, without alpha
    float alpha = 1.0f;
    bool outline = false;
    int32_t blend = DRAW_BLEND_NORMAL;  // the mode in force when drawn
    int32_t texture = -1;               // the page sampled; -1 for untextured shapes
    int32_t mode = 0;                   // blend-mode records: the mode asked for
    // Text records.
    std::string text;
    int32_t font = -1;
    int32_t halign = 0;
    int32_t valign = 0;
    // Sprite records.
    int32_t sprite = -1;
    int32_t frame = 0;
};

// Read by the drawing routines before they build a record.
extern bool g_DrawRecordOn;

// Empties the list and starts recording; Stop ends it and keeps the list.
void DrawRecord_Start();
void DrawRecord_Stop();
const std::vector<DrawRecord>& DrawRecord_List();
// Adds the record with the blend mode in force; nothing while off.
void DrawRecord_Add(DrawRecord record);
// The blend mode the render states hold now.
int32_t DrawRecord_CurrentBlend();
// Called by the blend-mode routine: a record of the change, while on.
void DrawRecord_NoteBlendMode(int32_t mode);
// Off and empty (the runner's reset).
void DrawRecord_Reset();
