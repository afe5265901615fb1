// The reply payloads of the debugger's requests (Debug_ReadCommand) and the
// standard reply around them (Debug_SendReply), batches included.
#include <algorithm>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/bytecode/vm_watch.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/object/object_base.h"
#include "runner/core/run_flags.h"
#include "runner/core/value/value.h"
#include "runner/debug/debugger_link.h"
#include "runner/debug/profiler.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/debugger/debugger_server.h"
#include "runner/instance/instance.h"

namespace {


void Status(DebugWriter& out, DebugReader& in)
{
    // The token is read before anything is written and goes back unchanged, so the requester can
    // pair this reply with its request.
    const uint32_t token = in.U32();
    const int32_t flags = in.S32();
    out.U32(g_DebugLink.waiting ? 1 : 0);
    out.U32(token);
    out.U32(static_cast<uint32_t>(g_DebugLink.fps.size()));
    for (float sample : g_DebugLink.fps) out.F32(sample);
    // The samples are dropped once written, so the next status reply carries just those gathered
    // since this one.
    g_DebugLink.fps.clear();
    out.S32(static_cast<int32_t>(g_FrameCounter));
    uint64_t used = 0, pooled = 0, peak = 0;
    Debug_GetMemoryStats(&used, &pooled, &peak);
    // This field is 32 bits wide, so a larger figure is capped rather than wrapped: 5 GiB in use
    // goes out as 4294967295, not as 1073741824. The pooled figure below has a 64-bit field and
    // needs no cap.
    out.U32(static_cast<uint32_t>(std::min<uint64_t>(used, UINT32_MAX)));
    out.U64(pooled);
    out.U16(static_cast<uint16_t>(g_DebugLink.events.size()));
    for (const DebugEvent& event : g_DebugLink.events) {
        out.U16(static_cast<uint16_t>(event.category));
        out.String(event.text.c_str());
    }
    // The events are now in the reply, so the list is emptied and its overflow mark reset
    // together, leaving room for new ones.
    g_DebugLink.events.clear();
    g_DebugLink.eventsOverflowed = false;
    out.String(Debug_CapturedOutput(true).c_str());
    // Both switches are taken afresh from every status request: bit 1 turns pacing off and bit 0
    // turns profiling on. Flags of 3 do both, and a later request with flags of 0 undoes both.
    g_DebugLink.pacingOff = (flags & 2) != 0;
    const bool profile = (flags & 1) != 0;
    // Set up on the first request that wants profiling, ahead of SetEnabled; later requests find
    // it initialised and keep it as it is.
    if (profile && !g_Profiler.Initialised()) g_Profiler.Init(nullptr, 0);
    g_Profiler.SetEnabled(profile);
    g_Profiler.WriteToBuffer(out.Bytes());
}

void Instances(DebugWriter& out, DebugReader& in)
{
    // The requested number may be larger than the ids that really follow, so the count is filled
    // in afterwards from the records written. A request that claims five ids but holds three gets
    // a count of 3.
    const size_t countAt = out.Placeholder();
    uint32_t written = 0;
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const uint32_t id = in.U32();
        // Checked after the read and before the first write, so an entry cut off by the end of the
        // request leaves no partial record in the reply.
        if (in.Short()) break;
        out.U32(id);
        CInstance* instance = Instance_FindById(static_cast<int32_t>(id));
        // An id that finds nothing and an instance already marked dead get the same answer: the id
        // followed by 0 and no record.
        if (instance != nullptr && !Instance_IsDead(instance)) {
            out.U32(1);
            Debug_WriteInstance(out, instance);
        } else {
            out.U32(0);
        }
        ++written;
    }
    out.Patch(countAt, written);
}

void Structs(DebugWriter& out, DebugReader& in)
{
    const size_t countAt = out.Placeholder();
    uint32_t written = 0;
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const uint64_t address = in.U64();
        if (in.Short()) break;
        out.U64(address);
        // The address arrives as a plain number from the request, so it goes through the lookup
        // and is not cast to a pointer here. A lookup that finds nothing answers 0.
        OVObjectBase* object = Debug_FindLiveObject(address);
        // Object kinds above OBJECT_KIND_METHOD are answered like an unknown address, since
        // Debug_WriteStruct is meant here for the kinds up to that one.
        if (object == nullptr || object->m_objectKind > OBJECT_KIND_METHOD) {
            out.U32(0);
        } else {
            out.U32(1);
            Debug_WriteStruct(out, object, true);
        }
        ++written;
    }
    out.Patch(countAt, written);
}

// Evaluates a run of tagged expressions and answers each with its tag and one value. No count is
// sent, so the tags are what tie the answers to the questions, even when the run ends early.
void Watches(DebugWriter& out, DebugReader& in)
{
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const uint32_t tag = in.U32();
        if (in.Short()) break;
        const uint8_t* cursor = in.At();
        RValue result;
        RValue_InitUndefined(&result);
        bool failed = false;
        // An expression carries no length of its own. The evaluator moves the cursor past what it
        // consumed, and the reader is then moved there to find the next tag.
        const bool whole = Debug_EvaluateExpressionAt(&cursor, in.End(), &result, &failed);
        in.MoveTo(cursor);
        if (failed) {
            // Whatever the evaluation left in the result is let go before the same variable is
            // filled with the failure text.
            RValue_Release(&result);
            RValue_InitString(&result, kWatchFailedText);
        }
        out.U32(tag);
        Debug_WriteValue(out, &result);
        RValue_Release(&result);
        // When the expression was not consumed whole, the start of the next entry is unknown and
        // the loop must stop. This entry's answer has already been written.
        if (!whole) break;
    }
}

void Frame(DebugWriter& out, DebugReader& in)
{
    const int32_t flags = in.S32();
    const bool held = g_DebugLink.waiting;
    out.U32(held ? 1 : 0);
    // The memory figures are present only while the program is held. The word written just before
    // tells the reader whether to expect them, and Debug_WriteBreakState gets the same held value
    // so that both parts agree.
    if (held) {
        uint64_t used = 0, pooled = 0, peak = 0;
        Debug_GetMemoryStats(&used, &pooled, &peak);
        out.U32(static_cast<uint32_t>(std::min<uint64_t>(used, UINT32_MAX)));
        out.U64(pooled);
    }
    Debug_WriteBreakState(out, flags, held);
}

void Arrays(DebugWriter& out, DebugReader& in)
{
    const size_t countAt = out.Placeholder();
    uint32_t written = 0;
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        // Each entry is an address and a 32-bit word. The word is not used, but it has to be read
        // so that the next entry starts at the right byte.
        const uint64_t address = in.U64();
        (void)in.S32();
        if (in.Short()) break;
        out.U64(address);
        const RefArray* array = Debug_FindLiveArray(address);
        // An address that finds no array gives length 0, so its record still goes out, with zero
        // counts and no values, and the number of records matches the entries read.
        const int32_t length = array != nullptr ? std::max(array->m_length, 0) : 0;
        out.U32(static_cast<uint32_t>(length));
        out.U32(0);
        out.U32(static_cast<uint32_t>(length));
        for (int32_t i = 0; i < length; ++i) Debug_WriteValue(out, &array->m_pItems[i]);
        ++written;
    }
    out.Patch(countAt, written);
}

void DataStructures(DebugWriter& out, DebugReader& in)
{
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const uint32_t kind = in.U32();
        const uint32_t id = in.U32();
        const int32_t start = in.S32();
        if (in.Short()) break;
        out.U32(kind);
        out.U32(id);
        // The reply shows a negative start as 0, but the untouched value is passed on, because
        // Debug_SendDsPages takes a negative start as a request for the whole structure.
        out.U32(start < 0 ? 0 : static_cast<uint32_t>(start));
        Debug_SendDsPages(out, kind, static_cast<int32_t>(id), start);
    }
}

void Buffers(DebugWriter& out, DebugReader& in)
{
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const int32_t id = in.S32();
        const uint32_t page = in.U32();
        if (in.Short()) break;
        out.U32(static_cast<uint32_t>(id));
        const IBuffer* buffer = Buffer_Get(id);
        if (buffer == nullptr) {
            out.U32(kDebugMissing);
            continue;
        }
        const int64_t size = std::max(buffer->Size(), 0);
        // The page number comes from the request and may be huge, so it is widened to 64 bits
        // before the multiplication.
        int64_t offset = static_cast<int64_t>(page) * kDebuggerBufferPage;
        // A page past the end falls back to the last one that holds data. With pages of 100 bytes
        // and a size of 250, page 9 asks for offset 900 and gets 249 / 100 * 100 = 200, leaving 50
        // bytes. Subtracting 1 matters at exact multiples: a size of 200 gives offset 100, not an
        // empty page at 200.
        if (offset >= size) offset = size > 0 ? (size - 1) / kDebuggerBufferPage * kDebuggerBufferPage : 0;
        const int64_t count = std::min<int64_t>(size - offset, kDebuggerBufferPage);
        out.U32(static_cast<uint32_t>(size));
        out.U32(static_cast<uint32_t>(buffer->Type()));
        out.U32(static_cast<uint32_t>(buffer->Alignment()));
        out.U32(static_cast<uint32_t>(buffer->Position()));
        out.U32(static_cast<uint32_t>(offset));
        out.U32(static_cast<uint32_t>(count));
        if (count > 0 && buffer->Data() != nullptr) out.Raw(buffer->Data() + offset, static_cast<size_t>(count));
    }
}

void SetDataStructureValue(DebugWriter& out, DebugReader& in)
{
    const uint32_t kind = in.U32();
    const int32_t id = in.S32();
    const int32_t index = in.S32();
    const int32_t y = in.S32();
    const uint32_t valueKind = in.U32();
    RValue value;
    // Kind 1 is followed by a string; every other kind is read as a 64-bit real.
    if (valueKind == 1) {
        std::vector<char> text;
        RValue_InitString(&value, in.String(&text));
    } else {
        RValue_InitReal(&value, in.F64());
    }
    // The reader is tested once, after all the fields are read. If the request was cut short, the
    // setter is not called, nothing is changed and the answer is 0.
    const bool set = !in.Short() && Debug_SetDsValue(kind, id, index, y, &value);
    RValue_Release(&value);
    out.U32(set ? 1 : 0);
}

void Surfaces(DebugWriter& out, DebugReader& in)
{
    for (uint32_t n = in.U32(); n > 0 && !in.Short(); --n) {
        const auto id = static_cast<int32_t>(in.U32());
        const bool isTexture = in.U32() != 0;
        if (in.Short()) break;
        Debug_WritePixels(out, id, isTexture);
    }
}

}  // namespace

void Debug_ReadCommand(uint32_t command, DebugWriter& out, DebugReader& in)
{
    switch (command) {
    case 1: Status(out, in); break;
    case 7: Instances(out, in); break;
    case 8: Structs(out, in); break;
    case 10: Watches(out, in); break;
    case 11: Frame(out, in); break;
    case 12: Arrays(out, in); break;
    case 13: DataStructures(out, in); break;
    case 15: out.U32(static_cast<uint32_t>(g_DebugLink.pickedInstance)); break;
    case 16: Buffers(out, in); break;
    case 17: SetDataStructureValue(out, in); break;
    case 18: Surfaces(out, in); break;
    // These numbers are recognised but add no payload here, so they stay clear of the unknown
    // command message. Command 2, for one, has its whole reply built by Debug_SendGameInfo.
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
    case 14: break;
    default: g_DebugConsole->Output("Debug_ReadCommand: unknown command %d\n", static_cast<int32_t>(command)); break;
    }
}
