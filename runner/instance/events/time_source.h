// Time sources as the step sees them: three built-in roots, each handing the
// time it gathers to the sources below it.
#pragma once

#include "runner/clock/time_sources.h"
