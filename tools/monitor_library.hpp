#pragma once
// The on-screen monitor is loaded only by the command that shows it, so every other
// command runs without the GUI toolkit in its memory.

namespace morvek::tool {

// Loads libmorvek-monitor (found beside libmorvek through the program's run path) and
// installs its window. False, with the loader's reason in `why`, when it cannot be loaded:
// the receiver then works without a window.
bool Load_Monitor_Library(const char*& why);

}  // namespace morvek::tool
