#pragma once
// Keeps a GUI window reachable whatever the size of the program's window: a position remembered from a
// larger window, or a window grown by a new line, is pulled back inside the display. Needs a Dear ImGui
// frame begun.

// Before Begin: the window may be no taller than the display (it scrolls inside instead).
void limitNextWindowToDisplay();

// Right after Begin: moves the current window so that it lies inside the display, its title bar first
// when it is larger than the display.
void keepWindowOnScreen();
