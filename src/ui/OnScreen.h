#pragma once
// Keeps a GUI window reachable whatever the size of the program's window: a window that does not fit is
// moved inside the display, and goes back to where the user left it once the display has room again (a
// minimised window, or a small one for a while, loses nothing). Needs a Dear ImGui frame begun.

// Before Begin: the window keeps the width it has (`firstWidth` the first time) and its height fits its
// content, but no taller than the display: it scrolls inside then.
void fitNextWindowToDisplay(const char* name, float firstWidth);

// Right after Begin: moves the current window so that it lies inside the display, its title bar first
// when it is larger than the display. Nothing moves while the display is empty (minimised).
void keepWindowOnScreen();
