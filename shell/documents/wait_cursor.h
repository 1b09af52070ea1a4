// The wait cursor for the length of a scope: over the whole program, and in
// the sketch views, which choose their cursor themselves.
#pragma once

#include <QCursor>
#include <QGuiApplication>

#include "winport/shell_services.h"

class WaitCursor {
 public:
  WaitCursor() : wasBusy_(winport::LongOperationBusy()) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    winport::SetLongOperationBusy(true);
  }
  ~WaitCursor() {
    winport::SetLongOperationBusy(wasBusy_);
    QGuiApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool wasBusy_;
};
