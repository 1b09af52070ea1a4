// A geometry file that includes a room above it, the interaction layer and a Qt header.
#include "kinds/data/point_kind_data.h"
#include "kinds/loci/loci.h"
#include "interact/pointer/pointer.h"
#include "platform/modal_qt.h"
#include "platform/text_port.h"
#include "text/markup/markup_node.h"
