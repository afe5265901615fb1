// Registration of every built-in function group, in the fixed order that
// gives the built-in table its indexes.
#pragma once

void InitQWLFunctions();
