// Binding the declared extension packages to their native modules, handing
// each module the runner's interface table, running the files' initialisation
// and finalisation functions, and calling bound functions by id.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"
#include "runner/core/value/value.h"

// The text after the file name's last '.' begins with "qwl".
bool Extension_IsScriptFile(const char* fileName);
// Builds the id tables and binds every function of every module file of the
// packages not tagged "OrvaGames"; calls each module's entry with the table.
void Extension_Prepare();
bool Extension_Initialise();
bool Extension_Finalise();
// Runs `function` of the first module of the '|'-separated list that is in the
// game's folder, before graphics start; logs the list when none is.
void Extension_PreGraphicsInit(const char* files, const char* function, const char* argument);
// 1 when the id is bound (the result written), 0 otherwise (result untouched).
int32_t Extension_Call(CInstance* self, CInstance* other, int32_t id, int32_t argc, RValue* args, RValue* result);
// The DLL function index the id is bound to, -1 when it is not.
int32_t Extension_BoundIndex(int32_t id);
void Extension_ResetBindings();
