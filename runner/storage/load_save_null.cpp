// Replaced by W2.09's text files and a later wave's saved
// games: until then each entry does nothing.
#include "runner/storage/load_save.h"

void LoadSave_CloseTextFiles() {}
void LoadSave_ReadIniOptions(const IniFile* /*document*/) {}
void GameState_ApplyPendingLoad() {}
void GameState_LoadPending() {}
