// Secure map files: a map saved so that only the machine that saved it reads
// it back. The saved form is 80 lower-case hex characters derived from the
// machine's identifier, then the base64 text of the map's JSON text and its
// terminating zero; no terminator, no line breaks.
//
// The header binds the file to the machine; it is obfuscation, not security:
// anyone who knows the derivation and the identifier can make a valid one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/core/routines.h"

constexpr size_t kDsMapSecureHeaderLength = 80;

// The header for a machine identifier (an empty one counts as "NOT SUPPORTED").
std::string DsMap_SecureHeader(const std::string& machineId);
// Whether the bytes start with that header; fewer than 80 bytes never do.
bool DsMap_SecureHeaderMatches(const uint8_t* bytes, size_t size, const std::string& machineId);
// The saved form of the map: the header and the base64 text.
std::string DsMap_SecureText(int32_t map, const std::string& machineId);
// Reads a saved form into a new map: false when the header does not match;
// otherwise true, with map the new map's index or -1 when the body holds
// no JSON object.
bool DsMap_SecureRead(const uint8_t* bytes, size_t size, const std::string& machineId, int32_t* map);

void F_DsMapSecureSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DsMapSecureLoad(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DsMapSecureSaveBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DsMapSecureLoadBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
