#pragma once
// Escape belongs to the GUI first: it leaves a text entry (a file name, a slider's Ctrl+click entry),
// closes an open popup (a colour picker) or is ignored while something is held down (a slider being
// dragged). Only an Escape that nothing in the GUI takes quits the program.
// Needs a Dear ImGui context.

// What the GUI held when the last frame ended, so call it before ImGui::NewFrame: true when an Escape
// pressed now is the GUI's to take.
bool guiTakesEscape();

// Closes every open popup. Dear ImGui closes popups on Escape only with keyboard navigation on, which
// would also hand it the arrow and space keys, so the program does it.
void closeOpenPopups();
