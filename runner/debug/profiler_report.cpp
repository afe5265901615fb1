// What the profiler hands out: the debugger's export and the text report.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/debug/profiler.h"
#include "runner/script/builtin_table.h"
#include "runner/script/script.h"

namespace {

// The platform the runner reports itself as (os_type 0).
constexpr char kPlatformName[] = "Win32";

// NodeName indexes this by block id, so the order must follow the PROFILE_BLOCK_ values. The array
// size rejects surplus names, but a missing one would compile and leave a null entry.
constexpr const char* kBlockNames[PROFILE_BLOCK_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision",
    "HandleStep", "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists",
    "HandleAlarm", "HandleMouse", "HandleOther", "ParticleSystem_UpdateAll",
    "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process",
    "RoomSpeedSync", "DoAStep", "RoundTrip", "ProfileCode",
    "TickDebugger", "Start_Frame", "End_Frame",
};


// Copies the bytes in the machine's own order. Callers name T explicitly, because it fixes the
// width of the field.
template <typename T>
void Append(std::vector<uint8_t>* out, T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out->insert(out->end(), bytes, bytes + sizeof(T));
}

double Milliseconds(int64_t ns) { return static_cast<double>(ns) / 1e6; }

// One line of the report, at most 1021 characters before its line break.
__attribute__((format(printf, 2, 3))) void DumpLine(FILE* file, const char* format, ...)
{
    char line[1022];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fputs(line, file);
    // Written apart from the text, so a line that was cut still ends properly.
    std::fputc('\n', file);
}

struct ReportRow {
    uint32_t key;
    uint64_t calls;
    uint64_t totalNs;
};

// A quotient that stays 0 when nothing was counted.
double Ratio(double amount, double count) { return count > 0 ? amount / count : 0.0; }

}  // namespace

void Profiler::WriteToBuffer(std::vector<uint8_t>* out)
{
    if (m_activeThisFrame || m_frameCount == 0) {
        // The totals are left alone here and go out with a later reply.
        Append<int32_t>(out, 0);
        return;
    }
    Append<int32_t>(out, m_frameCount);
    Append<float>(out, static_cast<float>(Milliseconds(m_frameTotal)));
    Append<float>(out, static_cast<float>(Milliseconds(m_stepTotal)));
    Append<float>(out, static_cast<float>(Milliseconds(m_wallTotal)));
    Append<int32_t>(out, static_cast<int32_t>(m_nodes.size()));
    // A tree holding only the root still sends its count of 1, but no node records follow it.
    if (m_nodes.size() >= 2) {
        for (const ProfileNode& node : m_nodes) {
            // Repacks the key in decimal: kind 2 with id 345 becomes 200345, and the root stays 0.
            Append<uint32_t>(out, (node.key >> 28) * 100000 + (node.key & PROFILE_ID_MASK));
            Append<uint32_t>(out, static_cast<uint32_t>(node.calls));
            // Sent in microseconds, of which 32 bits hold about 71 minutes.
            Append<uint32_t>(out, static_cast<uint32_t>(node.totalNs / 1000));
            Append<int32_t>(out, node.firstChild);
            Append<int32_t>(out, node.nextSibling);
        }
    }
    Append<uint32_t>(out, 0);
    // Each reply carries what was measured since the previous one.
    m_frameCount = 0;
    m_frameTotal = 0;
    m_stepTotal = 0;
    m_wallTotal = 0;
    // The text report reads the same totals and tree, so after an export it covers only the new
    // period.
    ResetTree();
}

void Profiler::BuildScriptNames()
{
    m_scriptNames.clear();
    const int32_t count = Script_Count();
    for (int32_t i = 0; i < count; ++i) {
        const CScript* script = Script_Get(i);
        if (script == nullptr) continue;
        // Masked like the ids in the node keys, so that NodeName can compare the two directly.
        const auto code = static_cast<uint32_t>(CScript_GetCodeIndex(script)) & PROFILE_ID_MASK;
        m_scriptNames.emplace_back(code, Script_GetName(i));
    }
    // The stable sort keeps scripts with equal code in index order, and the search in NodeName
    // then finds the lowest.
    std::stable_sort(m_scriptNames.begin(), m_scriptNames.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_scriptNamesBuilt = true;
}

// The result may point into scratch, the script name table or a built-in's row, so use it before
// scratch is written again or the names are rebuilt.
const char* Profiler::NodeName(uint32_t key, char* scratch, size_t size) const
{
    const uint32_t kind = key >> 28;
    const uint32_t id = key & PROFILE_ID_MASK;
    if (kind == PROFILE_KIND_BLOCK) {
        std::snprintf(scratch, size, "[%s]", id < PROFILE_BLOCK_COUNT ? kBlockNames[id] : "<?>");
        return scratch;
    }
    if (kind == PROFILE_KIND_SCRIPT) {
        // The binary search needs the sorted table from BuildScriptNames. It yields the first
        // entry not below id, hence the check for an exact match.
        const auto found = std::lower_bound(m_scriptNames.begin(), m_scriptNames.end(), id,
                                            [](const auto& entry, uint32_t wanted) { return entry.first < wanted; });
        return found != m_scriptNames.end() && found->first == id ? found->second.c_str() : "<?>";
    }
    if (kind == PROFILE_KIND_BUILTIN && static_cast<int64_t>(id) < m_builtinCount) {
        const BuiltinFunction* row = Builtin_Row(static_cast<int32_t>(id));
        if (row != nullptr && row->name != nullptr) return row->name;
    }
    return "<?>";
}

bool Profiler::DumpToFile()
{
    if (m_dumpPath == nullptr) return false;
    g_DebugConsole->Output("Dumping profile data to %s\n", m_dumpPath);
    // Each dump replaces the previous report, with totals that have kept growing unless an export
    // reset them.
    FILE* file = std::fopen(m_dumpPath, "w");
    if (file == nullptr) {
        g_DebugConsole->Output("...FAILED to open file\n");
        return false;
    }
    if (!m_scriptNamesBuilt) BuildScriptNames();

    // The same marker under different parents is one row.
    std::vector<ReportRow> rows;
    rows.reserve(m_nodes.size());
    // Starts at 1 to leave out the root, which is never pushed and so has no calls or time.
    for (size_t i = 1; i < m_nodes.size(); ++i) rows.push_back({m_nodes[i].key, m_nodes[i].calls, m_nodes[i].totalNs});
    // Brings equal keys together, since the merge below compares a row only with the last one
    // kept.
    std::sort(rows.begin(), rows.end(), [](const ReportRow& a, const ReportRow& b) { return a.key < b.key; });
    // Counts the rows kept so far. It never passes i, so merging in place overwrites no unread
    // row: keys 5, 5, 7 end as 5, 7 with merged at 2.
    size_t merged = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (merged > 0 && rows[merged - 1].key == rows[i].key) {
            rows[merged - 1].calls += rows[i].calls;
            rows[merged - 1].totalNs += rows[i].totalNs;
        } else {
            rows[merged++] = rows[i];
        }
    }
    rows.resize(merged);
    // Longest total first; rows with equal times stay in key order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ReportRow& a, const ReportRow& b) { return a.totalNs > b.totalNs; });

    const auto frames = static_cast<double>(m_frameCount);
    const double frameMs = Milliseconds(m_frameTotal);
    DumpLine(file, "%s (%s)", g_GameFile != nullptr ? g_GameFile : "", kPlatformName);
    DumpLine(file, "%-30s %d", "Frame Count:", m_frameCount);
    // The fraction is dropped: 16.9 ms prints as 16.
    DumpLine(file, "%-30s %d", "Frame total ms:", static_cast<int32_t>(frameMs));
    DumpLine(file, "%-30s %.2f", "Average frame time(ms):", Ratio(frameMs, frames));
    DumpLine(file, "%-30s %.2f", "Average step time(ms):", Ratio(Milliseconds(m_stepTotal), frames));
    DumpLine(file, "%s", "");
    DumpLine(file, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    // Shared by all rows, which works because DumpLine has written the name out before the next
    // NodeName call.
    char scratch[64];
    for (const ReportRow& row : rows) {
        const double microseconds = static_cast<double>(row.totalNs) / 1000.0;
        const auto calls = static_cast<double>(row.calls);
        // For 6,000,000 ns in 3 calls over 2 frames this prints 3.000 ms per frame, 2.000 ms per
        // call and 1.500 calls per frame.
        DumpLine(file, "%-50s %-12.3f %-12.3f %.3f", NodeName(row.key, scratch, sizeof scratch),
                 Ratio(microseconds, frames) * 0.001, Ratio(microseconds, calls) * 0.001, Ratio(calls, frames));
    }
    std::fclose(file);
    return true;
}
