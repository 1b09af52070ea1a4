// Least forms of what the tool menus call and other parts of the program
// build: the Document Options dialog's model.
#pragma once

#include <cstdint>

// The views of Document Options.
enum DocumentOptionsView : int32_t {
  kOptionsPagesView = 0,
  kOptionsToolsView = 1,
};

/* Opens Document Options on a view. Least form: the dialog's model is not built, so nothing opens. */
void RunDocumentOptions(int32_t view);
