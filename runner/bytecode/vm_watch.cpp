/*
 * Decodes a serialized debugger expression, patches its code for this process and runs it on the
 * VM, giving back a value or a failed flag. Bytes pass through a bounds-checked cursor into a code
 * and string holder, and a scope object then lends the global machine state to the run and puts it
 * back. Running out of bytes stops the decoding, while a fix-up that cannot be applied only marks
 * the expression invalid, so the cursor still reaches the expression's end.
 */
#include "runner/bytecode/vm_watch.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"

OVObjectBase* (*g_WatchScratchSelf)() = nullptr;

namespace {

constexpr uint32_t kReturnWord = (uint32_t{VM_OP_RET} << 24) | (uint32_t{VM_TYPE_VARIABLE} << 16);

class Reader {
public:
    Reader(const uint8_t* at, const uint8_t* end) : m_at(at), m_end(end) {}

    bool U32(uint32_t* out)
    {
        if (m_end - m_at < 4) return Fail();
        // Copied rather than dereferenced because counted texts of any length leave the cursor
        // unaligned; the bytes are taken in host order.
        std::memcpy(out, m_at, 4);
        m_at += 4;
        return true;
    }
    // A counted text; the terminator is not required to be present.
    bool String(std::string* out)
    {
        uint32_t length = 0;
        if (!U32(&length) || static_cast<uint64_t>(m_end - m_at) < length) return Fail();
        const char* text = reinterpret_cast<const char*>(m_at);
        // A length of 5 over "self" and its zero byte yields four characters, yet the cursor below
        // moves by all 5.
        out->assign(text, strnlen(text, length));
        m_at += length;
        return true;
    }
    // Hands out a pointer into the input, not a copy, so it lives only as long as the caller's
    // bytes.
    bool Bytes(uint32_t count, const uint8_t** out)
    {
        if (static_cast<uint64_t>(m_end - m_at) < count) return Fail();
        *out = m_at;
        m_at += count;
        return true;
    }
    const uint8_t* At() const { return m_at; }

private:
    // Jumping to the end makes later U32 and String reads fail too, and leaves At() at the end of
    // the input.
    bool Fail()
    {
        m_at = m_end;
        return false;
    }
    const uint8_t* m_at;
    const uint8_t* m_end;
};

struct Expression {
    std::vector<uint32_t> words;  // the code, whole words
    // In bytes, a multiple of 4; `words` holds one more word than this covers.
    uint32_t size = 0;
    std::vector<std::string> strings;
    bool valid = true;
};

// Patches the low 27 bits (or all bits) of a whole word of the code; false
// for a word that is not inside it.
bool Patch(Expression* expression, int64_t at, uint32_t value, uint32_t mask)
{
    // Signed 64-bit positions keep offset + 4 from wrapping and let offset - 4 go negative, to be
    // refused here. With size 12, position 8 passes and 12 does not.
    if (at < 0 || at % 4 != 0 || at + 4 > static_cast<int64_t>(expression->size)) return false;
    uint32_t& word = expression->words[static_cast<size_t>(at / 4)];
    word = (word & ~mask) | (value & mask);
    return true;
}

// Reads the expression; false when the bytes ran out.
bool ReadExpression(Reader* in, Expression* out)
{
    std::string name;
    uint32_t size = 0;
    const uint8_t* code = nullptr;
    if (!in->String(&name) || !in->U32(&size) || !in->Bytes(size, &code)) return false;
    // A trailing partial word is dropped: 14 bytes are consumed from the input but 12 are kept.
    out->size = size & ~3u;
    // The extra zero word keeps the vector non-empty for empty code; it lies past `size`, so Patch
    // cannot reach it.
    out->words.assign(out->size / 4 + 1, 0);
    std::memcpy(out->words.data(), code, out->size);

    uint32_t variables = 0;
    if (!in->U32(&variables)) return false;
    for (uint32_t v = 0; v < variables; ++v) {
        std::string variable;
        uint32_t uses = 0;
        if (!in->String(&variable) || !in->U32(&uses)) return false;
        for (uint32_t u = 0; u < uses; ++u) {
            uint32_t scope = 0, offset = 0;
            if (!in->U32(&scope) || !in->U32(&offset)) return false;
            // Looked up per use, since each use carries its own scope; a function below is looked
            // up once per name.
            const int32_t id = Variable_FindIdForDebugger(variable.c_str(), static_cast<int32_t>(scope));
            if (id < 0 || !Patch(out, int64_t{offset} + 4, static_cast<uint32_t>(id), VM_VARREF_ID_MASK))
                out->valid = false;
        }
    }
    uint32_t functions = 0;
    if (!in->U32(&functions)) return false;
    for (uint32_t f = 0; f < functions; ++f) {
        std::string function;
        uint32_t uses = 0;
        if (!in->String(&function) || !in->U32(&uses)) return false;
        int32_t index = -1;
        const bool found = Builtin_Find(function.c_str(), &index);
        for (uint32_t u = 0; u < uses; ++u) {
            uint32_t offset = 0;
            if (!in->U32(&offset)) return false;
            // Testing `found` first keeps the index of an unknown function from being written;
            // reading goes on so that the remaining records are consumed.
            if (!found || !Patch(out, int64_t{offset} + 4, static_cast<uint32_t>(index), ~0u)) out->valid = false;
        }
    }
    uint32_t strings = 0;
    if (!in->U32(&strings)) return false;
    for (uint32_t s = 0; s < strings; ++s) {
        std::string text;
        if (!in->String(&text)) return false;
        out->strings.push_back(std::move(text));
    }
    uint32_t returns = 0;
    if (!in->U32(&returns)) return false;
    for (uint32_t r = 0; r < returns; ++r) {
        uint32_t offset = 0;
        if (!in->U32(&offset)) return false;
        // An offset of 12 replaces the whole word at 8, and an offset of 0 gives -4, which Patch
        // refuses.
        if (!Patch(out, int64_t{offset} - 4, kReturnWord, ~0u)) out->valid = false;
    }
    return true;
}

// Borrowed from the expression being run and null outside a watch; WatchSettings sets and restores
// it.
const std::vector<std::string>* s_watchStrings = nullptr;

bool WatchString(uint32_t index, const char** text)
{
    if (s_watchStrings == nullptr || index >= s_watchStrings->size()) return false;
    *text = (*s_watchStrings)[index].c_str();
    return true;
}

// The machine's settings a watch run changes, put back however it ends.
class WatchSettings {
public:
    explicit WatchSettings(const std::vector<std::string>* strings)
        : m_state(g_VM), m_hooks(g_VMDebugHooks), m_strings(s_watchStrings)
    {
        g_VM.stepMode = -1;
        g_VM.breakRequested = false;
        g_VM.debugStringAt = WatchString;
        // The watch runs without the debugger: nothing stops it or services the link.
        g_VMDebugHooks = VMDebugHooks{};
        s_watchStrings = strings;
    }
    ~WatchSettings()
    {
        g_VM.stepMode = m_state.stepMode;
        g_VM.breakRequested = m_state.breakRequested;
        g_VM.debugStringAt = m_state.debugStringAt;
        // The constructor leaves `current` alone, but a run that ends by an exception may not have
        // put it back. Fields not listed here, such as branchCount, keep what the run did to them.
        g_VM.current = m_state.current;
        g_VMDebugHooks = m_hooks;
        s_watchStrings = m_strings;
    }
    WatchSettings(const WatchSettings&) = delete;
    WatchSettings& operator=(const WatchSettings&) = delete;

private:
    VMState m_state;
    VMDebugHooks m_hooks;
    const std::vector<std::string>* m_strings;
};

// Runs the expression; false when the run raised an error.
bool RunWatch(Expression* expression, RValue* result)
{
    VMBuffer buffer(reinterpret_cast<uint8_t*>(expression->words.data()), static_cast<int32_t>(expression->size));
    CCode code(0);
    code.m_pName = "watch";
    code.m_pBytecode = &buffer;
    code.m_pLineInfo = nullptr;
    code.m_entryOffset = 0;
    code.m_pText = "";

    VMContext* running = g_VM.current;
    OVObjectBase* self = nullptr;
    OVObjectBase* other = nullptr;
    OVObjectBase* locals = nullptr;
    if (running != nullptr) {
        self = running->self;
        other = running->other;
        locals = VM_FrameLocals(running);
    } else if (g_WatchScratchSelf != nullptr) {
        // With no frame, self and other are the same instance and locals stay null.
        self = other = g_WatchScratchSelf();
    }

    // Both scopes outlive the try block, so the catch and the pending-exception check still run
    // under them, and the return value is computed before they end.
    WatchSettings settings(&expression->strings);
    ErrorSuppressScope quiet;
    bool failed = false;
    try {
        VM_ExecWatch(&code, self, other, result, locals);
    } catch (OVQWLException& exception) {
        RValue_Release(&exception.value);
        failed = true;
    }
    // A script exception can also be left pending without a C++ throw; clearing it keeps it from
    // surfacing in the game's own code.
    if (JS_ExceptionPending()) {
        JS_SetExceptionPending(false);
        failed = true;
    }
    // Suppressed errors may simply return and let the run finish, as the invalid with reference in
    // DoPushEnv does, so a normal end alone does not prove success.
    return !failed && !quiet.Failed();
}

}  // namespace

bool Debug_EvaluateExpressionAt(const uint8_t** cursor, const uint8_t* end, RValue* result, bool* failed)
{
    // Releases the old value first, so the caller must pass an initialized result.
    RValue_Release(result);
    RValue_InitUnset(result);
    Reader in(*cursor, end);
    Expression expression;
    const bool whole = ReadExpression(&in, &expression);
    *cursor = in.At();
    *failed = true;
    // Truncated input returns false; a whole expression with a bad fix-up returns true with
    // `failed` set, and the caller can read on from the cursor.
    if (!whole || !expression.valid) return whole;
    if (RunWatch(&expression, result)) {
        *failed = false;
    } else {
        // Drops whatever the run stored before it failed.
        RValue_Release(result);
        RValue_InitUnset(result);
    }
    return true;
}

void Debug_EvaluateExpression(const uint8_t* bytes, uint32_t size, RValue* result, bool* failed)
{
    const uint8_t* cursor = bytes;
    // The return value is dropped because truncated bytes also leave `failed` set.
    Debug_EvaluateExpressionAt(&cursor, bytes + size, result, failed);
}
