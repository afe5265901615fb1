// Puts the system services' run-time state back as at start-up (tests).
#pragma once

void System_Reset();
