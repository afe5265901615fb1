// The rows of the game function group whose handlers are the motion, place,
// position, distance and geometry built-ins.
#pragma once

// Registers those rows in the group's order. The group's full list places
// them among its other rows; this is for callers that want these alone.
void GameFunctionGroup_RegisterMotionAndPlace();
