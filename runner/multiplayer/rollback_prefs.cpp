/*
 * Packs one preference value into a fixed-size record and unpacks it again, using the value form
 * of the rollback state without any instances behind it.
 */
#include "runner/multiplayer/rollback_prefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_deserialise.h"
#include "runner/multiplayer/rollback_serialise.h"

bool Rollback_EncodePrefs(const RValue* value, RollbackPrefs* record)
{
    *record = RollbackPrefs{};
    // The empty list turns instance mapping off, so an instance reference keeps its own index.
    RollbackWriteContext context(std::vector<CInstance*>{});
    RollbackBytes out;
    if (!RollbackState_WriteValue(&context, &out, nullptr, value)) return false;
    // The copy is clamped but size is not: a longer encoding keeps its full length, which
    // Rollback_DecodePrefs then answers with undefined.
    std::memcpy(record->bytes, out.Bytes().data(), std::min(out.Size(), sizeof record->bytes));
    record->size = static_cast<uint32_t>(out.Size());
    record->set = 1;
    return true;
}

void Rollback_DecodePrefs(const uint8_t* bytes, uint32_t size, RValue* out)
{
    if (size > ROLLBACK_PREFS_BYTES) {
        RValue_InitUndefined(out);
        return;
    }
    RollbackReader in(bytes, size);
    RollbackReadContext context({});
    if (!RollbackState_ReadValue(&context, &in, nullptr, nullptr, out)) {
        RValue_Release(out);
        RValue_InitUndefined(out);
    }
    context.pending.clear();
}
