#include "interact/tools/dialog_pick.h"

namespace {

// The one picking run of the program.
struct DialogPick {
  DialogPickAccept accept;
  DialogPickCallback picked;
  DialogPickCallback refused;
  void* userData;
};

DialogPick g_pick = {};

}  // namespace

int BeginDialogPick(DialogPickAccept accept, DialogPickCallback picked, DialogPickCallback refused,
                    void* userData) {
  g_pick = {accept, picked, refused, userData};
  return accept ? accept(nullptr, userData) : 0;
}

// Least body until hovering is built: no object is ever highlighted by a
// picking run, so there is no hover to clear.
void EndDialogPick() {}
