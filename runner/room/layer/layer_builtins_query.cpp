// The layer built-ins that read or set one setting of a layer, and the
// forced draw depth and target room. A layer that is not found is silent
// unless a message is named here.
#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_builtins_internal.h"
#include "runner/room/layer/layer_element_builtins.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

// The count must match exactly; surplus arguments are refused like missing ones. Without a text,
// the message takes its name from the built-in now running, so shared helpers need not be told who
// called them.
bool LayerArgs_Count(int32_t argc, int32_t wanted, const char* text)
{
    if (argc == wanted) return true;
    if (text != nullptr)
        Error_Show("%s", text);
    else
        Error_Show("%s() - wrong number of arguments", Builtin_CurrentName(g_pCurrentBuiltin));
    return false;
}

CLayer* LayerArgs_Layer(CRoom* room, const RValue* args, int32_t index)
{
    // Accepting a null room lets callers pass Layer_GetTargetRoom() straight in; no room then
    // looks the same as no such layer.
    if (room == nullptr) return nullptr;
    return LayerBuiltin_FindLayer(room, &args[index]);
}

namespace {

// The layer of a one-argument getter, its result set to the first default.
CLayer* LayerQuery_Getter(RValue& result, double firstDefault, int32_t argc, const RValue* args)
{
    // The default is stored before any check, so a caller that gets null can return at once with a
    // valid result.
    RValue_AssignReal(&result, firstDefault);
    if (!LayerArgs_Count(argc, 1)) return nullptr;
    return LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
}

// The layer of a two-argument setter, its result set to -1.
CLayer* LayerQuery_Setter(RValue& result, int32_t argc, const RValue* args)
{
    // The setters built on this never write result again, so a script gets -1 whether or not the
    // setting was changed.
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return nullptr;
    return LayerArgs_Layer(Layer_GetTargetRoom(), args, 0);
}

// The member pointer picks the field, so one body serves both offsets and both speeds. The second
// argument is read only once the layer is found.
void LayerQuery_SetFloat(RValue& result, int32_t argc, const RValue* args, float CLayer::*field)
{
    if (CLayer* layer = LayerQuery_Setter(result, argc, args)) layer->*field = Arg_GetFloat(args, 1);
}

// An unknown layer reads as 0, which a script can't tell from a field that really is 0;
// F_LayerExists answers that question.
void LayerQuery_GetFloat(RValue& result, int32_t argc, const RValue* args, float CLayer::*field)
{
    if (const CLayer* layer = LayerQuery_Getter(result, 0.0, argc, args)) RValue_AssignReal(&result, layer->*field);
}

// The script fields are whole RValues, so the value is assigned with its kind and not turned into
// a number. An unknown layer gives -1.
void LayerQuery_GetScript(RValue& result, int32_t argc, const RValue* args, RValue CLayer::*field)
{
    if (const CLayer* layer = LayerQuery_Getter(result, -1.0, argc, args)) RValue_Assign(&result, &(layer->*field));
}

}  // namespace

void F_LayerGetX(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetFloat(result, argc, args, &CLayer::xoffset);
}

void F_LayerGetY(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetFloat(result, argc, args, &CLayer::yoffset);
}

void F_LayerGetHSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetFloat(result, argc, args, &CLayer::hspeed);
}

void F_LayerGetVSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetFloat(result, argc, args, &CLayer::vspeed);
}

void F_LayerGetVisible(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Written out instead of using LayerQuery_Getter, because a layer that is not found gets a
    // message here. The result is 0 both for a hidden layer and for a missing one.
    RValue_AssignReal(&result, 0.0);
    if (!LayerArgs_Count(argc, 1)) return;
    if (const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0))
        RValue_AssignReal(&result, layer->visible ? 1.0 : 0.0);
    else
        g_DebugConsole->Output("layer_get_visible() - could not find specified layer in current room\n");
}

void F_LayerGetDepth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A layer may itself have depth -1, so the result alone does not show a failure; the console
    // message does.
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    if (const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0))
        RValue_AssignReal(&result, layer->depth);
    else
        g_DebugConsole->Output("layer_get_depth() - layer not found in current room\n");
}

void F_LayerGetShader(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The shader is answered as its stored id; -1 stands for a layer that was not found.
    if (const CLayer* layer = LayerQuery_Getter(result, -1.0, argc, args)) RValue_AssignReal(&result, layer->shaderID);
}

void F_LayerGetScriptBegin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetScript(result, argc, args, &CLayer::beginScript);
}

void F_LayerGetScriptEnd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_GetScript(result, argc, args, &CLayer::endScript);
}

void F_LayerX(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_SetFloat(result, argc, args, &CLayer::xoffset);
}

void F_LayerY(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_SetFloat(result, argc, args, &CLayer::yoffset);
}

void F_LayerHSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_SetFloat(result, argc, args, &CLayer::hspeed);
}

void F_LayerVSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    LayerQuery_SetFloat(result, argc, args, &CLayer::vspeed);
}

void F_LayerSetVisible(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The result stays -1 after a successful change too, as with the setters that go through
    // LayerQuery_Setter.
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 2)) return;
    if (CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0))
        layer->visible = Arg_GetBool(args, 1);
    else
        g_DebugConsole->Output("layer_set_visible() - could not find specified layer in current room\n");
}

void F_LayerShader(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (CLayer* layer = LayerQuery_Setter(result, argc, args)) layer->shaderID = Arg_GetInt32(args, 1);
}

void F_LayerScriptBegin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CLayer* layer = LayerQuery_Setter(result, argc, args);
    if (layer == nullptr) return;
    // The argument is handed over as an RValue, without conversion, and is stored before
    // Layer_EnsureScriptInstance runs. Neither call is reached without a layer.
    Layer_SetBeginScript(layer, &args[1]);
    Layer_EnsureScriptInstance(layer);
}

void F_LayerScriptEnd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    CLayer* layer = LayerQuery_Setter(result, argc, args);
    if (layer == nullptr) return;
    // The same two steps in the same order as for the begin script, so setting either script alone
    // is enough to have the script instance ensured.
    Layer_SetEndScript(layer, &args[1]);
    Layer_EnsureScriptInstance(layer);
}

void F_LayerExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The lookup itself is the answer: 0 is the default and becomes 1 when a layer comes back.
    // Like the other getters it takes a name or an id.
    if (LayerQuery_Getter(result, 0.0, argc, args) != nullptr) RValue_AssignReal(&result, 1.0);
}

void F_LayerGetId(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1)) return;
    CRoom* room = Layer_GetTargetRoom();
    // Tested here because this lookup bypasses LayerArgs_Layer, which otherwise deals with a null
    // room.
    if (room == nullptr) return;
    // Always a name, even when the argument is a number.
    if (const CLayer* layer = Room_GetLayerByName(room, Arg_GetString(args, 0))) RValue_AssignReal(&result, layer->id);
}

void F_LayerGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, -1.0);
    if (!LayerArgs_Count(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    // A layer without a name answers with an empty string, so a string result always means the
    // layer was found and the number -1 that it was not.
    if (const CLayer* layer = LayerArgs_Layer(Layer_GetTargetRoom(), args, 0))
        RValue_SetString(&result, layer->name != nullptr ? layer->name : "");
}

void F_LayerForceDrawDepth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!LayerArgs_Count(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    // Both values are stored on every valid call, so the depth is replaced even when the first
    // argument turns forcing off.
    g_LayerForceDrawDepth = Arg_GetBool(args, 0);
    // The depth is read as a whole number and then limited: 20000 becomes 16000 and -20000 becomes
    // -16000. Integers in that range are exact as floats.
    g_LayerForcedDepth = std::clamp(static_cast<float>(Arg_GetInt32(args, 1)), -16000.0f, 16000.0f);
}

void F_LayerIsDrawDepthForced(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_AssignReal(&result, g_LayerForceDrawDepth ? 1.0 : 0.0);
}

void F_LayerGetForcedDepth(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Reports the stored depth whether or not forcing is on; F_LayerIsDrawDepthForced tells which.
    RValue_AssignReal(&result, g_LayerForcedDepth);
}

void F_LayerSetTargetRoom(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The id is stored as given, without looking the room up here, and it outlasts the call, so a
    // script that sets it should reset it when done.
    g_LayerTargetRoom = Arg_GetInt32(args, 0);
}

void F_LayerGetTargetRoom(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // Gives back the stored id itself, which is -1 after a reset.
    RValue_AssignReal(&result, g_LayerTargetRoom);
}

void F_LayerResetTargetRoom(RValue&, CInstance*, CInstance*, int32_t, RValue*) { g_LayerTargetRoom = -1; }
