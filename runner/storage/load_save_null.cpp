// Replaced by the later work on save-area options: until then reading them
// does nothing.
#include "runner/storage/load_save.h"

void LoadSave_ReadIniOptions(const IniFile* /*document*/) {}
