// The default progress window, as the engine's record names it: a modeless
// QProgressDialog shown over the disabled main frame.
#pragma once

#include <QProgressDialog>

struct ProgressWindow {
  QProgressDialog dialog;
};
