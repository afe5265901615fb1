// The debug views' list, sections and the controls' common part.
#include "runner/overlay/debug_views.h"

#include <json-c/json.h>

#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/debug/debug_refs.h"
#include "runner/json/json_convert.h"

namespace {

// Sections and views derive from DBGControl too, so they draw from the same counter as the
// controls. Deleting one doesn't give its number back.
uint32_t s_nextId = 0;
DBGView* s_firstView = nullptr;
DBGView* s_lastView = nullptr;

constexpr int32_t kDefaultWidth = 500;
constexpr int32_t kDefaultHeight = 400;

// Takes item out of a doubly linked list without deleting it or clearing its own links. The link
// fields are parameters because views are chained through nextView and prevView, sections and
// controls through next and prev. Removing A from A, B, C finds no previous item, so first becomes
// B and B's back link becomes null.
template <typename T>
void Unlink(T* item, T*& first, T*& last, T* T::*nextField, T* T::*prevField)
{
    if (item->*prevField != nullptr)
        (item->*prevField)->*nextField = item->*nextField;
    else
        first = item->*nextField;
    if (item->*nextField != nullptr)
        (item->*nextField)->*prevField = item->*prevField;
    else
        last = item->*prevField;
}

}  // namespace

DBGControl::DBGControl() : id(s_nextId++) {}

DBGBound::DBGBound(const char* label, int32_t ref) : ref(ref)
{
    // Only a null label falls back to the reference's name; an empty one is kept as given. With
    // neither, the label stays empty.
    if (label != nullptr) {
        this->label = label;
    } else if (const DbgRef* record = DbgRef_Find(ref); record != nullptr && record->name != nullptr) {
        this->label = record->name;
    }
}

bool DBGBound::Read(RValue* out) const
{
    // Either way out ends up holding a valid value, so callers can convert and free it without
    // looking at the result first.
    const DbgRef* record = DbgRef_Find(ref);
    if (record != nullptr && DbgRef_Get(record, out)) return true;
    RValue_InitUndefined(out);
    return false;
}

void DBGBound::Write(RValue* value) const
{
    if (const DbgRef* record = DbgRef_Find(ref)) DbgRef_Set(record, value);
}

void DBGBound::SaveToJson(json_object* object)
{
    const DbgRef* record = DbgRef_Find(ref);
    RValue value;
    // An unreadable value adds no entry at all, so pasting the text back leaves that variable
    // alone.
    if (record == nullptr || !DbgRef_Get(record, &value)) return;
    const char* name = record->name != nullptr ? record->name : "";
    json_object_object_add(object, name, JSON_FromRValue(name, &value));
    RValue_Free(&value);
}

void DBGBound::LoadFromJson(const char* key, json_object* json)
{
    const DbgRef* record = DbgRef_Find(ref);
    // Every key of the pasted object is offered to every control, so most calls end here. The
    // std::string makes this a comparison of text, not of pointers.
    if (record == nullptr || record->name == nullptr || std::string(record->name) != key) return;
    RValue value;
    JSON_ToRValue(&value, key, json);
    DbgRef_Set(record, &value);
    RValue_Free(&value);
}

DBGSection::~DBGSection()
{
    // The list moves on before the delete, since control->next is gone afterwards. The section
    // owns its controls, which must therefore come from new.
    while (DBGControl* control = first) {
        first = control->next;
        delete control;
    }
}

void DBGSection::Paste(const char* text) const
{
    // Text that doesn't parse gives null and changes nothing; a root that isn't an object is only
    // released.
    json_object* root = text != nullptr ? json_tokener_parse(text) : nullptr;
    if (root == nullptr) return;
    if (json_object_is_type(root, json_type_object)) {
        json_object_object_foreach(root, key, value)
        {
            // No early exit on a match: several controls may share a reference name, and a sprite
            // control answers to two.
            for (DBGControl* control = first; control != nullptr; control = control->next)
                control->LoadFromJson(key, value);
        }
    }
    // Releases the whole tree, including the values handed to the controls, which therefore must
    // not keep them.
    json_object_put(root);
}

DBGView::DBGView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height)
    : name(name != nullptr ? name : ""), visible(visible), x(x), y(y), width(width), height(height)
{
}

DBGView::~DBGView()
{
    while (DBGSection* section = first) {
        first = static_cast<DBGSection*>(section->next);
        delete section;
    }
}

DBGView* DebugView_First() { return s_firstView; }

DBGView* DebugView_AddView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height)
{
    auto* view = new DBGView(name, visible, x, y, width, height);
    view->prevView = s_lastView;
    if (s_lastView != nullptr)
        s_lastView->nextView = view;
    else
        s_firstView = view;
    s_lastView = view;
    return view;
}

DBGSection* DebugView_AddSection(const char* name, bool open)
{
    // Guarantees that s_lastView is set for the code below.
    if (s_lastView == nullptr) DebugView_AddView("Default", true, -1, -1, kDefaultWidth, kDefaultHeight);
    auto* section = new DBGSection(name != nullptr ? name : "", open);
    DBGView* view = s_lastView;
    section->prev = view->last;
    if (view->last != nullptr)
        view->last->next = section;
    else
        view->first = section;
    view->last = section;
    return section;
}

void DebugView_AddControl(DBGControl* control)
{
    // The order of the tests matters: last may only be read once a view is known to exist.
    // DebugView_AddSection makes a missing view itself, so one call covers both cases.
    if (s_lastView == nullptr || s_lastView->last == nullptr) DebugView_AddSection("Default", true);
    DBGSection* section = s_lastView->last;
    control->prev = section->last;
    if (section->last != nullptr)
        section->last->next = control;
    else
        section->first = control;
    section->last = control;
    // The current flags are merged in so that whatever else is switched on stays on.
    DebugOverlay_SetFlags(DebugOverlay_GetFlags() | OVERLAY_FLAG_OPEN | OVERLAY_FLAG_DEBUG_VIEW);
}

bool DebugView_DeleteView(DBGView* target)
{
    // The target is looked up by address and not dereferenced until found, so null or an already
    // removed view just gives false.
    for (DBGView* view = s_firstView; view != nullptr; view = view->nextView) {
        if (view != target) continue;
        Unlink(view, s_firstView, s_lastView, &DBGView::nextView, &DBGView::prevView);
        delete view;
        // Must leave at once: the loop's step would read nextView from the deleted view.
        return true;
    }
    return false;
}

bool DebugView_DeleteSection(DBGSection* target)
{
    for (DBGView* view = s_firstView; view != nullptr; view = view->nextView) {
        // The cast holds because only DebugView_AddSection links items into this chain, and it
        // links sections.
        for (DBGSection* section = view->first; section != nullptr; section = static_cast<DBGSection*>(section->next)) {
            if (section != target) continue;
            // Unlink works on DBGControl pointers, as next and prev belong to that base, while the
            // view keeps DBGSection pointers. The ends are therefore copied out, updated and cast
            // back.
            DBGControl* first = view->first;
            DBGControl* last = view->last;
            Unlink<DBGControl>(section, first, last, &DBGControl::next, &DBGControl::prev);
            view->first = static_cast<DBGSection*>(first);
            view->last = static_cast<DBGSection*>(last);
            delete section;
            return true;
        }
    }
    return false;
}

// Each pass takes the first view off the list, which is what ends the loop. Ids keep counting on
// from where they were.
void DebugView_DeleteAll()
{
    while (s_firstView != nullptr) DebugView_DeleteView(s_firstView);
}
