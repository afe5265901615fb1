/*
 * Defines the shared object runtime hooks, initialised before any constructor runs.
 */
#include "runner/core/object_runtime_hooks.h"

constinit ObjectRuntimeHooks g_ObjectRuntimeHooks;
