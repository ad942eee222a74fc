#pragma once
// Whether a text entry of the GUI has the keyboard: a file name being typed, a number field, or a
// slider's Ctrl+click entry. Its keys are text then, not commands. Needs a Dear ImGui context.

// True while the active item is a text entry. Exact within a frame, after the widgets that could take
// or give back the keyboard have run; io.WantTextInput would say it a frame late.
bool textEntryHasKeyboard();
