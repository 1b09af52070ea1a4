/*
 * Records an exchange's first failure and moves the focus to the control it concerns.
 */
#include "shell/controls/data_exchange.h"

#include <QLineEdit>
#include <QWidget>

void DataExchange::Fail() {
  if (Failed()) return;
  if (!prepared_) {
    // With this set, Failed() is true, so a control prepared later gets neither the focus nor the
    // failure.
    failedWithout_ = true;
    return;
  }
  failed_ = prepared_;
  failed_->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(failed_)) edit->selectAll();
}
