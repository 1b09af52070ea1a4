// The folder's own level may include any of its rooms.
#include "kinds/install_kinds.h"
#include "kinds/loci/loci.h"
