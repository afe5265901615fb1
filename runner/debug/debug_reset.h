// Puts the debugging tools' run-time state back as at start-up (tests).
#pragma once

void Debug_Reset();
