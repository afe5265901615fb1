// The script table is not loaded yet: there is no script to run.
#include "runner/instance/event_services.h"

bool Script_Execute(int32_t /*index*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                    RValue* /*result*/, RValue* /*arguments*/)
{
    return false;
}
