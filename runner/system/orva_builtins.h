// Services between game code and the platform: digests and base64 of
// strings and files, cloud storage requests, analytics, sensors,
// permissions and orientation. The platform hooks (cloud, analytics,
// orientation, rating) have no effect on this platform.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/routines.h"

struct HTTP_REQ_CONTEXT;

// The 16-bit units a digest of a string "as unicode" covers: each code point
// of the UTF-8 text as its low 16 bits, little-endian, followed by a second
// unit of the code point shifted right by 16 when it is above 0xFFFF.
std::string Orva_UnicodeUnits(const char* text);
// Lower-case hexadecimal digests of bytes, and of a file of the save area
// (tried first) or of the game's own files; empty when neither has it.
std::string Orva_Md5Hex(const void* bytes, size_t length);
std::string Orva_Sha1Hex(const void* bytes, size_t length);
std::string Orva_FileMd5Hex(const char* name);
std::string Orva_FileSha1Hex(const char* name);

// The callback a platform's cloud service runs when a request completes:
// the buffer up to the download offset is the description, the rest the
// payload. Builds the event map and answers the cloud subtype, 67.
int32_t Orva_CloudFuncAsync(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);

// Built-in handlers; the registry's tables in runner/bindings name them.
void F_Base64Encode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Base64Decode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Md5StringUtf8(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Md5StringUnicode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Md5File(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Sha1StringUtf8(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Sha1StringUnicode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_Sha1File(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CloudFileSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CloudStringSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CloudSynchronise(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnalyticsEvent(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AnalyticsEventExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_OsGetConfig(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GetTimer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_CodeIsCompiled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The tilt readings, the keypad, the permissions: 0 on this platform.
void F_OrvaZero(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_OsLockOrientation(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_OsSetOrientationLock(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ShopLeaveRating(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_ExtensionStubfuncString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
