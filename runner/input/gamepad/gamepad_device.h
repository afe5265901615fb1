// One gamepad slot's device: button, axis and hat values of this step and
// the step before, and the rules game code reads them by (dead zone,
// button threshold, pressed and released edges, axis halves read as
// buttons). The back ends fill it every step and say when it is connected.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/value/value.h"

struct GamepadMapping;

// Device input codes: an index in bits 0-11, and these flags.
enum GamepadInputCodeBits : int32_t {
    GAMEPAD_CODE_INDEX_MASK = 0x0FFF,
    // Button reads: the index names an axis read as a button; AxisValue: a
    // button read as an axis.
    GAMEPAD_CODE_CROSS = 0x1000,
    GAMEPAD_CODE_NEGATIVE_HALF = 0x2000,  // with CROSS in button reads
    GAMEPAD_CODE_IGNORED = 0x4000,        // cleared by button reads
    GAMEPAD_CODE_INVERTED = 0x8000,       // AxisValue: the axis read inverted
};

struct GamepadOption {
    std::string name;
    RValue value{};
    bool set = false;
};

class GamepadDevice {
public:
    GamepadDevice(int32_t buttonCount, int32_t axisCount);
    ~GamepadDevice();
    GamepadDevice(const GamepadDevice&) = delete;
    GamepadDevice& operator=(const GamepadDevice&) = delete;

    // Each reads 0 while the pad is not connected.
    int32_t ButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t AxisCount() const { return m_connected ? m_axisCount : 0; }
    int32_t HatCount() const { return m_connected ? m_hatCount : 0; }

    // -1 to 1 with the dead zone applied; 0 for a negative or unknown code.
    float AxisValue(int32_t code) const;
    bool ButtonDown(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    // The hat's bits (1 up, 2 right, 4 down, 8 left); 0 for an unknown hat.
    int32_t HatValue(int32_t hat) const;

    // The step's new values: the current ones become the previous ones, and
    // a given array (null: none) becomes current.
    void Update(const float* buttons, const float* axes);
    void Update(const float* buttons, const float* axes, const int32_t* hats);
    // A count that changed reallocates both arrays of its kind, keeping
    // values up to the smaller size.
    void Resize(int32_t buttonCount, int32_t axisCount);
    void Resize(int32_t buttonCount, int32_t axisCount, int32_t hatCount);

    // A change posts "gamepad discovered" or "gamepad lost"; while
    // disconnected every value reads 0 and the options are emptied.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected; }

    void SetDescription(const char* text);
    const char* GetDescription() const { return m_description; }
    // Writes the GUID text and takes the database's mapping for it.
    void SetGUID(const uint8_t guid[16]);
    // Null when the pad has none.
    const char* GetGUID() const { return m_guid.empty() ? nullptr : m_guid.c_str(); }

    // The device owns the mapping parsed from the text (none when it does not parse).
    void SetMappingFromString(const char* text);
    void ClearMapping();
    const GamepadMapping* GetMapping() const { return m_mapping; }
    // False without a mapping.
    bool GetMappingString(std::string* text) const;
    // The database is dropping its mappings: a device holding one lets go.
    void ForgetDatabaseMapping();

    void SetVibration(float left, float right);
    float VibrationLeft() const { return m_vibrationLeft; }
    float VibrationRight() const { return m_vibrationRight; }
    void SetColour(int32_t /*colour*/) {}

    float ButtonThreshold() const { return m_buttonThreshold; }
    void SetButtonThreshold(float threshold) { m_buttonThreshold = threshold; }
    float AxisDeadZone() const { return m_axisDeadZone; }
    void SetAxisDeadZone(float deadZone) { m_axisDeadZone = deadZone; }

    GamepadOption* FindOption(const char* name);
    bool SetOption(const char* name, const RValue* value);

private:
    // A button code's value now (previous: the step before).
    float ReadButton(int32_t code, bool previous) const;
    void ClearValues();

    bool m_connected = false;
    int32_t m_buttonCount;
    int32_t m_axisCount;
    int32_t m_hatCount = 0;
    std::vector<float> m_previousButtons;
    std::vector<float> m_buttons;
    std::vector<float> m_axes;
    std::vector<float> m_previousAxes;
    std::vector<int32_t> m_hats;
    std::vector<int32_t> m_previousHats;
    GamepadMapping* m_mapping = nullptr;
    std::string m_guid;
    float m_buttonThreshold = 0.5f;
    float m_axisDeadZone = 0.0f;
    float m_vibrationLeft = 0.0f;
    float m_vibrationRight = 0.0f;
    char m_description[512] = {};
    std::vector<GamepadOption> m_options;
};
