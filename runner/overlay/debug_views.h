// The game's own debug panels: views (each a window of the overlay), sections
// in them (collapsible headers) and controls in the sections, each control
// bound to a game variable through a dbgref (runner/debug/debug_refs.h).
// The last view is the current one and its last section the current
// section; new controls go to the end of it, a view "Default" and a section
// "Default" being made when there is none. A control whose reference cannot
// be read is shown disabled with a default and writes nothing. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/routines.h"
#include "runner/core/value/value.h"

struct json_object;

struct DBGControl {
    DBGControl();
    virtual ~DBGControl() = default;
    DBGControl(const DBGControl&) = delete;
    DBGControl& operator=(const DBGControl&) = delete;
    virtual void Draw() = 0;
    virtual void SaveToJson(json_object* /*object*/) {}
    virtual void LoadFromJson(const char* /*key*/, json_object* /*value*/) {}

    DBGControl* next = nullptr;
    DBGControl* prev = nullptr;
    uint32_t columnMode = 0;  // 1: spans the section; 0: label column and widget column
    uint32_t id;
    uint32_t columnMask = 1;
};

// A control bound to one reference, with a label.
struct DBGBound : DBGControl {
    DBGBound(const char* label, int32_t ref);
    void SaveToJson(json_object* object) override;
    void LoadFromJson(const char* key, json_object* value) override;
    // Reads the value into out (undefined when it cannot be read).
    bool Read(RValue* out) const;
    void Write(RValue* value) const;
    // The label, then the widget's column; BeginDisabled while unreadable.
    void BeginLabelled(bool readable) const;
    void EndLabelled();

    std::string label;
    int32_t ref;
    // Where the widget was drawn last, in interface pixels: left, top, right, bottom.
    float widgetRect[4] = {};
};

struct DBGButton final : DBGBound {
    DBGButton(const char* label, int32_t ref, int32_t width, int32_t height);
    void Draw() override;
    void SaveToJson(json_object*) override {}
    void LoadFromJson(const char*, json_object*) override {}
    int32_t width, height;
};
struct DBGCheckBox final : DBGBound {
    using DBGBound::DBGBound;
    void Draw() override;
    bool state = false;
};
struct DBGColour final : DBGBound {
    using DBGBound::DBGBound;
    void Draw() override;
};
// The value a colour edit writes: the edited red, green and blue, the old alpha.
int64_t DBGColour_Pack(const float rgba[4]);
void DBGColour_Unpack(int32_t colour, float rgba[4]);

struct DBGDropDown final : DBGBound {
    // Text form: "name[:value],..."; an item without a value follows the previous one.
    DBGDropDown(const char* label, int32_t ref, const char* items);
    // Array form: values and their names.
    DBGDropDown(const char* label, int32_t ref, const RValue* values, const std::vector<std::string>& names);
    ~DBGDropDown() override;
    void Draw() override;
    int32_t Current(const RValue* value) const;
    bool textForm;
    std::vector<std::string> names;
    std::vector<int64_t> numbers;  // text form
    std::vector<RValue> values;    // array form, references taken
};
struct DBGSameLine final : DBGControl {
    DBGSameLine() { columnMode = 1; }
    void Draw() override;
};
struct DBGSlider : DBGBound {
    DBGSlider(const char* label, int32_t ref, double minimum, double maximum)
        : DBGBound(label, ref), minimum(minimum), maximum(maximum)
    {
    }
    void Draw() override;
    double minimum, maximum;
};
struct DBGSliderInt final : DBGSlider {
    using DBGSlider::DBGSlider;
    void Draw() override;
};
struct DBGSprite final : DBGBound {
    DBGSprite(const char* label, int32_t spriteRef, int32_t imageRef, int32_t width, int32_t height);
    void Draw() override;
    void SaveToJson(json_object* object) override;
    void LoadFromJson(const char* key, json_object* value) override;
    int32_t imageRef, width, height;
};
struct DBGText final : DBGControl {
    DBGText(const char* text, int32_t ref);
    void Draw() override;
    std::string label;
    int32_t ref;  // -1: fixed text
};
struct DBGTextInput final : DBGBound {
    enum Kind : int32_t { KIND_STRING = 1, KIND_INTEGER = 2, KIND_REAL = 3 };
    DBGTextInput(const char* label, int32_t ref, int32_t kind) : DBGBound(label, ref), kind(kind) {}
    void Draw() override;
    // An edited text written as the kind says.
    void Commit(const char* text) const;
    char buffer[1024] = {};
    int32_t kind;
};
// A type text's kind: "d..." or "i..." integer, "f", "g" or "r..." real, else string.
int32_t DBGTextInput_KindOf(const char* type);
struct DBGWatch final : DBGBound {
    using DBGBound::DBGBound;
    void Draw() override;
    void SaveToJson(json_object*) override {}
    void LoadFromJson(const char*, json_object*) override {}
};
// A line of the Log window's history; draws nothing.
struct LogText final : DBGControl {
    explicit LogText(const char* text) : text(text) {}
    void Draw() override {}
    std::string text;
};

struct DBGSection final : DBGControl {
    DBGSection(const char* label, bool open) : label(label), openAtFirst(open) {}
    ~DBGSection() override;
    void Draw() override;
    void Copy() const;
    void Paste(const char* text) const;
    std::string label;
    DBGControl* first = nullptr;
    DBGControl* last = nullptr;
    bool openAtFirst;
};

struct DBGView final : DBGControl {
    DBGView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
    ~DBGView() override;
    void Draw() override;
    std::string name;
    bool visible;
    bool collapsed = false;
    int32_t x, y, width, height;
    DBGSection* first = nullptr;
    DBGSection* last = nullptr;
    DBGView* nextView = nullptr;
    DBGView* prevView = nullptr;
};

DBGView* DebugView_First();
DBGView* DebugView_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
DBGSection* DebugView_AddSection(const char* name, bool open);
// Appends to the current section and opens the overlay and its DebugView window.
void DebugView_AddControl(DBGControl* control);
bool DebugView_DeleteView(DBGView* view);
bool DebugView_DeleteSection(DBGSection* section);
// Every view goes (the run's end, tests).
void DebugView_DeleteAll();
// Draws every view (the DebugView window's content).
void DebugView_DrawAll();

// The dbg_* built-ins.
void F_DbgView(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgViewDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSection(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSectionDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgButton(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgCheckbox(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgColour(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgDropDown(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSameLine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSlider(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSliderInt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgSprite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgText(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgTextInput(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgWatch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_DbgAddFontGlyphs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
