#pragma once
// Dear ImGui 1.86 reads the keyboard once a frame, as the state the key events left it in: a key pressed
// and released between two frames (a short tap while frames are slow) is never seen down, and a Return
// or a Ctrl+A is lost. The window's key and character events wait here instead, and each frame takes
// at most one change of each key, so a press and its release reach the GUI in different frames.
// Plain data: no window, no GUI.
#include <cstdint>
#include <deque>
#include <vector>

struct KeyEvent {
    enum class Kind : uint8_t { Key, Char };
    Kind kind = Kind::Key;
    int key = 0; // a Key event: GLFW's key, scancode, action and modifier bits
    int scancode = 0;
    int action = 0;
    int mods = 0;
    unsigned int codepoint = 0; // a Char event: the character typed
};

class KeyEventQueue {
public:
    void pushKey(int key, int scancode, int action, int mods);
    void pushChar(unsigned int codepoint);

    // This frame's events in the order they came: every one up to the first that would change a key
    // already changed in this frame, which starts the next frame's. Characters go with the key events
    // around them; a repeat changes nothing.
    std::vector<KeyEvent> takeFrame();
    bool empty() const { return mEvents.empty(); }

private:
    std::deque<KeyEvent> mEvents;
};
