// A model file that includes the undo room above it and the text layer.
#include "core/model/calls_up.h"
#include "core/services/ui_services.h"
#include "core/undo/undo.h"
#include "text/labels/auto_labels.h"
