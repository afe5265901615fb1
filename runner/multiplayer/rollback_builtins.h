// The rollback built-in functions: configuring the game before it is made,
// making the session (single player or local sync test), starting and
// leaving it, and each player's input, information and preferences.
#pragma once

#include <cstdint>

class CInstance;
class OVObjectBase;
struct RValue;

// The player's record: "player N", no avatar URL, status "JOINED".
void Rollback_DefinePlayerRecord(int32_t player, bool guest);
// A new struct of the player's name, avatar, type and user id (empty for a player out of range).
OVObjectBase* Rollback_GetInfo(int32_t player);

void F_RollbackUseManualStart(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackUseLateJoin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackUsePlayerPrefs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackSetPlayerPrefs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackGetPlayerPrefs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDefinePlayer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDefineInput(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDefineMockInput(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDefineInputFrameDelay(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDefineExtraNetworkLatency(RValue& result, CInstance* self, CInstance* other, int32_t argc,
                                         RValue* args);
void F_RollbackCreateGame(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackJoinGame(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackStartGame(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackLeaveGame(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackGetInput(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackUseRandomInput(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackDisplayEvents(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackSyncOnFrame(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_RollbackChat(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
