// The byte-only buffer: u8 reads and writes with no alignment, growth or
// wrapping, for byte streams.
#include "runner/buffers/buffer.h"
#include "runner/script/argument_getters.h"

// Reads and writes single unsigned bytes at the position or at a given offset, refusing other data
// types and places outside the size; Write and Read advance the position only on success, while
// Peek and Poke leave it alone.
int32_t Buffer_Fast::Write(int32_t dataType, const RValue* value)
{
    if (dataType != BUFFER_U8) return BUFFER_ONLY_U8;
    if (m_position < 0 || m_position >= m_size) return BUFFER_NO_ROOM;
    if (m_position >= m_usedSize) m_usedSize = m_position + 1;
    m_pData[m_position++] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
    return BUFFER_OK;
}

int32_t Buffer_Fast::Read(int32_t dataType, RValue* out)
{
    // Set first, so a refused read still leaves a defined 0.
    RValue_AssignReal(out, 0);
    if (dataType != BUFFER_U8) return BUFFER_ONLY_U8;
    if (m_position < 0 || m_position >= m_size) return BUFFER_NO_ROOM;
    RValue_AssignReal(out, m_pData[m_position++]);
    return BUFFER_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t dataType, RValue* out)
{
    RValue_AssignReal(out, 0);
    if (dataType == BUFFER_U8 && offset >= 0 && offset < m_size) RValue_AssignReal(out, m_pData[offset]);
}

void Buffer_Fast::Poke(int32_t offset, int32_t dataType, const RValue* value)
{
    if (dataType != BUFFER_U8 || offset < 0 || offset >= m_size) return;
    m_pData[offset] = static_cast<uint8_t>(Arg_GetInt32(value, 0));
    // Poking past the used part extends it to include this byte.
    if (offset >= m_usedSize) m_usedSize = offset + 1;
}
