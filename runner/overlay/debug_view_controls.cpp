// The debug controls' drawing and their reading and writing of the values.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <imgui.h>
#include <json-c/json.h>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/debug/debug_refs.h"
#include "runner/events/overlay_callbacks.h"
#include "runner/lang/type_builtins.h"
#include "runner/overlay/debug_views.h"
#include "runner/overlay/overlay_text.h"

namespace {

// Holds a read value and frees it.
struct ReadValue {
    RValue value;
    bool ok;
    explicit ReadValue(const DBGBound& control) { ok = control.Read(&value); }
    ~ReadValue() { RValue_Free(&value); }
    // Not copyable, because two holders of one value would both free it.
    ReadValue(const ReadValue&) = delete;
    ReadValue& operator=(const ReadValue&) = delete;
};

void WriteReal(const DBGBound& control, double real)
{
    RValue value;
    RValue_InitReal(&value, real);
    // No free is needed afterwards, as a real owns no memory.
    control.Write(&value);
}

// The rounded component: an edit round-trips every byte it did not touch.
int64_t Byte(float component) { return std::lround(static_cast<double>(component) * 255.0) & 0xFF; }

}  // namespace

// Puts the label in the left column and leaves the widget to be drawn in the right one, greyed out
// when the value could not be read. Each call needs its EndLabelled, or the disabled state and the
// columns run on into the next control.
void DBGBound::BeginLabelled(bool readable) const
{
    ImGui::TextUnformatted(label.c_str());
    ImGui::NextColumn();
    ImGui::BeginDisabled(!readable);
}

void DBGBound::EndLabelled()
{
    // ImGui answers for the item submitted last, so the rectangle has to be taken right after the
    // widget is drawn.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    widgetRect[0] = min.x;
    widgetRect[1] = min.y;
    widgetRect[2] = max.x;
    widgetRect[3] = max.y;
    ImGui::EndDisabled();
    ImGui::NextColumn();
}

DBGButton::DBGButton(const char* label, int32_t ref, int32_t width, int32_t height)
    : DBGBound(label, ref), width(width), height(height)
{
    // Marks a control without a label column. DBGSection::Draw compares this with its mask to
    // choose between one and two columns.
    columnMode = 1;
}

void DBGButton::Draw()
{
    ReadValue read(*this);
    const bool callable = read.ok && Value_IsCallable(&read.value);
    ImGui::BeginDisabled(!callable);
    // The press is handed to DebugOverlay_QueueCallback instead of being called from here, in the
    // middle of drawing.
    if (ImGui::Button(label.c_str(), ImVec2(static_cast<float>(width), static_cast<float>(height))) && callable)
        DebugOverlay_QueueCallback(&read.value, nullptr);
    ImGui::EndDisabled();
}

void DBGCheckBox::Draw()
{
    ReadValue read(*this);
    // Taken from the variable on every draw, so a change made by the game shows up. ImGui then
    // flips `state` in place, and the new state is written back only on a click.
    state = read.ok && RValue_ToBool(&read.value);
    char id[32];
    // ImGui hides what follows "##" but still uses it for the widget's identity. The object's
    // address keeps controls with equal labels apart.
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    if (ImGui::Checkbox(id, &state) && read.ok) {
        RValue value;
        RValue_InitBool(&value, state);
        Write(&value);
    }
    EndLabelled();
}

// The lowest byte is red, then green, blue and alpha: 0x00FF8040 gives red 64/255, green 128/255,
// blue 1 and alpha 0.
void DBGColour_Unpack(int32_t colour, float rgba[4])
{
    const auto bits = static_cast<uint32_t>(colour);
    for (int32_t i = 0; i < 4; ++i) rgba[i] = static_cast<float>((bits >> (8 * i)) & 0xFF) / 255.0f;
}

int64_t DBGColour_Pack(const float rgba[4])
{
    // Worked out in 64 bits, so an alpha of 255 gives 4278190080 and up instead of a negative
    // number.
    return Byte(rgba[3]) << 24 | Byte(rgba[2]) << 16 | Byte(rgba[1]) << 8 | Byte(rgba[0]);
}

void DBGColour::Draw()
{
    ReadValue read(*this);
    float rgba[4];
    // An unreadable colour shows as -1, which is opaque white. ColorEdit3 leaves rgba[3] alone, so
    // the alpha that was read is packed again unchanged.
    DBGColour_Unpack(read.ok ? RValue_ToInt32(&read.value) : -1, rgba);
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    if (ImGui::ColorEdit3(id, rgba) && read.ok) {
        RValue value;
        RValue_InitReal(&value, 0);
        RValue_AssignInt64(&value, DBGColour_Pack(rgba));
        Write(&value);
    }
    EndLabelled();
}

// Splits "Name:number" entries at the commas. An entry without a number takes the previous one
// plus 1, and the first takes 0: "Low:10,High,Max:99" gives 10, 11 and 99.
DBGDropDown::DBGDropDown(const char* label, int32_t ref, const char* items) : DBGBound(label, ref), textForm(true)
{
    std::string text = items != nullptr ? items : "";
    int64_t previous = -1;
    size_t start = 0;
    // The `<=` lets an empty last item count: "a," makes two entries, and an empty text makes one
    // with an empty name and number 0.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        int64_t number = previous + 1;
        if (colon != std::string::npos) {
            // Text that is not a number after the colon reads as 0, and the entries after it count
            // on from there.
            number = std::strtoll(item.c_str() + colon + 1, nullptr, 10);
            item.resize(colon);
        }
        names.push_back(item);
        numbers.push_back(number);
        previous = number;
        start = end + 1;
    }
}

DBGDropDown::DBGDropDown(const char* label, int32_t ref, const RValue* items, const std::vector<std::string>& itemNames)
    : DBGBound(label, ref), textForm(false), names(itemNames)
{
    // One value for each name, so `items` must hold at least that many. The copies belong to the
    // control and are freed by its destructor.
    values.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i) RValue_CopyConstruct(&values[i], &items[i]);
}

DBGDropDown::~DBGDropDown()
{
    for (RValue& value : values) RValue_Free(&value);
}

// The index of the entry that matches the variable. With no match it is 0, so the first entry is
// shown, but the variable keeps its value until the user picks something.
int32_t DBGDropDown::Current(const RValue* value) const
{
    if (textForm) {
        const double real = RValue_ToReal(value);
        for (size_t i = 0; i < numbers.size(); ++i)
            if (static_cast<double>(numbers[i]) == real) return static_cast<int32_t>(i);
        return 0;
    }
    for (size_t i = 0; i < values.size(); ++i)
        if (RValue_Compare(&values[i], value, g_MathEpsilon, false) == 0) return static_cast<int32_t>(i);
    return 0;
}

void DBGDropDown::Draw()
{
    ReadValue read(*this);
    int32_t current = read.ok ? Current(&read.value) : 0;
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    // With no entries there is nothing to index, so the combo is left out while the label and
    // columns are still completed.
    if (!names.empty()) {
        auto getter = [](void* data, int index, const char** out) {
            *out = (*static_cast<std::vector<std::string>*>(data))[static_cast<size_t>(index)].c_str();
            return true;
        };
        // The 4 is how many entries the open list shows before it scrolls. `current` is then an
        // index into `names`, and into `numbers` or `values`, which are equally long.
        if (ImGui::Combo(id, &current, getter, &names, static_cast<int>(names.size()), 4) && read.ok) {
            if (textForm) {
                WriteReal(*this, static_cast<double>(numbers[static_cast<size_t>(current)]));
            } else {
                RValue chosen;
                RValue_CopyConstruct(&chosen, &values[static_cast<size_t>(current)]);
                Write(&chosen);
                RValue_Free(&chosen);
            }
        }
    }
    EndLabelled();
}

// A spacing of -1 asks ImGui for its default gap.
void DBGSameLine::Draw() { ImGui::SameLine(0.0f, -1.0f); }

void DBGSlider::Draw()
{
    ReadValue read(*this);
    float value = read.ok ? static_cast<float>(RValue_AsReal(&read.value)) : 0.0f;
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    // Written back only when the slider is moved. Showing a value therefore does not round it to
    // float in the variable.
    if (ImGui::SliderFloat(id, &value, static_cast<float>(minimum), static_cast<float>(maximum), "%.3f") && read.ok)
        WriteReal(*this, static_cast<double>(value));
    EndLabelled();
}

void DBGSliderInt::Draw()
{
    ReadValue read(*this);
    int value = read.ok ? RValue_ToInt32(&read.value) : 0;
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    if (ImGui::SliderInt(id, &value, Real_TruncateToInt32(minimum), Real_TruncateToInt32(maximum), "%d") && read.ok)
        WriteReal(*this, static_cast<double>(value));
    EndLabelled();
}

// `ref` below 0 means the fixed text in `label`, otherwise the text is read through the reference
// at each draw. Like the button it takes the full width, without a label column.
DBGText::DBGText(const char* text, int32_t ref) : label(text != nullptr ? text : ""), ref(ref) { columnMode = 1; }

void DBGText::Draw()
{
    if (ref < 0) {
        ImGui::TextUnformatted(label.c_str());
        return;
    }
    RValue value;
    const DbgRef* record = DbgRef_Find(ref);
    // The value is freed only in this branch, after a successful read.
    if (record != nullptr && DbgRef_Get(record, &value)) {
        ImGui::TextUnformatted(Overlay_ValueText(&value).c_str());
        RValue_Free(&value);
    } else {
        ImGui::TextUnformatted("Unable to evaluate");
    }
}

// Only the first character decides, and in lower case: "int" and "d" give an integer, "real",
// "float" and "g" a real. Anything else, an empty text included, gives a string.
int32_t DBGTextInput_KindOf(const char* type)
{
    const char first = type != nullptr ? type[0] : 's';
    if (first == 'd' || first == 'i') return DBGTextInput::KIND_INTEGER;
    if (first == 'f' || first == 'g' || first == 'r') return DBGTextInput::KIND_REAL;
    return DBGTextInput::KIND_STRING;
}

void DBGTextInput::Commit(const char* text) const
{
    RValue value;
    // Starts as a real so that the assigning calls below find an initialised value to replace.
    RValue_InitReal(&value, 0);
    if (kind == KIND_INTEGER) {
        bool failed = false;
        RValue_AssignInt64(&value, String_ToInt64(text, false, &failed));
    } else if (kind == KIND_REAL) {
        double real = 0.0;
        String_ToReal(text, &real);
        // Narrowed to float before it is stored, so typing 0.1 puts about 0.10000000149 into the
        // variable.
        RValue_AssignReal(&value, static_cast<double>(static_cast<float>(real)));
    } else {
        RValue_SetString(&value, text);
    }
    Write(&value);
    RValue_Free(&value);
}

void DBGTextInput::Draw()
{
    ReadValue read(*this);
    // The unset kind is tested ahead of `ok`, so such a value shows as "unset" and not as the "0"
    // of a failed read.
    const std::string text = RValue_Kind(&read.value) == VALUE_UNSET ? std::string("unset")
                             : read.ok                               ? Overlay_ValueText(&read.value)
                                                                     : std::string("0");
    // Refilled from the variable on every draw. A text longer than the buffer is cut to fit.
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    char id[32];
    std::snprintf(id, sizeof id, "##%p", static_cast<void*>(this));
    BeginLabelled(read.ok);
    // InputText answers true on each edit, not just on Enter, so the variable follows the typing.
    if (ImGui::InputText(id, buffer, sizeof buffer - 1) && read.ok) Commit(buffer);
    EndLabelled();
}

void DBGWatch::Draw()
{
    ReadValue read(*this);
    BeginLabelled(read.ok);
    ImGui::TextUnformatted(read.ok ? Overlay_ValueText(&read.value).c_str() : "Unable to evaluate");
    EndLabelled();
}

void DBGSection::Copy() const
{
    json_object* object = json_object_new_object();
    for (DBGControl* control = first; control != nullptr; control = control->next) control->SaveToJson(object);
    // The string belongs to the JSON object, so it goes to the clipboard before the object is
    // released.
    ImGui::SetClipboardText(json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY));
    json_object_put(object);
}

void DBGSection::Draw()
{
    // The two buttons lie on top of the header, and without this flag the header would take their
    // clicks.
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_AllowItemOverlap;
    if (openAtFirst) flags |= ImGuiTreeNodeFlags_DefaultOpen;
    const bool open = ImGui::CollapsingHeader(label.c_str(), flags);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Counted from the right edge: two buttons 60 wide with a gap of 2 make 122. Both come before
    // the test of `open`, so a folded section can be copied and pasted too.
    ImGui::SameLine(right - 122.0f);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) Copy();
    ImGui::SameLine(right - 60.0f);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20))) Paste(ImGui::GetClipboardText());
    if (!open) return;
    uint32_t previous = 1;
    for (DBGControl* control = first; control != nullptr; control = control->next) {
        ImGui::PushID(static_cast<int>(control->id));
        // The layout changes only where a masked bit differs from the control before, so a run of
        // labelled controls shares one pair of columns. A control with a masked bit set gets one
        // column, the others two. `previous` starts at 1, matching the single column a section
        // begins with.
        if ((columnMask & (control->columnMode ^ previous)) != 0)
            ImGui::Columns((columnMask & control->columnMode) != 0 ? 1 : 2, nullptr, true);
        previous = control->columnMode;
        control->Draw();
        ImGui::PopID();
    }
    // Back to one column, so that the next section's header is not drawn inside this one's
    // columns.
    ImGui::Columns(1);
}

void DBGView::Draw()
{
    // Applied once only, as is the size below, so the user can move and resize the window
    // afterwards. With -1 for both, ImGui chooses the place.
    if (!(x == -1 && y == -1))
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Once);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)), ImGuiCond_Once);
    ImGui::SetNextWindowCollapsed(collapsed, ImGuiCond_Always);
    if (!visible) return;
    // The window's close button clears `visible`, and the view is then skipped by the test above.
    if (ImGui::Begin(name.c_str(), &visible)) {
        ImGui::BeginChild("##Sections");
        for (DBGSection* section = first; section != nullptr; section = static_cast<DBGSection*>(section->next)) {
            ImGui::PushID(static_cast<int>(section->id));
            section->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    // Has to be asked between Begin and End. The answer is fed back at the next draw, so folding
    // done by the user lasts although the state is set every time.
    collapsed = ImGui::IsWindowCollapsed();
    // ImGui wants End even when Begin answers false, unlike the child window, which is opened only
    // inside the branch.
    ImGui::End();
}

void DebugView_DrawAll()
{
    // `nextView` is read after the view has been drawn, so drawing must not free the view.
    for (DBGView* view = DebugView_First(); view != nullptr; view = view->nextView) view->Draw();
}
