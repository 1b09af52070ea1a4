// A room may not include the folder's own level.
#include "kinds/install_kinds.h"
#include "kinds/geometry/points.h"
