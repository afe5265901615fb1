// The prototype every instance shares, made on first use and kept for the run.
#include "runner/core/gc/gc.h"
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
        GC_AddStaticRoot(&s_pInstancePrototype);
    }
    return s_pInstancePrototype;
}
