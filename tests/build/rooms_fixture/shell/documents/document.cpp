// A document file that includes the frames above it; the window side may take Qt headers.
#include "platform/modal_qt.h"
#include "shell/documents/titles.h"
#include "shell/frames/main_frame.h"
