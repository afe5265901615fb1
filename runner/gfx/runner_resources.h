// The runner's built-in resource pack (runner_resources_null.cpp until W2.10).
#pragma once

// Encoded data inside the pack is never freed.
bool RunnerResources_Contains(const void* data);
