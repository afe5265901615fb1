// The web host's addresses: the build's constants, unless a test named its
// own server.
#include "game/os/web_address.h"

#include <string>

#include "game/names/game_strings.h"
#include "game/names/web_host.h"

namespace game {

namespace {

std::string s_testOrigin;

}  // namespace

bool WebAddress_UpdateCheckOn() { return WebHost_Enabled() || !s_testOrigin.empty(); }

qwl::Value WebAddress_UpdateInfo()
{
    if (!s_testOrigin.empty()) return qwl::Value((s_testOrigin + "/info.txt").c_str());
    return qwl::Value(GameString(STRINGS_OBJ_PRELOADER, str_obj_preloader::update_info_url));
}

qwl::Value WebAddress_Homepage()
{
    if (!s_testOrigin.empty()) return qwl::Value((s_testOrigin + "/").c_str());
    return qwl::Value(GameString(STRINGS_V_OPERATING_SYSTEM, str_v_operating_system::homepage));
}

void WebAddress_SetOriginForTests(const char* origin) { s_testOrigin = origin != nullptr ? origin : ""; }

}  // namespace game
