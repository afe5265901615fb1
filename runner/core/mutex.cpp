#include "runner/core/mutex.h"

#include <cstdlib>

#include "platform/kernel/critical_section.h"

Mutex::Mutex(const char* name) { Init(name); }

Mutex::~Mutex()
{
    if (m_pCriticalSection == nullptr) return;
    CriticalSection_Delete(m_pCriticalSection);
    std::free(m_pCriticalSection);
    m_pCriticalSection = nullptr;
}

bool Mutex::Init(const char* /*name*/)
{
    if (m_pCriticalSection != nullptr) return true;
    auto* section = static_cast<CriticalSection*>(std::malloc(sizeof(CriticalSection)));
    if (section == nullptr) return false;
    if (!CriticalSection_Init(section)) {
        std::free(section);
        return false;
    }
    m_pCriticalSection = section;
    return true;
}

bool Mutex::Lock()
{
    if (m_pCriticalSection == nullptr && !Init(nullptr)) return true;
    CriticalSection_Enter(m_pCriticalSection);
    return true;
}

void Mutex::Unlock()
{
    if (m_pCriticalSection != nullptr) CriticalSection_Leave(m_pCriticalSection);
}
