#include "winport/progress/progress_feedback.h"

#include <QApplication>
#include <QCursor>
#include <QMetaObject>
#include <QDialog>
#include <QWidget>
#include <QWindow>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/commands/status_line.h"
#include "core/services/progress_record.h"
#include "platform/idle_pump.h"
#include "platform/ticks.h"
#include "winport/progress/progress_window_qt.h"
#include "winport/progress_dialog_qt.h"
#include "winport/shell_services.h"

namespace winport {

namespace {

constexpr int kProgressList = 19;

// The engine's record and what the window side keeps beside it, in one
// engine block: the status provider must live as long as it is installed.
struct ProgressState {
  ProgressRecord record;  // first: the engine holds a pointer to it
  StatusProvider provider;
  bool windowFailed;  // the window could not be made: not tried again
  bool cursorPushed;  // our hourglass is on the override-cursor stack
};
static_assert(std::is_standard_layout_v<ProgressState>, "the record must sit at the state's address");

int32_t g_progressContinue = 1;
bool g_waitCursorShown = false;
int32_t g_running = 0;
bool g_closeDeferred = false;
ProgressClock g_clock = PlatformTickCount;

ProgressState* StateOf(ProgressRecord* record) { return reinterpret_cast<ProgressState*>(record); }

/* The message's text (item of list 19), built for the status line. */
void ProgressStatusText(char** text, StatusProvider* provider) {
  std::string_view s = ListString(kProgressList, provider->id);
  char* copy = static_cast<char*>(EngineAlloc(s.size() + 1, 0));
  if (copy) {
    std::memcpy(copy, s.data(), s.size());
    copy[s.size()] = '\0';
  }
  *text = copy;
}

QWidget* MainFrame() { return static_cast<QWidget*>(ShellMainWindow()); }

// --- The default window: the registered progress dialog over the disabled frame ---

/*
** Opens the shell's progress dialog (null when none is registered or it
** cannot be made). Its Cancel clears the flag every step answers. It is
** made a window of its own, kept above the frame: as the frame's child it
** would be disabled with it.
*/
ProgressWindow* OpenDialog(const char* title, int32_t range, bool cancelAllowed) {
  QDialog* dialog = MakeProgressDialog(title, range, cancelAllowed, &g_progressContinue);
  if (!dialog) return nullptr;
  auto* window = new (std::nothrow) ProgressWindow{dialog};
  if (!window) {
    delete dialog;
    return nullptr;
  }
  QWidget* owner = dialog->parentWidget();
  dialog->setParent(nullptr, dialog->windowFlags());
  dialog->show();
  if (owner && owner->windowHandle() && dialog->windowHandle()) {
    dialog->windowHandle()->setTransientParent(owner->windowHandle());
  }
  return window;
}

void StepDialog(ProgressWindow* window, int32_t position) { SetProgressDialogPosition(window->dialog, position); }

void CloseDialog(ProgressWindow* window) {
  delete window->dialog;
  delete window;
}

constexpr ProgressWindowOps kDefaultOps = {OpenDialog, StepDialog, CloseDialog};
ProgressWindowOps g_ops = kDefaultOps;

/* Opens the window and disables the main frame; remembers a failure. */
void OpenProgress(ProgressState* state) {
  std::string_view title = ListString(kProgressList, state->record.message & 0xFFFF);
  std::string text(title);
  ProgressWindow* window = g_ops.open ? g_ops.open(text.c_str(), state->record.range, state->record.cancelAllowed != 0)
                                      : nullptr;
  if (!window) {
    state->windowFailed = true;
    return;
  }
  state->record.window = window;
  if (QWidget* frame = MainFrame()) frame->setEnabled(false);
}

void CloseProgress(ProgressState* state) {
  if (!state->record.window) return;
  if (QWidget* frame = MainFrame()) frame->setEnabled(true);
  if (g_ops.close) g_ops.close(state->record.window);
  state->record.window = nullptr;
}

void ShowHourglass(ProgressState* state) {
  g_waitCursorShown = true;
  if (!state->cursorPushed && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    state->cursorPushed = true;
  }
}

void DropHourglass(ProgressState* state) {
  if (state->cursorPushed) QGuiApplication::restoreOverrideCursor();
  state->cursorPushed = false;
}

/* Dispatches the pending events with the engine's idle passes held. */
void PumpEvents() {
  HoldIdlePasses(true);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  HoldIdlePasses(false);
}

}  // namespace

void BeginProgress(int32_t messageItem, int32_t range, int32_t cancelAllowed, ProgressRecord** record) {
  if (!record) return;
  *record = nullptr;
  g_progressContinue = 1;
  auto* state = static_cast<ProgressState*>(EngineAlloc(sizeof(ProgressState), 4));
  if (!state) return;
  state->record = {g_clock(), messageItem, range, cancelAllowed, 0, nullptr};
  state->provider = {ProgressStatusText, messageItem & 0xFFFF};
  ++g_running;
  *record = &state->record;
}

bool UpdateProgress(int32_t position, ProgressRecord* record) {
  if (!record) return true;
  const uint32_t elapsed = g_clock() - record->startTick;
  if (elapsed < kProgressQuietMs) return g_progressContinue != 0;
  ProgressState* state = StateOf(record);
  if (!record->window && !state->windowFailed && elapsed >= kProgressWindowMs) {
    g_waitCursorShown = false;
    DropHourglass(state);
    OpenProgress(state);
    if (record->window) return g_progressContinue != 0;
  }
  ShowHourglass(state);
  if (!record->statusShown) {
    SetStatusProvider(&state->provider, 1);
    record->statusShown = 1;
  }
  if (record->window) {
    if (g_ops.step) g_ops.step(record->window, position);
    PumpEvents();
  }
  return g_progressContinue != 0;
}

void EndProgress(ProgressRecord* record) {
  g_waitCursorShown = false;
  if (!record) return;
  ProgressState* state = StateOf(record);
  if (record->statusShown) ClearStatusProvider(1);
  CloseProgress(state);
  DropHourglass(state);
  EngineFree(state);
  if (g_running > 0) --g_running;
  if (g_running == 0 && g_closeDeferred) {
    g_closeDeferred = false;
    if (QWidget* frame = MainFrame()) QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
  }
}

int32_t ProgressContinue() { return g_progressContinue; }
void CancelProgress() { g_progressContinue = 0; }
bool WaitCursorShown() { return g_waitCursorShown; }
bool ProgressRunning() { return g_running > 0; }
void DeferCloseRequest() { g_closeDeferred = true; }

void SetProgressWindowOps(const ProgressWindowOps* ops) { g_ops = ops ? *ops : kDefaultOps; }
void SetProgressClock(ProgressClock clock) { g_clock = clock ? clock : PlatformTickCount; }

}  // namespace winport
