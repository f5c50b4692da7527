#pragma once
// Temporary files that a signal must not leave behind. While one is registered, SIGINT,
// SIGTERM and SIGHUP remove every registered file before the signal has its usual effect
// (a signal the process ignores stays ignored), and SIGXFSZ is ignored, so that a write
// beyond the file size limit fails with EFBIG and is reported like a full disk instead of
// ending the process with the half-written file in place.

#include <string>

namespace morvek::tool {

// Registers `path` (absolute, or relative to the working folder, which must not change);
// returns its slot, or -1 when every slot is taken or the path is too long, in which case
// the file is not guarded.
int Guard_Temporary(const std::string& path);

// Forgets a slot of Guard_Temporary (-1: nothing). The last one restores the signals'
// earlier handling.
void Release_Temporary(int slot) noexcept;

}  // namespace morvek::tool
