// The program's icon: the taps of a windowed-sinc low-pass as amber stems
// over a dark tile, the picture the program draws itself.
#pragma once

#include "toolkit/frame_window.h"

namespace tapsmith {

inline constexpr int kProgramIconSize = 48;

// Drawn on the first call; lives until the program ends.
const WindowIcon& ProgramIcon();

}  // namespace tapsmith
