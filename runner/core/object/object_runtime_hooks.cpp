/*
 * Holds the one hook table, constant-initialised before any static initialiser can fill it.
 */
#include "runner/core/object/object_runtime_hooks.h"

constinit ObjectRuntimeHooks g_ObjectRuntimeHooks;
