// Replaced by W2.04's buffer table: until then it holds no buffer.
#include "runner/buffers/buffer_table.h"

int32_t Buffer_Count() { return 0; }
bool Buffer_GetBytes(int32_t /*buffer*/, const uint8_t** /*bytes*/, int32_t* /*size*/) { return false; }
