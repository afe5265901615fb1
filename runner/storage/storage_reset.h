// Puts the save area's run-time state back as at start-up (tests).
#pragma once

void Storage_Reset();
