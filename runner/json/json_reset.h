// The JSON conversions' state back to what a fresh process has.
#pragma once

void Json_Reset();
