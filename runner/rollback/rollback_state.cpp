#include "runner/rollback/rollback_state.h"

bool g_RollbackActive = false;
bool g_RollbackGameRunning = false;
int32_t g_ManagedGuardCount = 0;
const char* g_ManagedGuardText = "No error";
