// Stands in for what image load requests need of code built later: building
// a sprite from loaded images (it fails until such sprites exist) and the HTTP entry
// point (no networking yet: a download never starts, and the request ends
// with status -4).
#include "runner/gfx/image_load_request.h"

bool Sprite_BuildFromImageRequest(int32_t /*sprite*/, ImageLoadRequest* /*request*/) { return false; }
bool Http_Download(const char* /*address*/, HttpDownloadCompletion /*completion*/, int64_t /*user*/) { return false; }
