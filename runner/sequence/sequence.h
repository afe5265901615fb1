// Time lines and sequences: their preparation at game start and their tables.
#pragma once

bool TimeLine_Prepare();
void TimeLine_FreeAll();
bool Sequence_Prepare();
void Sequence_FreeTables();
