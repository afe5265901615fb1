// Random keyboard and mouse input from a fixed seed, one frame at a time:
// the mouse moves anywhere on the window and a little past its edges, its
// buttons go down and up, the wheel turns, keys are pressed for a frame
// (typed keys also send their character) and Control is held now and then.
// With Control held, half the presses are the game's own shortcuts, when it
// names some. The same seed gives the same input every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

#include "runner/input/io_window_handlers.h"

class RandomInput {
public:
    static constexpr int32_t kControl = 17;

    // Letters, digits, the arrows, Enter, Escape, Backspace, Tab, Delete,
    // Space, Home, End, Page Up and Down, a few function keys and marks.
    static constexpr int32_t kCommonKeys[] = {'A', 'C', 'D', 'E', 'H', 'I', 'M', 'N', 'O', 'R', 'S', 'V', 'X', 'Z',
                                              '0', '1', '5', '9', 37,  38,  39,  40,  13,  27,  8,   9,   46,  32,
                                              36,  35,  33,  34,  112, 113, 116, 122, 187, 189, 190, 191};

    RandomInput(uint32_t seed, int32_t width, int32_t height, std::span<const int32_t> keys = kCommonKeys,
                std::span<const int32_t> shortcuts = {})
        : m_random(seed), m_width(width), m_height(height), m_keys(keys), m_shortcuts(shortcuts)
    {
    }

    // One frame's input: what was held last frame is let go, then new presses.
    void Feed()
    {
        const int32_t x = Pick(m_width + 40) - 20;
        const int32_t y = Pick(m_height + 40) - 20;
        IO_SetMousePosition(x, y);
        if (m_heldButton != 0 && Pick(3) == 0) {
            IO_MouseUpEvent(m_heldButton, x, y);
            m_heldButton = 0;
        } else if (m_heldButton == 0 && Pick(5) == 0) {
            m_heldButton = Pick(6) == 0 ? 2 : 1;
            IO_MouseDownEvent(m_heldButton, x, y);
        }
        if (Pick(12) == 0) {
            bool handled = false;
            if (Pick(2) == 0)
                IO_MouseWheelUpEvent(0, x, y, &handled);
            else
                IO_MouseWheelDownEvent(0, x, y, &handled);
        }
        const uint32_t modifiers = m_controlHeld ? 4 : 0;
        if (m_heldKey != 0) {
            IO_KeyUpEvent(m_heldKey, modifiers);
            m_heldKey = 0;
        }
        if (m_controlHeld && Pick(3) == 0) {
            IO_KeyUpEvent(kControl, 4);
            m_controlHeld = false;
        } else if (!m_controlHeld && Pick(40) == 0) {
            IO_KeyDownEvent(kControl, 4, false);
            m_controlHeld = true;
        }
        if (Pick(6) == 0) {
            m_heldKey = m_controlHeld && !m_shortcuts.empty() && Pick(2) == 0 ? From(m_shortcuts) : From(m_keys);
            IO_KeyDownEvent(m_heldKey, m_controlHeld ? 4 : 0, false);
            if (!m_controlHeld && m_heldKey >= '0' && m_heldKey <= 'Z') IO_CharEvent(static_cast<uint32_t>(m_heldKey));
        }
    }

    // Lets go of whatever is held, so the input ends quiet.
    void Release()
    {
        if (m_heldButton != 0) IO_MouseUpEvent(m_heldButton, 0, 0);
        if (m_heldKey != 0) IO_KeyUpEvent(m_heldKey, m_controlHeld ? 4 : 0);
        if (m_controlHeld) IO_KeyUpEvent(kControl, 4);
        m_heldButton = m_heldKey = 0;
        m_controlHeld = false;
    }

private:
    int32_t Pick(int32_t below) { return static_cast<int32_t>(m_random() % static_cast<uint32_t>(below)); }
    int32_t From(std::span<const int32_t> keys) { return keys[static_cast<std::size_t>(Pick(static_cast<int32_t>(keys.size())))]; }

    std::mt19937 m_random;
    int32_t m_width;
    int32_t m_height;
    std::span<const int32_t> m_keys;
    std::span<const int32_t> m_shortcuts;
    int32_t m_heldButton = 0;
    int32_t m_heldKey = 0;
    bool m_controlHeld = false;
};
