// Nine-slice tile modes as a sprite takes them.
#include "runner/assets/sprite.h"
#include "runner/core/console.h"

void NineSlice_SetTileModes(int32_t modes[5], const int32_t values[5])
{
    for (int32_t i = 0; i < 5; ++i) {
        int32_t mode = values[i];
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDDEN) {
            g_DebugConsole->Output(
                "Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n", mode);
            mode = NINESLICE_STRETCH;
        }
        modes[i] = mode;
    }
}
