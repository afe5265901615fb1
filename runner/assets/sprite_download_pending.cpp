// Stand-in until HTTP requests are built: sprite_add and sprite_replace of an
// address are refused with a message; the HTTP layer's download replaces it.
#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"

bool Sprite_StartDownload(const char* address, HttpDownloadCompletion, int64_t)
{
    g_DebugConsole->Output("sprite_add: downloading \"%s\" is not built yet\n", address);
    return false;
}
