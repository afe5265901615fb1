/*
 * Holds the state of one pad and answers reads from it. A back end hands in fresh values through
 * Update, which keeps the previous set beside the current one, and pressed and released come from
 * comparing the two. Codes may carry flags that let a button read an axis or an axis read a
 * button. The dead zone and threshold are applied on reading, so a changed setting affects values
 * already stored. A device owns a mapping parsed for it alone and merely points at one from the
 * database.
 */
#include "runner/input/gamepad/gamepad_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "runner/core/console.h"
#include "runner/input/gamepad/gamepad_database.h"
#include "runner/input/gamepad/gamepad_mapping.h"
#include "runner/input/gamepad/gamepad_slots.h"

namespace {

template <typename T>
void ResizePadValues(std::vector<T>* values, int32_t count)
{
    values->resize(static_cast<size_t>(std::max(count, 0)), T{});
}

template <typename T>
void ZeroPadValues(std::vector<T>* values)
{
    std::fill(values->begin(), values->end(), T{});
}

}  // namespace

GamepadDevice::GamepadDevice(int32_t buttonCount, int32_t axisCount)
    : m_buttonCount(std::max(buttonCount, 0)), m_axisCount(std::max(axisCount, 0))
{
    ResizePadValues(&m_previousButtons, m_buttonCount);
    ResizePadValues(&m_buttons, m_buttonCount);
    ResizePadValues(&m_axes, m_axisCount);
    ResizePadValues(&m_previousAxes, m_axisCount);
}

GamepadDevice::~GamepadDevice()
{
    // Frees the mapping if the device owns it. One from the database is only let go, so the order
    // of deletion matters: the flag that tells them apart lies in the mapping.
    ClearMapping();
    for (GamepadOption& option : m_options) RValue_Release(&option.value);
}

float GamepadDevice::AxisValue(int32_t code) const
{
    // Tested first, since a negative number has its high bits set and would look like a code full
    // of flags.
    if (code < 0) return 0.0f;
    // On an axis read, this flag means the number names a button. Its value is returned as stored,
    // with no dead zone.
    if ((code & GAMEPAD_CODE_CROSS) != 0) {
        const int32_t index = code & ~GAMEPAD_CODE_CROSS;
        return index < m_buttonCount ? m_buttons[static_cast<size_t>(index)] : 0.0f;
    }
    const int32_t index = code & ~GAMEPAD_CODE_INVERTED;
    if (index >= m_axisCount) return 0.0f;
    const float v = m_axes[static_cast<size_t>(index)];
    // Inversion is kept apart from the deflection's own sign and multiplied in at the end, so the
    // dead zone treats both directions alike.
    const float s = (code & GAMEPAD_CODE_INVERTED) != 0 ? -1.0f : 1.0f;
    const float dz = m_axisDeadZone;
    if (dz <= 0.0f) return v * s;
    const float magnitude = std::fabs(v);
    const float sign = v >= 0.0f ? 1.0f : -1.0f;
    // A dead zone of 1 or more makes the axis digital: any deflection is a
    // full one, and rest stays 0.
    if (dz >= 1.0f) return v == 0.0f ? 0.0f : sign * s;
    if (magnitude < dz) return 0.0f;
    // Stretches what lies outside the dead zone back to the full range, so there is no jump at its
    // edge. With a dead zone of 0.2, 0.2 gives 0, 0.6 gives 0.5 and 1 gives 1; -0.6 on an inverted
    // axis gives 0.5.
    return (magnitude - dz) / (1.0f - dz) * sign * s;
}

float GamepadDevice::ReadButton(int32_t code, bool previous) const
{
    if (code < 0) return 0.0f;
    // On a button read, the same flag means the number names an axis. Without it, the code is a
    // plain index into the buttons.
    if ((code & GAMEPAD_CODE_CROSS) == 0) {
        if (code >= m_buttonCount) return 0.0f;
        return (previous ? m_previousButtons : m_buttons)[static_cast<size_t>(code)];
    }
    const bool negative = (code & GAMEPAD_CODE_NEGATIVE_HALF) != 0;
    // The flags are stripped before the range check, so only the axis number is compared with the
    // count.
    const int32_t index = code & ~(GAMEPAD_CODE_CROSS | GAMEPAD_CODE_IGNORED | GAMEPAD_CODE_NEGATIVE_HALF);
    if (index >= m_axisCount) return 0.0f;
    const float v = (previous ? m_previousAxes : m_axes)[static_cast<size_t>(index)];
    const float dz = m_axisDeadZone;
    // Each half reads as 0 while the axis is on the other side. With a dead zone of 0.2, -0.6
    // gives 0.6 for the negative half and 0 for the positive one; unlike AxisValue, nothing is
    // stretched.
    if (negative) return v < -dz ? std::fabs(v) : 0.0f;
    return v > dz ? v : 0.0f;
}

bool GamepadDevice::ButtonDown(int32_t code) const { return ReadButton(code, false) >= m_buttonThreshold; }

bool GamepadDevice::ButtonPressed(int32_t code) const
{
    // Both readings use the present threshold. At 0.5, a move from 0.3 to 0.7 counts as pressed,
    // and 0.7 to 0.8 does not.
    return ReadButton(code, false) >= m_buttonThreshold && ReadButton(code, true) < m_buttonThreshold;
}

bool GamepadDevice::ButtonReleased(int32_t code) const
{
    return ReadButton(code, false) < m_buttonThreshold && ReadButton(code, true) >= m_buttonThreshold;
}

float GamepadDevice::ButtonValue(int32_t code) const { return ReadButton(code, false); }

int32_t GamepadDevice::HatValue(int32_t hat) const
{
    return hat >= 0 && hat < m_hatCount ? m_hats[static_cast<size_t>(hat)] : 0;
}

void GamepadDevice::Update(const float* buttons, const float* axes)
{
    // Swapping keeps both buffers: nothing is allocated in a step.
    m_previousButtons.swap(m_buttons);
    // After the swap, m_buttons holds values from two updates ago and must be overwritten. Null
    // means no new reading: the last values are repeated, so nothing counts as pressed or
    // released. A non-null array must hold as many values as the device has buttons.
    if (buttons != nullptr)
        std::copy(buttons, buttons + m_buttonCount, m_buttons.begin());
    else
        m_buttons = m_previousButtons;
    if (m_axisCount > 0) {
        m_previousAxes.swap(m_axes);
        if (axes != nullptr)
            std::copy(axes, axes + m_axisCount, m_axes.begin());
        else
            m_axes = m_previousAxes;
    }
}

void GamepadDevice::Update(const float* buttons, const float* axes, const int32_t* hats)
{
    // Buttons and axes go first through the shorter form; hats then follow the same swap and the
    // same rule for null.
    Update(buttons, axes);
    m_previousHats.swap(m_hats);
    if (hats != nullptr)
        std::copy(hats, hats + m_hatCount, m_hats.begin());
    else
        m_hats = m_previousHats;
}

void GamepadDevice::Resize(int32_t buttonCount, int32_t axisCount)
{
    buttonCount = std::max(buttonCount, 0);
    axisCount = std::max(axisCount, 0);
    // The current and previous lists change size together, since reads check one count for both.
    // Values that still fit are kept, and new places start at 0.
    if (buttonCount != m_buttonCount) {
        m_buttonCount = buttonCount;
        ResizePadValues(&m_buttons, buttonCount);
        ResizePadValues(&m_previousButtons, buttonCount);
    }
    if (axisCount != m_axisCount) {
        m_axisCount = axisCount;
        ResizePadValues(&m_axes, axisCount);
        ResizePadValues(&m_previousAxes, axisCount);
    }
}

void GamepadDevice::Resize(int32_t buttonCount, int32_t axisCount, int32_t hatCount)
{
    Resize(buttonCount, axisCount);
    hatCount = std::max(hatCount, 0);
    if (hatCount != m_hatCount) {
        m_hatCount = hatCount;
        ResizePadValues(&m_hats, hatCount);
        ResizePadValues(&m_previousHats, hatCount);
    }
}

void GamepadDevice::ClearValues()
{
    // The previous values are cleared as well, so a held button does not show up as released after
    // the pad is lost.
    ZeroPadValues(&m_previousButtons);
    ZeroPadValues(&m_buttons);
    ZeroPadValues(&m_axes);
    ZeroPadValues(&m_previousAxes);
    ZeroPadValues(&m_hats);
    ZeroPadValues(&m_previousHats);
    for (GamepadOption& option : m_options) {
        // The entries stay in the list, but their old names no longer find them, and their values
        // are released before being set to undefined.
        option.name.clear();
        RValue_Release(&option.value);
        RValue_InitUndefined(&option.value);
        option.set = false;
    }
}

void GamepadDevice::SetConnected(bool connected)
{
    // An event is posted only when the state changes. The slot number is looked up from the
    // device, so the device should be in the slot table before it is connected.
    if (connected != m_connected) {
        m_connected = connected;
        Gamepad_PostConnectionEvent(connected, Gamepad_SlotOf(this));
    }
    // Outside the test above, so a repeated disconnect clears the values again.
    if (!m_connected) ClearValues();
}

void GamepadDevice::SetDescription(const char* text)
{
    if (text == nullptr || std::strcmp(text, m_description) == 0) return;
    std::strncpy(m_description, text, sizeof m_description - 1);
    // strncpy writes no ending zero when the text fills the space, so the last character is set by
    // hand and longer text is cut.
    m_description[sizeof m_description - 1] = '\0';
}

void GamepadDevice::SetGUID(const uint8_t guid[16])
{
    // Frees a mapping the device owns before the pointer is replaced, which would otherwise lose
    // it.
    ClearMapping();
    char text[33];
    Gamepad_GUIDText(guid, text);
    m_guid = text;
    // The mapping is shared with the database. The cast removes const only to fit the member;
    // ClearMapping does not delete it, because it is marked as in the database.
    m_mapping = const_cast<GamepadMapping*>(Gamepad_FindMapping(guid));
    if (m_mapping == nullptr) g_OutputConsole->Output("No gamepad mapping found for GUID %s\n", text);
}

void GamepadDevice::SetMappingFromString(const char* text)
{
    ClearMapping();
    // The parsed mapping is not pushed into the database, so this device has to delete it. Null or
    // unparsable text leaves the device without a mapping.
    m_mapping = text != nullptr ? Gamepad_ParseMappingString(text) : nullptr;
}

void GamepadDevice::ClearMapping()
{
    if (m_mapping != nullptr && !m_mapping->inDatabase) delete m_mapping;
    m_mapping = nullptr;
}

void GamepadDevice::ForgetDatabaseMapping()
{
    // A mapping the device owns is kept, so one set from a string survives a database reset.
    if (m_mapping != nullptr && m_mapping->inDatabase) m_mapping = nullptr;
}

bool GamepadDevice::GetMappingString(std::string* text) const
{
    if (m_mapping == nullptr) return false;
    *text = GamepadMapping_ToString(*m_mapping);
    return true;
}

void GamepadDevice::SetVibration(float left, float right)
{
    // Not-a-number reads as 0, like anything below the range.
    auto unit = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
    // Only stored here; the controller poll passes it on to the motors. 1.5 becomes 1 and -0.2
    // becomes 0.
    m_vibrationLeft = unit(left);
    m_vibrationRight = unit(right);
}

GamepadOption* GamepadDevice::FindOption(const char* name)
{
    if (name == nullptr) return nullptr;
    for (GamepadOption& option : m_options)
        if (strcasecmp(option.name.c_str(), name) == 0) return &option;
    return nullptr;
}

bool GamepadDevice::SetOption(const char* name, const RValue* value)
{
    GamepadOption* option = FindOption(name);
    // Options are not created here, so a name the device does not list is refused and nothing
    // changes.
    if (option == nullptr) return false;
    // The old value is released first, because the copy is constructed over it without regard to
    // what was there.
    RValue_Release(&option->value);
    RValue_CopyConstruct(&option->value, value);
    option->set = true;
    return true;
}
