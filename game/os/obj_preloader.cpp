// The preloader object `obj_preloader`: at the room's start it starts the
// title letters, reads the settings file, chooses the frame rate and asks the
// game's web host for the latest version; its status line shows until the
// answer arrives, and a newer version opens the update notice.
#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "game/os/preloader.h"
#include "game/os/web_address.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/script/builtin_variables.h"

namespace game {

namespace {

using namespace panel;

constexpr double kNoRequest = -1;
constexpr double kNoone = -4;
constexpr double kUpdateNotice = 4;

Value Text(int32_t index) { return Value(GameString(STRINGS_OBJ_PRELOADER, index)); }

Value Find(CInstance* self, CInstance* other, const Value& map, int32_t key)
{
    Value found, name = Text(key), target(map);
    qwl::CallBuiltin(self, other, found.get(), ref_ds_map_find_value, target, name);
    return found;
}

bool IsNumber(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64;
}

void RunScript(CInstance* self, CInstance* other, int32_t row)
{
    Value ignored;
    ScriptRow_Routine(row)(self, other, ignored.get(), 0, nullptr);
}

// json_parse under a guard: text that is not JSON parses to nothing.
bool ParseReply(CInstance* self, CInstance* other, const Value& text, Value* parsed)
{
    Value argument(text);
    try {
        qwl::CallBuiltin(self, other, parsed->get(), ref_json_parse, argument);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        *parsed = Value();
        return false;
    }
    return true;
}

// The reply's latest_version when it is an object with a numeric member of
// that name; false for anything else.
bool PublishedVersion(const Value& reply, int64_t* version)
{
    if (RValue_Kind(reply.get()) != VALUE_OBJECT) return false;
    Value latest;
    try {
        latest = qwl::Get(reply, row_latest_version);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        return false;
    }
    if (!IsNumber(latest.get())) return false;
    *version = RValue_ToInt64(latest.get());
    return true;
}

}  // namespace

bool Preloader_LaptopMode(CInstance* self, CInstance* other)
{
    Value map = qwl::Global(row_programdata);
    const Value setting = Find(self, other, map, str_obj_preloader::LaptopMode);
    switch (RValue_Kind(setting.get())) {
    case VALUE_STRING: {
        bool failed = false;
        return String_ToBool(RValue_GetStringOrEmpty(setting.get()), false, &failed);
    }
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return Number(setting) > 0.5;
    default: return false;
    }
}

void qwl_Object_obj_preloader_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_preloader_Create_0");
    RunScript(self, other, SCRIPT_SUMMON_LOGO);
    RunScript(self, other, SCRIPT_GET_PROGRAM_INFO);

    Value request(kNoRequest);
    if (WebAddress_UpdateCheckOn()) {
        Value address = WebAddress_UpdateInfo();
        qwl::CallBuiltin(self, other, request.get(), ref_http_get, address);
    }
    qwl::StoreMember(self, row_preloader_info_id, request);
    qwl::StoreMember(self, row_preloader_webdata_str, Text(str_obj_preloader::empty));
    qwl::StoreMember(self, row_preloader_webdata, Value(kNoone));

    Value speed(Preloader_LaptopMode(self, other) ? 250.0 : 500.0), framesPerSecond(0.0), off(false), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_game_set_speed, speed, framesPerSecond);
    qwl::CallBuiltin(self, other, ignored.get(), ref_gpu_set_alphatestenable, off);
    qwl::CallBuiltin(self, other, ignored.get(), ref_gpu_set_ztestenable, off);
    CallByName(self, other, "window_set_caption", {Text(str_obj_preloader::Corvellan)});
}

// Every finished request of the game arrives here; only the update check's
// answer counts. A progress event (status 1 while the body arrives) is no
// answer yet: taken for one, it would end the check before the reply came.
// A reply that does not parse, or holds no numeric latest_version, opens no
// notice.
void qwl_Object_obj_preloader_Other_62(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_preloader_Other_62");
    Value load;
    BuiltinVar_Get(self, row_async_load.id, ARRAY_INDEX_NO_INDEX, load.get());
    const Value id = Find(self, other, load, str_obj_preloader::id);
    if (!RValue_Equals(id.get(), qwl::Member(self, row_preloader_info_id))) return;
    const Value status = Find(self, other, load, str_obj_preloader::status);
    if (IsNumber(status.get()) && Number(status) > 0) return;

    const Value reply = Find(self, other, load, str_obj_preloader::result);
    if (IsNumber(status.get()) && Number(status) == 0 && RValue_Kind(reply.get()) == VALUE_STRING) {
        qwl::StoreMember(self, row_preloader_webdata_str, reply);
        Value shown(reply), ignored;
        qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, shown);
        Value parsed;
        if (ParseReply(self, other, reply, &parsed)) qwl::StoreMember(self, row_preloader_webdata, parsed);
        int64_t published = 0;
        if (PublishedVersion(parsed, &published)) {
            const Value own = Find(self, other, qwl::Global(row_programdata), str_obj_preloader::version);
            if (IsNumber(own.get()) && published > RValue_ToInt64(own.get()))
                qwl::Set(qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM)), row_pane_open, Value(kUpdateNotice));
        }
    } else {
        qwl::StoreMember(self, row_preloader_webdata_str, Text(str_obj_preloader::null));
    }
    qwl::StoreMember(self, row_preloader_info_id, Value(kNoRequest));
}

// The preloader draws nothing in the room.
void qwl_Object_obj_preloader_Draw_0(CInstance*, CInstance*) {}

void qwl_Object_obj_preloader_Draw_64(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_obj_preloader_Draw_64");
    SetFont(2);
    SetAlpha(1);
    SetColour(GlobalNumber(row_intelLight));
    if (Number(qwl::Member(self, row_preloader_info_id)) == kNoRequest) return;
    SetAlpha(0.4);
    TextTransformed(self, other, 100, 100, Text(str_obj_preloader::Checking_For_Updates), 2, 2, 0);
    SetAlpha(1);
}

}  // namespace game
