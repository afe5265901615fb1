// Room drawing: the current room once per frame, view by view through each
// view's camera, with the draw event's passes over the room's layers, then
// the GUI passes on top. Its state lives with the room (runner/room/room_draw.h).
#pragma once

#include <cstdint>

// The frame's drawing; the cursor sprite goes at the mouse's window position.
void DrawRoom(int32_t mouseX, int32_t mouseY);
// The room clear and the draw begin, draw and draw end passes of one view.
void DrawTheRoom(const float rect[4]);
// One pass of a draw event over the room's layers.
void Room_PerformDrawEvent(const float rect[4], int32_t type, int32_t subtype);
// The pre-draw pass; with clear, the window colour is cleared just before
// the first instance that runs the event. True when that clear happened.
bool Room_PerformPreDrawEvent(const float rect[4], int32_t type, int32_t subtype, bool clear);
// The layer walk of one view: every visible layer's elements by kind.
void Room_DrawLayers(const float rect[4]);
// The cursor sprite at the mouse (window coordinates), when cursor_sprite names one.
void Room_DrawCursorSprite(int32_t windowWidth, int32_t windowHeight, int32_t mouseX, int32_t mouseY);
