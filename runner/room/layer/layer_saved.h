// A layer in a saved room: the record a saved game holds of each layer, with
// its background, tilemap, sprite and tile elements (instance, tile-list,
// particle and sequence elements are not saved). The saved-room reader and
// writer call these once per layer, in the room's layer order.
#pragma once

class CLayer;
class CRoom;
class ValueStream;

void Layer_WriteToBuffer(const CLayer* layer, ValueStream* buffer);
// Rebuilds a saved layer. With a room the layer is inserted by depth, its
// elements take new element ids and, in the current room, their run-time
// data; the layer is returned. Without a room the record is read past and
// nothing is kept (null). A record that does not fit the buffer is reported
// on the debug console and nothing is kept (null).
CLayer* Layer_ReadFromBuffer(CRoom* room, ValueStream* buffer);
