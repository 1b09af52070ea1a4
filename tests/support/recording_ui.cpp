#include "tests/support/recording_ui.h"

#include <type_traits>

namespace {

RecordingUi* g_current = nullptr;

template <class T>
void AddArgument(RecordedCall& call, T arg) {
  if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    call.text.emplace_back(arg ? arg : "");
  } else if constexpr (std::is_floating_point_v<T>) {
    call.reals.push_back(arg);
  } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    call.numbers.push_back(static_cast<int64_t>(arg));
  } else {
    static_assert(std::is_pointer_v<T>, "table entries take numbers, texts and pointers");
    call.pointers.push_back(reinterpret_cast<const void*>(arg));
  }
}

template <class R>
R Answer(RecordingUi* ui, const char* name, bool asksUser) {
  if constexpr (!std::is_void_v<R>) {
    int64_t value = ui->AnswerFor(name, asksUser);
    if constexpr (std::is_pointer_v<R>) {
      return reinterpret_cast<R>(static_cast<intptr_t>(value));
    } else if constexpr (std::is_same_v<R, bool>) {
      return value != 0;
    } else {
      return static_cast<R>(value);
    }
  }
}

template <class Entry>
struct ResultOf;
template <class R, class... A>
struct ResultOf<R (*)(A...)> {
  using Type = R;
};

/* Records one call of an entry and gives the scripted answer of its result type. */
template <class Entry, class... Args>
typename ResultOf<Entry>::Type RecordCall(const char* name, bool asksUser, Args... args) {
  RecordedCall call{.name = name};
  (AddArgument(call, args), ...);
  g_current->Record(std::move(call));
  return Answer<typename ResultOf<Entry>::Type>(g_current, name, asksUser);
}

/* Plain texts given with a length, which need not be terminated. */
template <class Entry>
typename ResultOf<Entry>::Type RecordCallWithText(const char* name, const char* text, int32_t length,
                                                  RecordedCall call) {
  call.name = name;
  call.text.insert(call.text.begin(), text && length > 0 ? std::string(text, static_cast<size_t>(length)) : "");
  g_current->Record(std::move(call));
  return Answer<typename ResultOf<Entry>::Type>(g_current, name, false);
}

uint32_t RecordingTick() { return g_current ? g_current->Tick() : 0; }

// RECORD(entry): the entry records its call and answers from the script.
// ASKING(entry): the same for an entry that asks the user, which also takes
// the answers queued with QueueAnswer.
#define RECORD(entry) \
  .entry = [](auto... args) { return RecordCall<decltype(UiServices::entry)>(#entry, false, args...); }
#define ASKING(entry) \
  .entry = [](auto... args) { return RecordCall<decltype(UiServices::entry)>(#entry, true, args...); }

const UiServices kRecordingServices = {
    // Time and system.
    .GetTickCount = RecordingTick,
    RECORD(GetSystemWindowColor),
    RECORD(GetResourceInstance),
    RECORD(IsPrimaryButtonDown),
    // Views and painting.
    RECORD(RefreshView),
    RECORD(UpdateVisibleRect),
    RECORD(InvalidateAllViews),
    RECORD(StepViewFades),
    RECORD(FadeStepsForSpeed),
    RECORD(SetDrawFadeLevel),
    .WaitForTick =
        [](uint32_t deadline) {
          RecordCall<decltype(UiServices::WaitForTick)>("WaitForTick", false, deadline);
          if (static_cast<int32_t>(deadline - g_current->Tick()) > 0) g_current->SetTick(deadline);
        },
    RECORD(ScrollSketchTo),
    RECORD(GetViewPort),
    RECORD(GetCurrentViewPort),
    RECORD(ChooseHighlightColor),
    RECORD(UpdateHighlightColor),
    RECORD(FitFramesToSketch),
    RECORD(InvalidateCurrentViews),
    RECORD(UpdateDocumentVisibleRect),
    RECORD(GetSketchViewWindow),
    RECORD(GetMainWindow),
    RECORD(DrawTextEditFrame),
    RECORD(DrawMarquee),
    RECORD(GetValueDropPoint),
    RECORD(AnimateMark),
    RECORD(PortCurrentDc),
    RECORD(PortWindowDc),
    RECORD(PortContrastColor),
    RECORD(PortHighlightColor),
    RECORD(SetupHighlightPen),
    RECORD(BeginObjectFade),
    RECORD(BeginGdiCommentGroup),
    RECORD(EndGdiCommentGroup),
    RECORD(FadeColor),
    // Dialogs, messages, progress and status.
    ASKING(RunModalDialog),
    ASKING(RunCalculator),
    ASKING(RunNewToolDialog),
    ASKING(ChooseColor),
    ASKING(ShowMessageDialog),
    ASKING(ShowMessageBox),
    RECORD(AlertBeep),
    RECORD(BeginProgress),
    RECORD(UpdateProgress),
    RECORD(EndProgress),
    RECORD(PollUserInterrupt),
    RECORD(IsShiftDown),
    RECORD(PollArrowKeys),
    RECORD(ScheduleStatusLineUpdate),
    RECORD(ScheduleExtentUpdate),
    // Bars, menus and resources.
    RECORD(UpdateCommandItemUI),
    RECORD(InitMenuBuilder),
    RECORD(BuildMenuBar),
    RECORD(AppendPopupMenuItem),
    RECORD(AppendPopupSubmenu),
    RECORD(SetColorMenuMark),
    RECORD(IsToolboxVisible),
    RECORD(ShowToolbox),
    RECORD(SyncToolboxVariant),
    RECORD(UpdateMotionBarItem),
    RECORD(ShowMotionControlBar),
    RECORD(TrackMenuBarPopup),
    RECORD(IsTextPaletteVisible),
    RECORD(ShowTextPalette),
    RECORD(ShowNotationBar),
    RECORD(IsMotionControlBarVisible),
    RECORD(GetScriptViewBar),
    RECORD(IsScriptViewVisible),
    RECORD(ShowScriptView),
    RECORD(SetScriptViewTitle),
    RECORD(ShowToolInScriptView),
    RECORD(GetScriptViewComment),
    RECORD(RefreshScriptViewStatus),
    RECORD(RefreshScriptViewList),
    RECORD(CanSaveWithoutPrompt),
    RECORD(InitDisplayMetrics),
    RECORD(GetScreenPixelsPerInch),
    RECORD(InitPrintSettings),
    RECORD(SetPrintScale),
    // Fonts and text.
    RECORD(GetFontEntry),
    RECORD(FindFontIndex),
    RECORD(TextStyleToLogFont),
    RECORD(FindFontByName),
    RECORD(CreateFontFromSpec),
    RECORD(CreateSymbolFont),
    RECORD(ChooseSymbolFont),
    .MeasureStyledText =
        [](const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height) {
          RecordedCall call;
          call.numbers = {length};
          call.pointers = {style, width, height};
          RecordCallWithText<decltype(UiServices::MeasureStyledText)>("MeasureStyledText", text, length, call);
        },
    .DrawStyledText =
        [](DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
           SketchObject* object) {
          RecordedCall call;
          call.numbers = {length, x, y};
          call.pointers = {port, style, object};
          RecordCallWithText<decltype(UiServices::DrawStyledText)>("DrawStyledText", text, length, call);
        },
    // Pictures.
    RECORD(CopyToClipboard),
    RECORD(PutClipboardText),
    RECORD(PasteScriptFromClipboard),
    RECORD(GetClipboardText),
    RECORD(PastePictureFromClipboard),
    RECORD(SetPictureData),
    RECORD(FreePictureData),
    RECORD(WritePictureChunks),
    RECORD(ReadPictureChunk),
    // Links and help.
    RECORD(OpenLinkTarget),
    RECORD(GetHelpFolderUrl),
    // Application shell.
    RECORD(OnPageSwitched),
    RECORD(ResetViewImages),
    RECORD(ForEachDocument),
    RECORD(GetDocumentTitle),
};

#undef RECORD
#undef ASKING

}  // namespace

RecordingUi::RecordingUi()
    : services_(kRecordingServices), previous_(InstallUiServices(&services_)), previousCurrent_(g_current) {
  g_current = this;
}

RecordingUi::~RecordingUi() {
  InstallUiServices(previous_);
  g_current = previousCurrent_;
}

RecordingUi* RecordingUi::Current() { return g_current; }

void RecordingUi::QueuePointerFor(const std::string& entry, const void* answer) {
  queued_[entry].push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(answer)));
}

std::vector<RecordedCall> RecordingUi::CallsNamed(const std::string& name) const {
  std::vector<RecordedCall> out;
  for (const auto& c : calls_) {
    if (c.name == name) out.push_back(c);
  }
  return out;
}

int RecordingUi::NextAnswer() {
  if (answers_.empty()) return 0;
  int a = answers_.front();
  answers_.pop_front();
  return a;
}

int64_t RecordingUi::AnswerFor(const std::string& entry, bool asksUser) {
  auto queued = queued_.find(entry);
  if (queued != queued_.end() && !queued->second.empty()) {
    int64_t a = queued->second.front();
    queued->second.pop_front();
    return a;
  }
  if (asksUser && !answers_.empty()) return NextAnswer();
  auto standing = standing_.find(entry);
  return standing != standing_.end() ? standing->second : 0;
}
