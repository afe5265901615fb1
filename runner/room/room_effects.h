// The effects of rooms' layers: made once at game start from each layer's
// effect description (or, for a layer without one, from a name beginning
// with "effect_" or "filter_"), told of room start and end, and dropped at
// game end.
#pragma once

class CLayer;
class CRoom;

// Every layer of every room gets its effect, once until FX_ShutdownRooms.
void FX_InitForRooms();
// One layer's effect: made from the layer's description, with its described
// parameters and single-layer flag; or, for a layer without a description
// and without an effect value, from "_" + its name. A made effect becomes
// the layer's effect value and the layer joins the room's effect layers.
void FX_SetupLayerEffect(CRoom* room, CLayer* layer);
// Every effect layer loses its effect value and every room its list of them.
void FX_ShutdownRooms();
// Calls the method, without arguments, on the host of each effect layer of
// the room (null: the room in play); with visibleOnly, invisible layers are
// skipped. The layers' effects-enabled flags are not consulted.
void FX_BroadcastMethod(const char* method, CRoom* room, bool visibleOnly);
// Once a step: each effect layer of the room (null: the room in play) takes
// its switched-on flag as layer_enable_fx left it; a visible, switched-on
// layer's effect gets its "step" (once a frame however many layers share
// it); then the temporary surfaces age.
void FX_StepAll(CRoom* room);
// Whether FX_InitForRooms ran since the last FX_ShutdownRooms.
bool FX_RoomsInitialised();
void FX_RoomsReset();
