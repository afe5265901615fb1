// The prototype every instance shares, made on first use; Prototype_Create
// keeps it alive for good.
#include "runner/instance/instance.h"
#include "runner/script/code.h"

namespace {
OVObjectBase* s_pInstancePrototype = nullptr;
}  // namespace

OVObjectBase* Instance_GetPrototype()
{
    if (s_pInstancePrototype == nullptr) {
        s_pInstancePrototype = Prototype_Create();
        s_pInstancePrototype->m_pClassName = "[[Instance]]";
    }
    return s_pInstancePrototype;
}
