// An undo file that includes only rooms below it.
#include "core/model/sketch.h"
#include "core/undo/undo.h"
#include <QWidget>
