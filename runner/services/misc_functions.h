// The miscellaneous built-in group.
#pragma once

void InitMiscFunctions();
