// The two addresses on the game's web host: the update information the
// preloader asks for at start-up and the homepage the update notice opens.
// Both are constants of the build (CORVELLAN_WEB_HOST); nothing a reply
// carries ever becomes an address.
#pragma once

#include "runner/script/compiled_value.h"

namespace game {

// Whether the update check runs: a host was given at build time, or a test
// named an origin of its own.
bool WebAddress_UpdateCheckOn();
// "https://<host>/info.txt".
qwl::Value WebAddress_UpdateInfo();
// "https://<host>/".
qwl::Value WebAddress_Homepage();

// Tests only: "<scheme>://<host>[:port]" (a server of the test) in place of
// the build's host for both addresses; null restores the build's.
void WebAddress_SetOriginForTests(const char* origin);

}  // namespace game
