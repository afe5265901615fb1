#include "runner/data/data_reset.h"

#include "runner/data/ds_registry.h"
#include "runner/core/random.h"

namespace {
// The generator is constant-initialised, so this copy made at start-up is
// the state a fresh process draws from.
RandomSnapshot FreshRandomState()
{
    RandomSnapshot snapshot;
    Random_GetState(&snapshot);
    return snapshot;
}
const RandomSnapshot s_freshRandom = FreshRandomState();
}  // namespace

void Data_Reset()
{
    Random_SetState(&s_freshRandom);
    g_RandomSeedLocked = false;
    g_DsPrecision = 1e-08;
    g_DsSortDirection = 1;
}
