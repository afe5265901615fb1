// Live-wallpaper configuration and subscriptions: the definition game code
// gives wallpaper_set_config, the configuration built from it and kept in a
// holder {"type": "config", "value": ...}, the subscription holder
// {"type": "subscription_data", "value": ...}, the texts sent to the
// companion, and other-events 79 (configuration) and 81 (subscription data).
// Messages are sent only in live-wallpaper mode.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/routines.h"
#include "runner/room/variables/global_variables.h"

struct RValue;
class OVObjectBase;

constexpr int32_t kWallpaperConfigEvent = 79;
constexpr int32_t kWallpaperSubscriptionEvent = 81;

// How the other-events are performed on all instances (tests watch them here).
extern void (*g_WallpaperPerformEvent)(int32_t type, int32_t subtype);
// Turns the desktop mouse hook on; the window code fills it at start-up.
extern void (*g_WallpaperHookMouse)();

void F_WallpaperSetConfig(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_WallpaperSetSubscriptions(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// The rows of wallpaper_config and wallpaper_subscription_data.
std::span<const GlobalVariableRow> Wallpaper_VariableRows();

// Fills target (a struct) from a definition array: true, or false after
// raising an error.
bool Wallpaper_BuildConfig(OVObjectBase* target, const RValue* definition);
void Wallpaper_OnConfigUpdate(const RValue* value);
void Wallpaper_OnSubscriptionData(const RValue* value);
void Wallpaper_ResetConfig();
void Wallpaper_ApplyConfigText(const char* text);
void Wallpaper_SendConfig();
void Wallpaper_SendDefinition();
void Wallpaper_SendSubscriptions();

// Drops the holders and texts (the tests' reset, a restart).
void Wallpaper_Reset();
