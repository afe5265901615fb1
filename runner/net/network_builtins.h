// The network_* built-in functions: sockets and servers for game code.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Declares one built-in per line with a common signature. The answer goes out through result, and
// args holds argc values. A definition that reads a fixed index without looking at argc, as the
// packet send does, needs its caller to supply that many arguments.
#define NETWORK_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
NETWORK_BUILTIN(F_NetworkCreateSocket);
NETWORK_BUILTIN(F_NetworkCreateSocketExt);
NETWORK_BUILTIN(F_NetworkCreateServer);
NETWORK_BUILTIN(F_NetworkCreateServerRaw);
NETWORK_BUILTIN(F_NetworkConnect);
NETWORK_BUILTIN(F_NetworkConnectRaw);
NETWORK_BUILTIN(F_NetworkConnectAsync);
NETWORK_BUILTIN(F_NetworkConnectRawAsync);
NETWORK_BUILTIN(F_NetworkSendPacket);
NETWORK_BUILTIN(F_NetworkSendRaw);
NETWORK_BUILTIN(F_NetworkSendBroadcast);
NETWORK_BUILTIN(F_NetworkSendUdp);
NETWORK_BUILTIN(F_NetworkSendUdpRaw);
NETWORK_BUILTIN(F_NetworkResolve);
NETWORK_BUILTIN(F_NetworkDestroy);
NETWORK_BUILTIN(F_NetworkSetTimeout);
NETWORK_BUILTIN(F_NetworkSetConfig);
#undef NETWORK_BUILTIN
