#include "core/engine_alerts.h"

#include "core/string_lists.h"
#include "core/ui_services.h"

namespace {

// Caption and text items of string list 9 for the codes shown so far; any
// other code shows the generic "Error" row.
struct AlertRow {
  ResultCode code;
  int captionItem;
  int textItem;
};

constexpr AlertRow kAlertRows[] = {
    {kResultOutOfMemory, 0, 1},
};
constexpr AlertRow kGenericAlert = {0, 6, 7};

}  // namespace

int ShowEngineAlert(ResultCode code) {
  if (code == kResultOk || code == kResultNotShown) return 0;
  AlertRow row = kGenericAlert;
  for (const AlertRow& r : kAlertRows) {
    if (r.code == code) row = r;
  }
  char caption[256], text[256];
  GetListString(9, row.captionItem, caption);
  GetListString(9, row.textItem, text);
  return ShowMessageDialog(caption, text, code, 0, 0, 0);
}
