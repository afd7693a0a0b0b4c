// Stroke-font text.  Until the stroke fonts are in, opening a device
// selects no font and labels are not drawn.
#include "pk_state.h"

void PkSelectDefaultFont() {}
