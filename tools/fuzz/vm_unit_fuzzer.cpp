// Runs arbitrary code units through the bytecode machine: the input's words
// are the unit's bytecode, after a first word that picks the declared
// argument count and how many arguments the run is given. The built-ins the
// unit can call are a probe that reads every value it is handed, the
// try/catch hooks and throw; script exceptions and runtime errors end a run
// as they end it in a loaded game, and a branch budget ends endless loops.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_listing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/lang/internal_builtins_routines.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"

namespace {

struct OutOfBranches {};
int32_t s_pumps = 0;
// Every 4096th branch pumps messages: 64 pumps are a quarter of a million branches.
void CountPumps()
{
    if (++s_pumps > 64) throw OutOfBranches{};
}

// Reads every value it is given, as a built-in does.
void Probe(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    double sum = 0.0;
    for (int32_t i = 0; i < argc; ++i) sum += static_cast<double>(RValue_Kind(&args[i]));
    RValue_AssignReal(&result, sum);
}

// Index 4 is an entry without text, which pushes a null string item.
bool StringAt(uint32_t index, const char** text)
{
    static const char* const kStrings[] = {"", "a", "twelve", "1.5", nullptr};
    if (index >= 5) return false;
    *text = kStrings[index];
    return true;
}

void Setup()
{
    ErrorSettings_SetDialogEnabled(false);
    // Indexes 0 to 3, which a unit names directly.
    Builtin_Register("fuzz_probe", Probe, -1);
    Builtin_Register("@@try_hook@@", F_JSTryHook, 2);
    Builtin_Register("@@try_unhook@@", F_JSTryUnhook, 0);
    Builtin_Register("@@throw@@", F_JSThrow, 1);
    g_VM.stringAt = StringAt;
    g_ProcessMessagesHook = CountPumps;
    g_ErrorsThrow = true;
}

// With VM_UNIT_LISTING set, each unit's listing goes to standard error
// before it runs: what a reproducer does, to read.
class ListingConsole final : public tagIConsole {
public:
    void Output(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        va_list list;
        va_start(list, format);
        std::vfprintf(stderr, format, list);
        va_end(list);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool ready = (Setup(), true);
    (void)ready;
    if (size < 4) return 0;
    const uint32_t declared = bytes[0] & 7;
    const int32_t given = bytes[1] & 7;
    std::vector<uint32_t> words((size - 4) / 4);
    if (!words.empty()) std::memcpy(words.data(), bytes + 4, words.size() * 4);

    VMBuffer buffer(reinterpret_cast<uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4), 2,
                    static_cast<int32_t>(declared));
    if (std::getenv("VM_UNIT_LISTING") != nullptr) {
        ListingConsole console;
        std::fprintf(stderr, "declared %u, given %d\n", declared, given);
        VM_DisassembleUnit("fuzz_unit", &buffer, &console);
    }
    CCode code(0);
    code.m_pName = "fuzz_unit";
    code.m_pBytecode = &buffer;
    RValue args[8];
    for (int32_t i = 0; i < given; ++i) RValue_InitReal(&args[i], i);
    RValue result;
    RValue_InitUndefined(&result);
    s_pumps = 0;
    try {
        VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, given, args);
    } catch (OVQWLException&) {
    } catch (OutOfBranches&) {
    }
    JS_SetExceptionPending(false);
    JS_FinishCatch();
    RValue_Release(&result);
    for (int32_t i = 0; i < given; ++i) RValue_Release(&args[i]);
    GC_CollectAll();
    return 0;
}
