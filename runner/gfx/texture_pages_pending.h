// The page lookups now live in texture_pages.h; this name is kept for the
// callers that include it until they move over.
#pragma once

#include "runner/gfx/texture_pages.h"
