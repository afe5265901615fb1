/*
 * Answers questions about sequences and animation curves by table index, passing each on to the
 * table that holds them.
 */
#include "runner/sequence/sequence_tables.h"

#include "runner/lang/ref_validity_hooks.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"

// Null can also mean a sequence that has no name, so use Sequence_Exists to test for presence.
const char* Sequence_GetName(int32_t index)
{
    const CSequence* sequence = SequenceManager::GetSequence(index);
    return sequence != nullptr ? sequence->m_pName : nullptr;
}

const char* AnimCurve_GetName(int32_t index)
{
    const CAnimCurve* curve = AnimCurve_Get(&g_AnimCurveTable, index);
    return curve != nullptr ? curve->m_pName : nullptr;
}

int32_t Sequence_TableLength() { return SequenceManager::s_sequenceLength; }

int32_t AnimCurve_TableLength() { return g_AnimCurveTable.length; }

bool Sequence_Exists(int32_t index) { return SequenceManager::GetSequence(index) != nullptr; }

void Sequence_FreeTables() { Sequence_Shutdown(); }

bool Sequence_Prepare() { return Sequence_ResolveEventNames(); }

// Initialising this static installs the hook, so no function has to be called for it; the comma
// expression then yields true.
[[maybe_unused]] static const bool s_sequenceRefsHooked = (g_RefValidityHooks.assetExists[11] = Sequence_Exists, true);
