// Replaced by the later work on saved games and save-area options: until then
// each entry does nothing.
#include "runner/storage/load_save.h"

void LoadSave_ReadIniOptions(const IniFile* /*document*/) {}
void GameState_ApplyPendingLoad() {}
void GameState_LoadPending() {}
