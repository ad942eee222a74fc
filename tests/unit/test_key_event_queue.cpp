// Key events reach the GUI at most one change of each key a frame, in the order they came, so a tap
// shorter than a frame is still seen down for a frame.
#include <string>
#include <vector>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "app/KeyEventQueue.h"

namespace {

// A frame's events written short: "+A" a press of A, "-A" its release, "*A" a repeat, "'a" a character.
std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& e : events) {
        if (!text.empty()) text += ' ';
        if (e.kind == KeyEvent::Kind::Char) {
            text += '\'';
            text += char(e.codepoint);
            continue;
        }
        text += e.action == GLFW_PRESS ? '+' : e.action == GLFW_RELEASE ? '-' : '*';
        text += e.key == GLFW_KEY_LEFT_CONTROL ? std::string("Ctrl") : std::string(1, char(e.key));
    }
    return text;
}

// Feeds `events` (in the short form above, all between two frames) and returns what each frame takes
// until the queue is empty.
std::vector<std::string> framesOf(const std::vector<std::string>& events) {
    KeyEventQueue queue;
    for (const std::string& e : events) {
        if (e[0] == '\'') {
            queue.pushChar(static_cast<unsigned char>(e[1]));
            continue;
        }
        const int action = e[0] == '+' ? GLFW_PRESS : e[0] == '-' ? GLFW_RELEASE : GLFW_REPEAT;
        const std::string name = e.substr(1);
        const int key = name == "Ctrl" ? GLFW_KEY_LEFT_CONTROL : name[0];
        queue.pushKey(key, 0, action, 0);
    }
    std::vector<std::string> frames;
    for (int frame = 0; frame < 20 && !queue.empty(); ++frame) frames.push_back(describe(queue.takeFrame()));
    EXPECT_TRUE(queue.empty()) << "the queue drains";
    return frames;
}

TEST(KeyEventQueue, GivesEachFrameAtMostOneChangeOfEachKeyInOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> events;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"a tap between two frames is down for one frame", {"+A", "-A"}, {"+A", "-A"}},
        {"Ctrl+A: A is down in a frame with Ctrl down",
         {"+Ctrl", "+A", "-A", "-Ctrl"},
         {"+Ctrl +A", "-A -Ctrl"}},
        {"two keys pressed in one frame are both down in it", {"+A", "+B"}, {"+A +B"}},
        {"two taps of different keys overlap", {"+A", "-A", "+B", "-B"}, {"+A", "-A +B", "-B"}},
        {"a key tapped twice takes four frames", {"+A", "-A", "+A", "-A"}, {"+A", "-A", "+A", "-A"}},
        {"characters go with the key state around them, in order",
         {"+E", "'e", "-E", "+F", "'f", "-F"},
         {"+E 'e", "-E +F 'f", "-F"}},
        {"a repeat is no change", {"+A", "*A", "*A", "-A"}, {"+A *A *A", "-A"}},
        {"nothing typed: no frames", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(framesOf(c.events), c.frames) << c.name;
}

TEST(KeyEventQueue, KeepsWhatTheWindowSaidOfEachKey) {
    KeyEventQueue queue;
    queue.pushKey(GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_CONTROL);
    queue.pushChar(0x00e9); // é
    const std::vector<KeyEvent> frame = queue.takeFrame();
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].kind, KeyEvent::Kind::Key);
    EXPECT_EQ(frame[0].key, GLFW_KEY_A);
    EXPECT_EQ(frame[0].scancode, 38);
    EXPECT_EQ(frame[0].action, GLFW_PRESS);
    EXPECT_EQ(frame[0].mods, GLFW_MOD_CONTROL);
    EXPECT_EQ(frame[1].kind, KeyEvent::Kind::Char);
    EXPECT_EQ(frame[1].codepoint, 0x00e9u);
    EXPECT_TRUE(queue.takeFrame().empty());
}

} // namespace
