// The game's web host: the update check reads "https://<host>/info.txt" and
// the update notice links to "https://<host>/". Set at build time
// (CORVELLAN_WEB_HOST); empty turns the update check off.
#pragma once

#ifndef CORVELLAN_WEB_HOST
#define CORVELLAN_WEB_HOST ""
#endif

namespace game {

constexpr const char* kWebHost = CORVELLAN_WEB_HOST;
constexpr bool WebHost_Enabled() { return kWebHost[0] != '\0'; }

}  // namespace game
