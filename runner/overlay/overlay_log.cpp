// The log text the Log window shows: every line of the process consoles.
#include <cstring>
#include <imgui.h>

#include "runner/overlay/overlay.h"

namespace {

std::mutex s_logMutex;

ImGuiTextBuffer& Text()
{
    // Never destroyed: printing threads may append while the process ends.
    static ImGuiTextBuffer* text = new ImGuiTextBuffer();
    return *text;
}

// The first line break whose following position lies beyond cut ("\r\n"
// and "\n\r" count as one break); the position after it, or 0.
int32_t StartAfterCut(const char* text, int32_t length, int32_t cut)
{
    for (int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        int32_t next = i + 1;
        if (next < length && (text[next] == '\r' || text[next] == '\n') && text[next] != c) ++next;
        if (next > cut) return next;
        i = next - 1;
    }
    return 0;
}

}  // namespace

std::mutex& Overlay_LogMutex() { return s_logMutex; }
ImGuiTextBuffer& Overlay_LogText() { return Text(); }

void Overlay_ClearLog()
{
    std::lock_guard lock(s_logMutex);
    Text().clear();
}

void DebugOverlay_AppendLog(const char* line)
{
    if (line == nullptr) return;
    std::lock_guard lock(s_logMutex);
    ImGuiTextBuffer& text = Text();
    text.append(line);
    const int32_t length = text.size();
    if (length <= OVERLAY_LOG_LIMIT) return;
    const int32_t cut = length - OVERLAY_LOG_LIMIT;
    // Whole lines go, never part of one: while the tail past the cut holds
    // no line break, nothing is removed and the text grows.
    const int32_t start = StartAfterCut(text.begin(), length, cut);
    if (start == 0) return;
    ImVector<char>& buffer = text.Buf;
    // The rest, terminator included, moves to the front.
    std::memmove(buffer.Data, buffer.Data + start, static_cast<size_t>(length - start + 1));
    buffer.resize(length - start + 1);
}
