// Where a value dragged into text is dropped: the cursor position in the
// coordinates of what lies under it.
#pragma once

#include <cstdint>

namespace winport {

// The calculator's expression control, whose client coordinates a drop point takes while it is active.
inline constexpr int kCalculatorExpressionControl = 1155;

/*
** The cursor as a drop point: in client coordinates of the calculator's
** expression control when the active window holds it; otherwise in logical
** coordinates of the sketch view under the cursor when it shows the
** current page's document, else of that document's active view; (0, 0)
** when there is neither.
*/
void GetValueDropPoint(int16_t* x, int16_t* y);

}  // namespace winport
