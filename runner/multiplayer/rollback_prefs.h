// Player preferences: one value in the rollback value encoding, at most 800 bytes.
#pragma once

#include <cstdint>

#include "runner/rollback/rollback_game.h"

struct RValue;

// False (the record left empty) when the value cannot be encoded or its
// encoding does not fit in the record.
bool Rollback_EncodePrefs(const RValue* value, RollbackPrefs* record);
// out is raw storage; undefined when the bytes do not read as a value.
void Rollback_DecodePrefs(const uint8_t* bytes, uint32_t size, RValue* out);
