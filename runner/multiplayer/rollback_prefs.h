// Player preferences: one value in the rollback value encoding. The record
// holds 800 bytes; a longer encoding keeps its true size, which the session
// refuses when the preferences are sent.
#pragma once

#include <cstdint>

#include "runner/rollback/rollback_game.h"

struct RValue;

// False (the record left empty) when the value cannot be encoded. Past 800
// bytes only the size is kept.
bool Rollback_EncodePrefs(const RValue* value, RollbackPrefs* record);
// out is raw storage; undefined when the bytes do not read as a value or
// the size is more than a record holds.
void Rollback_DecodePrefs(const uint8_t* bytes, uint32_t size, RValue* out);
