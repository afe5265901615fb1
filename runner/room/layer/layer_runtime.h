// A room's layers across its life: read from the room data into the room
// asset, copied into the live room at room start, given their run-time data
// once the room's instances exist, and losing them again at room end.
#pragma once

#include <cstdint>

#include "runner/gamedata/chunk_view.h"

class CRoom;
class CLayer;
struct CLayerElementBase;
struct CLayerTilemapElement;

// The layer list of a room record; false (after a report) when an offset or
// count of it does not fit the file.
bool Room_LoadLayers(CRoom* room, const ChunkView& file, uint32_t listOffset);
// Replaces the live room's layers with copies of the asset's.
void Room_CopyLayers(CRoom* live, const CRoom* asset);
// Gives every element its run-time data and puts every instance on a layer.
void Room_StartLayers(CRoom* room);
void Layer_InitElementRuntime(CRoom* room, CLayer* layer, CLayerElementBase* element);
void Layer_CleanupElementRuntime(CRoom* room, CLayerElementBase* element);
// Room end: every element loses its run-time data; the layer-script instance is dropped.
void Room_CleanupLayerRuntime(CRoom* room);
// Room end: the elements lose their run-time data (runner/room/layer/layer_runtime.cpp).
void Room_SuspendLayers(CRoom* room);

// Unpacks packed cells (run packets: top bit set, one value for (b & 0x7F) + 1
// cells; literal packets: b values). Stops at the end of either buffer and
// prints the size-mismatch line when the cells described differ from
// cellCount; returns the cells described.
int64_t Tilemap_Unpack(const uint8_t* packed, uint32_t packedBytes, uint32_t* cells, int64_t cellCount);
// A new owned array of the element's cells, unpacked when they are packed.
uint32_t* Tilemap_LiveCells(const CLayerTilemapElement* element);
// Frees the element's cells unless they lie in the game data.
void Tilemap_FreeCells(CLayerTilemapElement* element);
