#pragma once
// The monitor window's own icon: 32 by 32 pixels in the 16 colours of the classic
// palette (a globe with its grid and a position mark), drawn in code.

#include <FL/Fl_Image.H>

namespace morvek::detail {

inline constexpr int Monitor_Icon_Size = 32;

// The icon image, made on first use and kept for the life of the process.
const Fl_RGB_Image& Monitor_Icon();

}  // namespace morvek::detail
