// Layer_RegisterBuiltins: the layer, element, tileset, tilemap and tile
// built-ins in their table order. The sequence element rows have no routine
// until sequences land; the tilemap, tileset and tile rows come from
// Tilemap_RegisterBuiltins.
#include "runner/room/layer_builtins.h"

#include "runner/room/layer_builtins_internal.h"
#include "runner/room/tilemap_draw.h"

namespace {

// The tables in this file are constants with static storage, so the spans that Layer_BuiltinRows
// returns over them stay valid for the whole run. The order of the rows is the order of
// registration, so a row put in the middle moves all those after it.
constexpr FunctionListRow kLayerRows[] = {
    {"layer_get_id", F_LayerGetId, 1},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_get_depth", F_LayerGetDepth, 1},
    {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_x", F_LayerX, 2},
    {"layer_y", F_LayerY, 2},
    {"layer_get_x", F_LayerGetX, 1},
    {"layer_get_y", F_LayerGetY, 1},
    {"layer_hspeed", F_LayerHSpeed, 2},
    {"layer_vspeed", F_LayerVSpeed, 2},
    {"layer_get_hspeed", F_LayerGetHSpeed, 1},
    {"layer_get_vspeed", F_LayerGetVSpeed, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2},
    {"layer_script_end", F_LayerScriptEnd, 2},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
};

// Kept apart from the layer rows because the background and sprite element rows are registered
// between the two.
constexpr FunctionListRow kLayerInstanceActivationRows[] = {
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
};

// A table of one row, since its place after the legacy tile rows lets it join neither the layer
// rows nor the activation rows.
constexpr FunctionListRow kLayerInstanceRows[] = {
    {"layer_instance_get_instance", F_LayerInstanceGetInstance, 1},
};

// Sequence elements: open until sequences are built.
constexpr FunctionListRow kSequenceRows[] = {
    {"layer_sequence_create", nullptr, 4},         {"layer_sequence_destroy", nullptr, 1},
    {"layer_sequence_exists", nullptr, 2},         {"layer_sequence_x", nullptr, 2},
    {"layer_sequence_y", nullptr, 2},              {"layer_sequence_xscale", nullptr, 2},
    {"layer_sequence_yscale", nullptr, 2},         {"layer_sequence_angle", nullptr, 2},
    {"layer_sequence_get_x", nullptr, 1},          {"layer_sequence_get_y", nullptr, 1},
    {"layer_sequence_get_xscale", nullptr, 1},     {"layer_sequence_get_yscale", nullptr, 1},
    {"layer_sequence_get_angle", nullptr, 1},      {"layer_sequence_get_instance", nullptr, 1},
    {"layer_sequence_get_sequence", nullptr, 1},   {"layer_sequence_get_length", nullptr, 1},
    {"layer_sequence_get_headpos", nullptr, 1},    {"layer_sequence_headpos", nullptr, 2},
    {"layer_sequence_get_headdir", nullptr, 1},    {"layer_sequence_headdir", nullptr, 2},
    {"layer_sequence_get_speedscale", nullptr, 1}, {"layer_sequence_speedscale", nullptr, 2},
    {"layer_sequence_is_paused", nullptr, 1},      {"layer_sequence_is_finished", nullptr, 1},
    {"layer_sequence_pause", nullptr, 1},          {"layer_sequence_play", nullptr, 1},
    {"sequence_instance_exists", nullptr, 1},
};

}  // namespace

// Works in eight steps. Seven of them hand over a table that Layer_BuiltinRows can also return;
// the tilemap step registers its own rows. Moving a step here calls for the same change in the
// family numbers.
void Layer_RegisterBuiltins()
{
    FunctionList_Register(kLayerRows);
    // The background, sprite and tile tables are reached through functions, as their rows are not
    // defined in this file.
    FunctionList_Register(BackgroundElement_Rows());
    FunctionList_Register(SpriteElement_Rows());
    FunctionList_Register(kLayerInstanceActivationRows);
    // This step has no family number, so the numbers fall behind the steps from here on: the tile
    // rows are the sixth step but family 4.
    Tilemap_RegisterBuiltins();
    FunctionList_Register(TileElement_Rows());
    FunctionList_Register(kLayerInstanceRows);
    // These rows are entered with a null routine, so whatever reads the list must expect a name
    // that has nothing to call.
    FunctionList_Register(kSequenceRows);
}

// Gives access to the same tables without registering them. Going through families 0 to 6 yields
// the registration order except for the tilemap rows, which a caller has to place between 3 and 4
// itself.
std::span<const FunctionListRow> Layer_BuiltinRows(int32_t family)
{
    switch (family) {
    case 0:
        return kLayerRows;
    case 1:
        return BackgroundElement_Rows();
    case 2:
        return SpriteElement_Rows();
    case 3:
        return kLayerInstanceActivationRows;
    case 4:
        return TileElement_Rows();
    case 5:
        return kLayerInstanceRows;
    // Takes family 6 and every number outside 0 to 5, negative ones included. A loop over the
    // families must therefore stop by count, since no empty span marks the end.
    default:
        return kSequenceRows;
    }
}
