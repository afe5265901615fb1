// The HTTP built-ins: each answers the request's id, or -1 when no request
// was made (an address that is not http:// or https://, a destination
// outside the save area, a request that could not start).
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

void F_HttpGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HttpGetFile(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HttpPostString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HttpRequest(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HttpGetRequestCrossorigin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_HttpSetRequestCrossorigin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
