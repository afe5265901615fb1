// The game information the debugger asks for once connected (command 2):
// tagged sections naming the code buffers, objects and their events,
// scripts, built-ins and variable names, code entries and timelines.
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/core/console.h"
#include "runner/core/variable_names.h"
#include "runner/debugger/debugger_bytes.h"
#include "runner/debugger/debugger_records.h"
#include "runner/debugger/debugger_server.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_table.h"
#include "runner/net/ov_socket.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/script/script_lookup.h"

namespace {

// The letters of a tag run from its highest byte down: 0x56 is V, 0x45 is E, 0x52 is R and 0x5F is
// the underscore.
constexpr uint32_t kTagVersion = 0x5645525Fu;  // "VER_"
constexpr uint32_t kTagCode = 0x434F4445u;     // "CODE"
constexpr uint32_t kTagObjects = 0x4F424A5Fu;  // "OBJ_"
constexpr uint32_t kTagScripts = 0x53435254u;  // "SCRT"
constexpr uint32_t kTagFunctions = 0x46554E43u;  // "FUNC"
constexpr uint32_t kTagCodeEntries = 0x43434F44u;  // "CCOD"
constexpr uint32_t kTagTimelines = 0x544D4C4Eu;    // "TMLN"
constexpr uint32_t kLinkVersion = 18;
// Every object record holds exactly this many event lists, with no count of its own in front, so
// the reader has to use the same number. Events of a type at or above it are not sent.
constexpr int32_t kEventTypes = 15;

// Gives the address of an entry's bytecode, or 0 when there is no entry or no buffer. The call
// stack records send the same m_pCode address for a caller, which lets a position in a running
// call be matched to the code named here.
uint64_t BytecodeAddress(const CCode* code)
{
    const VMBuffer* buffer = code != nullptr ? VM_CodeBuffer(code) : nullptr;
    return buffer != nullptr ? reinterpret_cast<uint64_t>(buffer->m_pCode) : 0;
}

void WriteCodeSection(DebugWriter& out)
{
    out.U32(kTagCode);
    const int32_t count = Code_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CCode* code = Code_GetEntry(i);
        out.U32(static_cast<uint32_t>(i));
        // An empty entry still gets its index and a null name, so the number of records agrees
        // with the count already written.
        out.String(code != nullptr ? code->m_pName : nullptr);
    }
    g_DebugConsole->Output("%d code buffers added (%d)\n", count, count);
}

// Per object: index, sprite, parent, mask, depth and flags; its name; then
// per event type the events with their subtype, code index, bytecode and name.
void WriteObjectSection(DebugWriter& out)
{
    out.U32(kTagObjects);
    // The number of objects is known only when the visit ends, so its place is kept here and
    // filled in at the end.
    const size_t countAt = out.Placeholder();
    uint32_t objects = 0;
    Object_Visit([&](CObjectDef* object) {
        out.U32(static_cast<uint32_t>(object->m_index));
        out.U32(static_cast<uint32_t>(object->m_spriteIndex));
        out.U32(static_cast<uint32_t>(object->m_parentIndex));
        out.U32(static_cast<uint32_t>(object->m_maskIndex));
        out.U32(static_cast<uint32_t>(object->m_depth));
        out.U32(object->m_flags);
        out.String(object->m_pName);
        // The event table is walked once for each type, so that events are grouped by type
        // whatever order the table yields them in.
        for (int32_t type = 0; type < kEventTypes; ++type) {
            const size_t eventsAt = out.Placeholder();
            uint32_t events = 0;
            if (object->m_pEvents != nullptr) {
                object->m_pEvents->ForEach([&](int64_t key, CEvent* event) {
                    // The key holds the event type in its upper 32 bits and the subtype in its
                    // lower 32. Key 0x0000000300000002 is type 3, subtype 2, and is taken only on
                    // the pass for type 3.
                    if (static_cast<int32_t>(key >> 32) != type || event == nullptr) return;
                    const CCode* code = event->m_pCode;
                    out.U32(static_cast<uint32_t>(key & 0xFFFFFFFF));
                    // An event without code is still listed and counted, with the missing mark as
                    // its index, 0 as its address and a null name.
                    out.U32(code != nullptr ? static_cast<uint32_t>(code->m_codeIndex) : kDebugMissing);
                    out.U64(BytecodeAddress(code));
                    out.String(code != nullptr ? code->m_pName : nullptr);
                    ++events;
                });
            }
            // Filled in for every type, even when the object has no event table, because the
            // reader expects a count for each.
            out.Patch(eventsAt, events);
        }
        ++objects;
    });
    out.Patch(countAt, objects);
}

void WriteScriptSection(DebugWriter& out)
{
    out.U32(kTagScripts);
    const int32_t count = Script_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.U32(static_cast<uint32_t>(i));
        out.String(Script_GetName(i));
    }
}

// The built-ins, then the named variables, which fixes the ids later records use.
void WriteFunctionSection(DebugWriter& out)
{
    out.U32(kTagFunctions);
    const int32_t builtins = Builtin_Count();
    out.U32(static_cast<uint32_t>(builtins));
    for (int32_t i = 0; i < builtins; ++i) {
        // Builtin_GetInfo fills three values and only the name is sent. The locals are set to null
        // and 0 first so that none is ever read uninitialised.
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int32_t arguments = 0;
        Builtin_GetInfo(i, &name, &routine, &arguments);
        out.String(name);
    }
    const int32_t variables = Variable_InstanceNameCount();
    out.S32(variables);
    for (int32_t i = 0; i < variables; ++i) {
        // Named variables have consecutive ids from VARIABLE_ID_NAMED_BASE up. The id is sent
        // beside the name so that later records can give the number alone.
        out.S32(VARIABLE_ID_NAMED_BASE + i);
        out.String(Variable_NameById(nullptr, VARIABLE_ID_NAMED_BASE + i));
    }
    // Marks where the ids the debugger knows by number end. WriteVariableId sends an id below this
    // as a number and any other together with its name. With three variables the ids base to base
    // + 2 are known, and base + 3, if created later, travels with its name.
    g_DebugVariableLimit = VARIABLE_ID_NAMED_BASE + variables;
}

void WriteCodeEntrySection(DebugWriter& out)
{
    out.U32(kTagCodeEntries);
    const int32_t count = Code_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CCode* code = Code_GetEntry(i);
        // The code section numbers its entries by their place in the table; this one sends the
        // index stored in the entry itself, the same one that events and timeline moments refer
        // to.
        out.U32(code != nullptr ? static_cast<uint32_t>(code->m_codeIndex) : kDebugMissing);
        out.String(code != nullptr ? code->m_pName : nullptr);
    }
}

void WriteTimelineSection(DebugWriter& out)
{
    out.U32(kTagTimelines);
    const int32_t count = TimeLine_Count();
    out.U32(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        out.String(TimeLine_GetName(i));
        const CTimeLine* timeline = TimeLine_Get(i);
        // A timeline that cannot be found keeps its record, with its name and zero moments, so the
        // ones after it stay in step with the count.
        const int32_t moments = timeline != nullptr ? timeline->GetMomentCount() : 0;
        out.U32(static_cast<uint32_t>(moments));
        for (int32_t m = 0; m < moments; ++m) {
            out.U32(static_cast<uint32_t>(timeline->GetMomentTime(m)));
            const uintptr_t entry = timeline->GetMomentEvent(m);
            // A moment's entry is a bare integer that may be 0, a script or an event pointer, and
            // it must be tested before the cast. The first two leave code null, so the moment goes
            // out with the missing mark and address 0.
            const CCode* code =
                entry != 0 && !CTimeLine::IsScript(entry) ? reinterpret_cast<const CEvent*>(entry)->m_pCode : nullptr;
            out.U32(code != nullptr ? static_cast<uint32_t>(code->m_codeIndex) : kDebugMissing);
            out.U64(BytecodeAddress(code));
        }
    }
}

}  // namespace

void Debug_SendGameInfo(ovSocket* socket, std::vector<uint8_t>* reply)
{
    // The length is patched at an absolute offset, so the reply has to begin empty with this
    // header at its front.
    reply->clear();
    DebugWriter out(reply);
    out.U32(kDebuggerMagic);
    // Stands in for the length until all sections are written. It sits at offset 4, right after
    // the 4-byte magic.
    out.U32(0);
    out.U32(2);
    out.U32(kTagVersion);
    out.U32(kLinkVersion);
    out.U32(0);
    WriteCodeSection(out);
    WriteObjectSection(out);
    WriteScriptSection(out);
    WriteFunctionSection(out);
    WriteCodeEntrySection(out);
    WriteTimelineSection(out);
    // The length counts the whole reply, header included.
    out.Patch(4, static_cast<uint32_t>(out.Size()));
    // Without a socket the reply is still built in full and left in the caller's vector.
    if (socket != nullptr) socket->Send(reply->data(), static_cast<int64_t>(reply->size()));
}
