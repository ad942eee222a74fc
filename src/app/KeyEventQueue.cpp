/*
 * Holds key and character events in arrival order and releases them in batches, ending a batch
 * before a second press or release of the same key.
 */
#include "app/KeyEventQueue.h"

#include <algorithm>

#include <GLFW/glfw3.h>

void KeyEventQueue::pushKey(int key, int scancode, int action, int mods) {
    mEvents.push_back({KeyEvent::Kind::Key, key, scancode, action, mods, 0});
}

void KeyEventQueue::pushChar(unsigned int codepoint) {
    KeyEvent event;
    event.kind = KeyEvent::Kind::Char;
    event.codepoint = codepoint;
    mEvents.push_back(event);
}

std::vector<KeyEvent> KeyEventQueue::takeFrame() {
    std::vector<KeyEvent> frame;
    std::vector<int> changed; // the keys pressed or released in this frame
    while (!mEvents.empty()) {
        const KeyEvent& event = mEvents.front();
        const bool change = event.kind == KeyEvent::Kind::Key && event.action != GLFW_REPEAT;
        if (change) {
            // Press A, release A, press B: the first call returns the press of A, the next the
            // other two.
            if (std::find(changed.begin(), changed.end(), event.key) != changed.end()) break;
            changed.push_back(event.key);
        }
        frame.push_back(event);
        mEvents.pop_front();
    }
    return frame;
}
