#include "runner/net/net_reset.h"

#include "runner/net/http.h"

void Net_Reset() { HTTP_StopAll(); }
