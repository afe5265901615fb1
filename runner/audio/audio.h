// The audio system: start-up, its per-frame update and shut-down.
#pragma once

bool Audio_Init();
void Audio_Update();
void Audio_Shutdown();
bool Audio_DeviceUp();
