/*
 * Gives sequence keys their lifetime: what they set up when built, the texts they own and free,
 * and the objects they keep alive during garbage collection. Setters replace a stored text and
 * destructors free it, so a key's texts must come from the string functions used here. Sequences
 * and table curves are held by index, so Mark4GC looks them up anew on each marking before greying
 * them.
 */
#include "runner/sequence/sequence_keys.h"

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_objects.h"

CTrackKeyBase::CTrackKeyBase()
{
    m_objectKind = OBJECT_KIND_TRACK_KEY;
    // A call made in a constructor does not reach overrides in derived classes, so even a derived
    // key first gets the base data class here.
    InitScriptProperties();
}

void CTrackKeyBase::InitScriptProperties() { TrackKeyData_MakeNativeClass(this, TRACK_KEY_DATA_BASE); }

bool CSequenceTrackKey::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    SequenceObject_Grey(SequenceManager::GetSequence(m_sequenceIndex), this);
    return true;
}

CStringTrackKey::~CStringTrackKey() { String_Free(m_value); }

void CStringTrackKey::SetValue(const char* text) { String_Replace(&m_value, text); }

CTextTrackKey::~CTextTrackKey() { String_Free(m_text); }

void CTextTrackKey::SetText(const char* text) { String_Replace(&m_text, text); }

namespace {

void FreeMessages(char** messages, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) String_Free(messages[i]);
    MM_Free(messages);
}

}  // namespace

CMessageEventKey::~CMessageEventKey() { FreeMessages(m_messages, m_messageCount); }

void CMessageEventKey::SetMessages(const char* const* texts, int32_t count)
{
    char** copies = nullptr;
    if (count > 0) {
        copies = static_cast<char**>(MM_AllocClear(sizeof(char*) * static_cast<uint64_t>(count)));
        // The copies are made before the old messages are freed, so texts may point into this
        // key's own list.
        for (int32_t i = 0; i < count; ++i) copies[i] = String_Duplicate(texts[i]);
    } else {
        count = 0;
    }
    FreeMessages(m_messages, m_messageCount);
    m_messages = copies;
    m_messageCount = count;
}

CMomentEventKey::CMomentEventKey() { OVObjectBase_SetMemberReal(this, "event", -1.0, 0); }

CMomentEventKey::~CMomentEventKey() { String_Free(m_eventName); }

void CMomentEventKey::SetEventName(const char* text) { String_Replace(&m_eventName, text); }

bool CCurveKeyBase::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    SequenceObject_Grey(NamedCurve(), this);
    SequenceObject_Grey(m_pEmbeddedCurve, this);
    return true;
}

CAnimCurve* CCurveKeyBase::NamedCurve() const { return AnimCurve_Get(&g_AnimCurveTable, m_curveIndex); }

void CCurveKeyBase::SetEmbeddedCurve(CAnimCurve* curve)
{
    // This leaves m_embeddedFlag alone, and TrackKey_GetCurve uses the pointer only while that
    // flag is nonzero.
    m_pEmbeddedCurve = curve;
    if (curve != nullptr) GC_WriteBarrier(this, curve);
}
