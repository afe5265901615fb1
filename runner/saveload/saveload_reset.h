// The asynchronous save and load state back to what a fresh process has.
#pragma once

void SaveLoad_Reset();
