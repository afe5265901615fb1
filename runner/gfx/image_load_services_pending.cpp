// Replaced by sprites at run time (W2.17) and HTTP requests (W2.08): until
// then building a sprite from loaded images fails, and a download never
// starts, so the request ends with status -4.
#include "runner/gfx/image_load_request.h"

bool Sprite_BuildFromImageRequest(int32_t /*sprite*/, ImageLoadRequest* /*request*/) { return false; }
bool Http_Download(const char* /*address*/, HttpDownloadCompletion /*completion*/, int64_t /*user*/) { return false; }
