// Raw bytes in and out of a buffer: the byte routines of file streams,
// archives and packets, string values, and the one copy routine.
#include <algorithm>
#include <climits>
#include <cstring>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_internal.h"
#include "runner/core/string/string_helpers.h"

namespace {

// Copies `count` bytes in pieces that stop at either range's end and go on
// from its start; `raise` sees the end of every piece. The final destination offset.
template <typename Raise>
int64_t CopyPieces(uint8_t* destination, int64_t destinationSize, int64_t to, const uint8_t* source, int64_t sourceSize,
                   int64_t from, int64_t count, Raise raise)
{
    // Needs `to` inside the destination and `from` inside the source, as both callers' modulo or
    // clamping ensures: each piece is then at least one byte and the loop ends. With a destination
    // of 8, to 6 and count 5 from a long source, the pieces are 2 bytes at 6 and 3 bytes at 0, and
    // the result is 3.
    while (count > 0) {
        const int64_t piece = std::min({count, destinationSize - to, sourceSize - from});
        // memmove, because source and destination may be ranges of the same buffer and overlap.
        std::memmove(destination + to, source + from, static_cast<size_t>(piece));
        // Called before the modulo, so a piece that reaches the end reports the full size and not
        // 0.
        raise(to + piece);
        to = (to + piece) % destinationSize;
        from = (from + piece) % sourceSize;
        count -= piece;
    }
    return to;
}

// The source half of a copy, settled before any byte moves. `from` lies inside the source;
// PlanDestination may still shorten `count`; `sourceWraps` sends the copy down the piecewise path.
struct CopyPlan {
    int64_t from;
    int64_t count;
    bool sourceWraps;
};

// The source side of a copy; false for no source.
bool PlanSource(const uint8_t* source, int32_t sourceSize, int32_t sourceOffset, int32_t count, bool wrapSource,
                CopyPlan* plan)
{
    if (source == nullptr || sourceSize < 1) return false;
    // A negative count asks for as many bytes as the whole source has, whatever the offset.
    plan->count = count < 0 ? sourceSize : count;
    if (wrapSource) {
        plan->from = Buffer_Modulo(sourceOffset, sourceSize);
        // A wrapped source may be read more than once, so the count is not cut. Size 4, offset -1
        // and count 3 give from 3, and 3 + 3 > 4 means it wraps.
        plan->sourceWraps = plan->from + plan->count > sourceSize;
    } else {
        // Without wrapping, an offset past the end lands on the last byte: size 10, offset 25 and
        // count 5 copy one byte from 9.
        plan->from = std::clamp<int64_t>(sourceOffset, 0, sourceSize - 1);
        plan->count = std::min<int64_t>(plan->count, sourceSize - plan->from);
        plan->sourceWraps = false;
    }
    return true;
}

// The destination side on a range that does not grow: the offset, or -1.
int64_t PlanDestination(int32_t destinationSize, int32_t destinationOffset, bool wrapDestination, CopyPlan* plan,
                        bool* destinationWraps)
{
    // An empty destination must leave here, since the modulo below would divide by zero.
    if (destinationSize < 1) return -1;
    if (wrapDestination) {
        const int64_t to = Buffer_Modulo(destinationOffset, destinationSize);
        *destinationWraps = to + plan->count > destinationSize;
        return to;
    }
    const int64_t to = std::max(destinationOffset, 0);
    // Unlike the source side, a start past the end is refused and not clamped.
    if (to >= destinationSize) return -1;
    // `sourceWraps` was worked out from the longer count and may stay true; the piecewise path
    // then still copies the right bytes.
    plan->count = std::min<int64_t>(plan->count, destinationSize - to);
    *destinationWraps = false;
    return to;
}

}  // namespace

int32_t IBuffer::WriteBytes(const void* bytes, int32_t elementSize, int32_t count)
{
    if (bytes == nullptr) return 0;
    // Widened before the multiplication, so two large int32 factors cannot overflow.
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (n <= 0) {
        RaiseUsedSize(m_position);
        return 0;
    }
    const auto* source = static_cast<const uint8_t*>(bytes);
    if (m_type == BUFFER_WRAP) {
        if (m_size < 1 || n > INT32_MAX) return 0;
        const int64_t at = Buffer_Modulo(m_position, m_size);
        const int64_t end = CopyPieces(m_pData, m_size, at, source, n, 0, n, [this](int64_t e) { RaiseUsedSize(e); });
        // A write that ends exactly at the end leaves the position at m_size, not 0; the next
        // modulo brings it back to the start. With size 8 and at 6, 2 bytes leave 8 and 5 bytes
        // leave 3.
        m_position = static_cast<int32_t>(at + n <= m_size ? at + n : end);
        return static_cast<int32_t>(n);
    }
    const int64_t at = std::max(m_position, 0);
    if (m_type == BUFFER_GROW) {
        if (at + n > INT32_MAX) return 0;
        // Grows to exactly the bytes needed. m_pData is read only after this, so the copy goes
        // into the block the buffer has by then.
        if (at + n > m_size && !Resize(static_cast<int32_t>(at + n))) return 0;
    } else {
        if (m_size < 1 || at >= m_size) return 0;
        // The other types keep their size: the write is cut to the room left, and the smaller
        // count returned tells the caller.
        n = std::min<int64_t>(n, m_size - at);
    }
    std::memcpy(m_pData + at, source, static_cast<size_t>(n));
    m_position = static_cast<int32_t>(at + n);
    RaiseUsedSize(m_position);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::ReadBytes(void* destination, int32_t elementSize, int32_t count)
{
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (destination == nullptr || n <= 0) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    if (m_type == BUFFER_WRAP) {
        if (m_size < 1 || n > INT32_MAX) return 0;
        const int64_t at = Buffer_Modulo(m_position, m_size);
        // Roles are swapped for a read: `out` is exactly n bytes long and never wraps, while the
        // buffer is the wrapping source. The returned offset refers to `out`, so the position is
        // worked out separately below.
        const int64_t end = CopyPieces(out, n, 0, m_pData, m_size, at, n, [](int64_t) {});
        (void)end;
        m_position = static_cast<int32_t>(at + n <= m_size ? at + n : (at + n) % m_size);
        return static_cast<int32_t>(n);
    }
    const int64_t at = std::max(m_position, 0);
    // At or past the end nothing is read and the position stays where it is.
    if (at >= m_size) return 0;
    n = std::min<int64_t>(n, m_size - at);
    std::memcpy(out, m_pData + at, static_cast<size_t>(n));
    m_position = static_cast<int32_t>(at + n);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::WriteString(const char* text)
{
    // A null text becomes a one-byte text, so in the buffer it differs from an empty string, which
    // is only its zero byte.
    RValue_SetString(&m_scratch, text != nullptr ? text : "\x04");
    const int32_t result = Write(BUFFER_STRING, &m_scratch);
    RValue_Release(&m_scratch);
    // The scratch value is left undefined, so the next user of m_scratch does not meet a released
    // string.
    RValue_InitUndefined(&m_scratch);
    return result;
}

// Returns a copy that the caller owns, or null when the read left no string in the scratch value.
// The copy is made before the release, which may end the text it points to.
char* IBuffer::ReadString()
{
    Read(BUFFER_STRING, &m_scratch);
    char* copy = nullptr;
    if (RValue_Kind(&m_scratch) == VALUE_STRING && m_scratch.str != nullptr && m_scratch.str->m_pText != nullptr)
        copy = String_Duplicate(m_scratch.str->m_pText);
    RValue_Release(&m_scratch);
    RValue_InitUndefined(&m_scratch);
    return copy;
}

// Returns the destination offset after the last byte, or -1 when there is no source, no room or no
// memory to grow.
int32_t IBuffer::CopyMemoryIn(const uint8_t* source, int32_t sourceSize, int32_t sourceOffset, int32_t count,
                              int32_t destinationOffset, bool growDestination, bool wrapDestination, bool wrapSource)
{
    CopyPlan plan;
    if (!PlanSource(source, sourceSize, sourceOffset, count, wrapSource, &plan)) return -1;
    int64_t to;
    bool destinationWraps = false;
    // Growth takes precedence over wrapping and applies to the grow type alone; other types fall
    // through to the bounded plan even when growth is asked for.
    if (growDestination && m_type == BUFFER_GROW) {
        to = std::max(destinationOffset, 0);
        if (to + plan.count > INT32_MAX) return -1;
        if (to + plan.count > m_size && !Resize(static_cast<int32_t>(to + plan.count))) return -1;
    } else {
        to = PlanDestination(m_size, destinationOffset, wrapDestination, &plan, &destinationWraps);
        if (to < 0) return -1;
    }
    if (!destinationWraps && !plan.sourceWraps) {
        std::memmove(m_pData + to, source + plan.from, static_cast<size_t>(plan.count));
        RaiseUsedSize(to + plan.count);
        return static_cast<int32_t>(to + plan.count);
    }
    // The piecewise offset is taken modulo the size, so a copy ending on the last byte returns 0
    // here and m_size on the straight path above.
    return static_cast<int32_t>(CopyPieces(m_pData, m_size, to, source, sourceSize, plan.from, plan.count,
                                           [this](int64_t end) { RaiseUsedSize(end); }));
}

// The same plan over plain memory: the range never grows and no used size is kept, so the piece
// callback does nothing.
int32_t Buffer_CopyWrapped(uint8_t* destination, int32_t destinationSize, const uint8_t* source, int32_t sourceSize,
                           int32_t sourceOffset, int32_t count, int32_t destinationOffset, bool wrapDestination,
                           bool wrapSource)
{
    CopyPlan plan;
    if (!PlanSource(source, sourceSize, sourceOffset, count, wrapSource, &plan)) return -1;
    if (destination == nullptr) return -1;
    bool destinationWraps = false;
    const int64_t to = PlanDestination(destinationSize, destinationOffset, wrapDestination, &plan, &destinationWraps);
    if (to < 0) return -1;
    if (!destinationWraps && !plan.sourceWraps) {
        std::memmove(destination + to, source + plan.from, static_cast<size_t>(plan.count));
        return static_cast<int32_t>(to + plan.count);
    }
    return static_cast<int32_t>(
        CopyPieces(destination, destinationSize, to, source, sourceSize, plan.from, plan.count, [](int64_t) {}));
}
