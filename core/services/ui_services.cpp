/*
 * Forwards the engine's user-interface calls to whichever platform table is installed. Each
 * wrapper reads one function pointer from the table behind g_services and either calls it or
 * answers for it. That pointer is never null: with nothing installed it points at a table of null
 * entries, so wrappers test the entry and not the table. Where a result has to be defined without
 * a platform, the out argument is set before the forwarding call, and an entry that runs can
 * overwrite it. The table is looked up afresh on each call, so a newly installed one takes effect
 * from the next wrapper call.
 */
#include "core/services/ui_services.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/base/string_lists.h"

namespace {

// Value-initialised, so each entry is null. Its address also serves as the mark for "nothing
// installed", which the two functions that report the table turn back into null.
const UiServices kNoServices = {};
// Holds the caller's pointer, not a copy: an installed table must stay alive until another one
// replaces it. The start value is a constant address, so wrappers also work while other files'
// static objects are being constructed.
const UiServices* g_services = &kNoServices;

/*
** Calls entry Member of the installed table with the arguments, or gives
** the neutral answer (a value-initialised result: 0, false, null) when the
** entry is null.
*/
template <auto Member, class... Args>
auto CallUi(Args... args) {
  // Member is a template argument, so a wrapper that names an entry with unsuitable parameters
  // fails to compile. Args are deduced by value; out arguments therefore have to be passed as
  // pointers.
  auto entry = g_services->*Member;
  using Result = decltype(entry(args...));
  // Result() is also valid when Result is void, which lets the same template serve entries that
  // return nothing.
  if (!entry) return Result();
  return entry(args...);
}

/* CallUi for the entries whose answer without a platform is not the neutral one: fallback then. */
template <auto Member, class Result, class... Args>
Result CallUiOr(Result fallback, Args... args) {
  // Result comes from the fallback, not from the entry, and the entry's answer is converted to it.
  // Callers therefore pass a fallback of exactly the wrapper's return type, as in ResultCode{...}.
  auto entry = g_services->*Member;
  if (!entry) return fallback;
  return entry(args...);
}

// Presets an out argument to 0 or null and accepts a null pointer for a value the caller doesn't
// want. It has to run before the entry is called; afterwards it would wipe the platform's answer.
template <class T>
void Clear(T* out) {
  if (out) *out = T();
}

}  // namespace

// The result can be handed back later to restore the earlier state. Installing A over nothing
// returns null; passing that null in again selects the empty table and returns A.
const UiServices* InstallUiServices(const UiServices* services) {
  const UiServices* previous = g_services == &kNoServices ? nullptr : g_services;
  g_services = services ? services : &kNoServices;
  return previous;
}

const UiServices* InstalledUiServices() { return g_services == &kNoServices ? nullptr : g_services; }

// --- Time and system ---------------------------------------------------------

uint32_t GetTickCount() {
  // Tested by hand and not through CallUiOr, whose fallback argument would read the clock on each
  // call even with a platform present.
  if (g_services->GetTickCount) return g_services->GetTickCount();
  using namespace std::chrono;
  // The steady clock never runs backwards, but its starting point is unspecified, so only
  // differences between two readings mean anything.
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  // Keeps the low 32 bits, so the count wraps after about 49.7 days, as the table entry's does.
  // Compare ticks by subtraction, not with < or >.
  return static_cast<uint32_t>(ms);
}

ColorRef GetSystemWindowColor() { return CallUiOr<&UiServices::GetSystemWindowColor>(kWhite); }

void* GetResourceInstance() { return CallUi<&UiServices::GetResourceInstance>(); }

bool IsPrimaryButtonDown() { return CallUi<&UiServices::IsPrimaryButtonDown>(); }

// --- Views and painting ------------------------------------------------------

void RefreshView(int32_t paintNow) { CallUi<&UiServices::RefreshView>(paintNow); }
bool UpdateVisibleRect(Sketch* page) { return CallUi<&UiServices::UpdateVisibleRect>(page); }
void InvalidateAllViews(int32_t flag) { CallUi<&UiServices::InvalidateAllViews>(flag); }
void StepViewFades() { CallUi<&UiServices::StepViewFades>(); }

int32_t FadeStepsForSpeed(Sketch* page) {
  int32_t steps = CallUi<&UiServices::FadeStepsForSpeed>(page);
  // Covers both a missing entry, which gives 0, and a platform answer below 1: -3 and 0 become 1,
  // 5 stays 5. Callers can divide by the result or count on at least one step.
  return steps < 1 ? 1 : steps;
}

void SetDrawFadeLevel(int32_t level) { CallUi<&UiServices::SetDrawFadeLevel>(level); }

void WaitForTick(uint32_t deadline) {
  if (g_services->WaitForTick) {
    g_services->WaitForTick(deadline);
    return;
  }
  // The unsigned difference read as signed survives the wrap: deadline 0x10 at tick 0xFFFFFFF0
  // gives 0x20, so 32 ms remain. A deadline passed 5 ms ago gives -5 and no sleep. This holds for
  // distances below 2^31 ms, and the deadline must come from GetTickCount, the clock used here.
  int32_t left = static_cast<int32_t>(deadline - GetTickCount());
  // Sleeps once, for at most a second, and doesn't loop: with 5000 ms left it returns after about
  // 1000. A caller that needs the full wait has to check the tick again.
  if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int32_t>(left, 1000)));
}

void InvalidateCurrentViews() { CallUi<&UiServices::InvalidateCurrentViews>(); }

bool UpdateDocumentVisibleRect(SketchDocument* document) {
  return CallUi<&UiServices::UpdateDocumentVisibleRect>(document);
}

void* GetSketchViewWindow(Sketch* page) { return CallUi<&UiServices::GetSketchViewWindow>(page); }
void* GetMainWindow() { return CallUi<&UiServices::GetMainWindow>(); }

void ScrollSketchTo(int16_t x, int16_t y) { CallUi<&UiServices::ScrollSketchTo>(x, y); }
DrawPort* GetViewPort(Sketch* page) { return CallUi<&UiServices::GetViewPort>(page); }

bool GetCurrentViewPort(DrawPort** port) {
  // Leaves the caller with a null port, not an uninitialised one, when no entry fills it in.
  Clear(port);
  return CallUi<&UiServices::GetCurrentViewPort>(port);
}

int32_t ChooseHighlightColor(Sketch* page, DrawPort* port) {
  return CallUi<&UiServices::ChooseHighlightColor>(page, port);
}

void UpdateHighlightColor(int32_t colourIndex) { CallUi<&UiServices::UpdateHighlightColor>(colourIndex); }
void FitFramesToSketch(SketchDocument* document) { CallUi<&UiServices::FitFramesToSketch>(document); }

void DrawTextEditFrame(const Rect16* frame, const Rect16* update, DrawPort* port, int32_t handleFlag) {
  CallUi<&UiServices::DrawTextEditFrame>(frame, update, port, handleFlag);
}

void DrawMarquee(const Rect16* rect, DrawPort* port) { CallUi<&UiServices::DrawMarquee>(rect, port); }

void GetValueDropPoint(int16_t* x, int16_t* y) {
  // Without a platform the drop point is (0, 0); there is no return value to tell that apart from
  // a real point.
  Clear(x);
  Clear(y);
  CallUi<&UiServices::GetValueDropPoint>(x, y);
}

void AnimateMark(int32_t slot) { CallUi<&UiServices::AnimateMark>(slot); }

DeviceContext* PortCurrentDc(DrawPort* port) { return CallUi<&UiServices::PortCurrentDc>(port); }
DeviceContext* PortWindowDc(DrawPort* port) { return CallUi<&UiServices::PortWindowDc>(port); }
ColorRef PortContrastColor(const DrawPort* port) { return CallUi<&UiServices::PortContrastColor>(port); }
ColorRef PortHighlightColor(const DrawPort* port) { return CallUi<&UiServices::PortHighlightColor>(port); }

void SetupHighlightPen(DrawPort* port, int32_t category, int32_t begin) {
  CallUi<&UiServices::SetupHighlightPen>(port, category, begin);
}

void BeginObjectFade(DrawPort* port, SketchObject* object) { CallUi<&UiServices::BeginObjectFade>(port, object); }

void BeginGdiCommentGroup(DrawPort* port, SketchObject* object, const Rect16* bounds) {
  CallUi<&UiServices::BeginGdiCommentGroup>(port, object, bounds);
}

void EndGdiCommentGroup(DrawPort* port, SketchObject* object) {
  CallUi<&UiServices::EndGdiCommentGroup>(port, object);
}

void FadeColor(ColorRef* colour) { CallUi<&UiServices::FadeColor>(colour); }

// --- Dialogs, messages, progress and status ----------------------------------

int32_t RunModalDialog(int32_t kind, void* data, FieldChangeCallback onChange, int32_t helpTopic, int32_t flag) {
  // Keeps kinds the platform has no dialog for away from it. The 0 reads like Cancel, so the
  // caller leaves its data block alone.
  if (kind < 0 || kind >= kDialogKindCount) return 0;
  return CallUi<&UiServices::RunModalDialog>(kind, data, onChange, helpTopic, flag);
}

bool RunCalculator(int32_t helpTopic, int32_t titleItem) {
  return CallUi<&UiServices::RunCalculator>(helpTopic, titleItem);
}

bool RunNewToolDialog(char* name, int32_t size) { return CallUi<&UiServices::RunNewToolDialog>(name, size); }
bool ChooseColor(ColorRef* colour) { return CallUi<&UiServices::ChooseColor>(colour); }

int ShowMessageDialog(const char* caption, const char* text, int32_t code, int32_t buttonStyle,
                      int32_t callerFlag, int32_t noticeFlag) {
  return CallUi<&UiServices::ShowMessageDialog>(caption, text, code, buttonStyle, callerFlag, noticeFlag);
}

bool ShowMessageBox(const char* caption, const char* text, int32_t buttons, int32_t keepIdle) {
  return CallUi<&UiServices::ShowMessageBox>(caption, text, buttons, keepIdle);
}

void AlertBeep() { CallUi<&UiServices::AlertBeep>(); }

void BeginProgress(int32_t messageItem, int32_t range, int32_t cancelAllowed, ProgressRecord** record) {
  // A null record is a valid state for the steps that follow: UpdateProgress without a platform
  // ignores it and answers true.
  Clear(record);
  CallUi<&UiServices::BeginProgress>(messageItem, range, cancelAllowed, record);
}

bool UpdateProgress(int32_t position, ProgressRecord* record) {
  // False means the user asked to stop, so the neutral answer would cancel a long job at its first
  // step when no platform is there.
  return CallUiOr<&UiServices::UpdateProgress>(true, position, record);
}

void EndProgress(ProgressRecord* record) { CallUi<&UiServices::EndProgress>(record); }
bool PollUserInterrupt(int32_t flags) { return CallUi<&UiServices::PollUserInterrupt>(flags); }
bool IsShiftDown() { return CallUi<&UiServices::IsShiftDown>(); }

bool PollArrowKeys(int16_t* dx, int16_t* dy) {
  // Both steps start at 0, so a caller that adds them without looking at the result doesn't move
  // anything.
  Clear(dx);
  Clear(dy);
  return CallUi<&UiServices::PollArrowKeys>(dx, dy);
}

// Has no table entry of its own: it looks up the caption, then goes through the ShowMessageBox
// wrapper. The lookup happens even without a platform, where the answer is then false, as for
// Cancel or No.
bool ShowIndexedMessage(int list, int item, const char* text, int32_t buttons, int32_t keepIdle) {
  // The caption lives on this stack frame, so a platform implementation must not keep the pointer
  // after the box returns.
  char caption[256];
  GetListString(list, item, caption);
  return ShowMessageBox(caption, text, buttons, keepIdle);
}
void ScheduleStatusLineUpdate(int32_t now) { CallUi<&UiServices::ScheduleStatusLineUpdate>(now); }
void ScheduleExtentUpdate() { CallUi<&UiServices::ScheduleExtentUpdate>(); }

// --- Bars, menus and resources -----------------------------------------------

void UpdateCommandItemUI(const MenuItemEntry* entry, int32_t textId, int32_t marks, int32_t oldMarks,
                         int32_t stateValue, int32_t changed) {
  CallUi<&UiServices::UpdateCommandItemUI>(entry, textId, marks, oldMarks, stateValue, changed);
}

// False without an entry looks the same as a failed creation; InstalledUiServices tells whether a
// table is there at all.
bool InitMenuBuilder() { return CallUi<&UiServices::InitMenuBuilder>(); }
int32_t BuildMenuBar(const void* description, int32_t length) {
  // Without an entry this gives 0, which is not above 2, so a caller testing for failure carries
  // on without a menu bar.
  return CallUi<&UiServices::BuildMenuBar>(description, length);
}

int32_t AppendPopupMenuItem(void* menu, int32_t itemType, const char* text, int32_t checked, int32_t ownerDrawn,
                            int32_t* nextId, int32_t* id) {
  // Only id is cleared. nextId is a running counter the caller carries from item to item, and
  // resetting it would hand out ids already in use.
  Clear(id);
  return CallUi<&UiServices::AppendPopupMenuItem>(menu, itemType, text, checked, ownerDrawn, nextId, id);
}

int32_t AppendPopupSubmenu(void* menu, void** submenu, const char* title) {
  // A null submenu shows that there is nothing to append further items to.
  Clear(submenu);
  return CallUi<&UiServices::AppendPopupSubmenu>(menu, submenu, title);
}

void SetColorMenuMark(const ColorRef* colour) { CallUi<&UiServices::SetColorMenuMark>(colour); }
bool IsToolboxVisible() { return CallUi<&UiServices::IsToolboxVisible>(); }
// The flag goes through unchanged and has the opposite sense to the Show wrappers around it:
// nonzero hides.
void ShowToolbox(int32_t hide) { CallUi<&UiServices::ShowToolbox>(hide); }
void SyncToolboxVariant(int32_t group, int32_t item) { CallUi<&UiServices::SyncToolboxVariant>(group, item); }
void ShowMotionControlBar(int32_t show) { CallUi<&UiServices::ShowMotionControlBar>(show); }
void TrackMenuBarPopup(int32_t onBackground, int32_t onObject) {
  CallUi<&UiServices::TrackMenuBarPopup>(onBackground, onObject);
}
void UpdateMotionBarItem(int32_t index) { CallUi<&UiServices::UpdateMotionBarItem>(index); }
bool IsTextPaletteVisible() { return CallUi<&UiServices::IsTextPaletteVisible>(); }
// Without an entry the answer is false, meaning the palette was hidden before, so passing it back
// later to restore the state asks for hidden again.
bool ShowTextPalette(int32_t show) { return CallUi<&UiServices::ShowTextPalette>(show); }
bool ShowNotationBar(int32_t show) { return CallUi<&UiServices::ShowNotationBar>(show); }
bool IsMotionControlBarVisible() { return CallUi<&UiServices::IsMotionControlBarVisible>(); }

void* GetScriptViewBar() { return CallUi<&UiServices::GetScriptViewBar>(); }
bool IsScriptViewVisible() { return CallUi<&UiServices::IsScriptViewVisible>(); }
void ShowScriptView(int32_t show) { CallUi<&UiServices::ShowScriptView>(show); }
void SetScriptViewTitle(const char* text) { CallUi<&UiServices::SetScriptViewTitle>(text); }

void ShowToolInScriptView(int32_t stepCount, const char* comment) {
  CallUi<&UiServices::ShowToolInScriptView>(stepCount, comment);
}

char* GetScriptViewComment() { return CallUi<&UiServices::GetScriptViewComment>(); }
void RefreshScriptViewStatus() { CallUi<&UiServices::RefreshScriptViewStatus>(); }
void RefreshScriptViewList(int32_t stepCount, int32_t step) {
  CallUi<&UiServices::RefreshScriptViewList>(stepCount, step);
}
bool CanSaveWithoutPrompt() { return CallUi<&UiServices::CanSaveWithoutPrompt>(); }
bool InitDisplayMetrics() { return CallUi<&UiServices::InitDisplayMetrics>(); }
// Can be 0, so test the result before dividing by it.
int32_t GetScreenPixelsPerInch() { return CallUi<&UiServices::GetScreenPixelsPerInch>(); }
// Without an entry the settings are left as they were, not zeroed; the caller can't count on
// defaults having been filled in.
void InitPrintSettings(PrintSettings* settings) { CallUi<&UiServices::InitPrintSettings>(settings); }
void SetPrintScale(PrintSettings* settings, DrawPort* port) { CallUi<&UiServices::SetPrintScale>(settings, port); }

// --- Fonts and text ----------------------------------------------------------

int32_t GetFontEntry(FontId* buffer, int32_t fontNumber) {
  return CallUi<&UiServices::GetFontEntry>(buffer, fontNumber);
}

int32_t FindFontIndex(int32_t* fontNumber, const FontId* font) {
  // Set to 1 and not cleared, because installed fonts are numbered from 1 and 0 would name none.
  // The font number travels through this argument; the return value is still 0 when the entry is
  // missing.
  if (fontNumber) *fontNumber = 1;
  return CallUi<&UiServices::FindFontIndex>(fontNumber, font);
}

void TextStyleToLogFont(const TextStyle* style, FontRequest* request) {
  CallUi<&UiServices::TextStyleToLogFont>(style, request);
}

int32_t FindFontByName(const char* faceName) { return CallUi<&UiServices::FindFontByName>(faceName); }

PlatformFont* CreateFontFromSpec(const TextStyle* style, FontRequest* request) {
  return CallUi<&UiServices::CreateFontFromSpec>(style, request);
}

PlatformFont* CreateSymbolFont(const TextStyle* style, FontRequest* request) {
  return CallUi<&UiServices::CreateSymbolFont>(style, request);
}

bool ChooseSymbolFont() { return CallUi<&UiServices::ChooseSymbolFont>(); }

void MeasureStyledText(const char* text, int32_t length, const TextStyle* style, int16_t* width, int16_t* height) {
  // A text measured without a platform has no extent, so layout code gets zeros and not leftover
  // values.
  Clear(width);
  Clear(height);
  CallUi<&UiServices::MeasureStyledText>(text, length, style, width, height);
}

void DrawStyledText(DrawPort* port, const char* text, int32_t length, const TextStyle* style, int16_t x, int16_t y,
                    SketchObject* object) {
  CallUi<&UiServices::DrawStyledText>(port, text, length, style, x, y, object);
}

// --- Pictures ----------------------------------------------------------------

bool CopyToClipboard(const ClipboardContents* contents) { return CallUi<&UiServices::CopyToClipboard>(contents); }

// Plain text comes first here. The overload in core/services/ui_clipboard.h takes the formatted
// text first and frees its buffers; with both headers included, char* arguments select that one
// and const char* arguments this one.
bool PutClipboardText(const char* plain, int32_t plainLength, const char* formatted, int32_t formattedLength) {
  return CallUi<&UiServices::PutClipboardText>(plain, plainLength, formatted, formattedLength);
}

// The null result is what says there is no construction. Read extent only when a block came back.
void* PasteScriptFromClipboard(int32_t* size, Rect16* extent) {
  Clear(size);
  return CallUi<&UiServices::PasteScriptFromClipboard>(size, extent);
}

char* GetClipboardText(int32_t formatted, int32_t* length) {
  Clear(length);
  return CallUi<&UiServices::GetClipboardText>(formatted, length);
}

bool PastePictureFromClipboard(PictureData* data) { return CallUi<&UiServices::PastePictureFromClipboard>(data); }
void SetPictureData(SketchObject* picture, PictureData* data) { CallUi<&UiServices::SetPictureData>(picture, data); }
void FreePictureData(PictureData* data) { CallUi<&UiServices::FreePictureData>(data); }

ResultCode WritePictureChunks(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout) {
  // Without an entry the result is 0, so saving goes on and the stream simply gets no picture
  // chunks.
  return CallUi<&UiServices::WritePictureChunks>(stream, picture, layout);
}

ResultCode ReadPictureChunk(int16_t stream, SketchObject* picture, const LayoutDescriptor* layout) {
  // A neutral 0 would mean a chunk was read, and a loop that reads until the end of the stream
  // would never finish.
  return CallUiOr<&UiServices::ReadPictureChunk>(ResultCode{kResultEndOfData}, stream, picture, layout);
}

// --- Links and help ----------------------------------------------------------

ResultCode OpenLinkTarget(const char* target) {
  // The neutral 0 would report the link as opened, so a missing platform has to answer with the
  // failure code.
  return CallUiOr<&UiServices::OpenLinkTarget>(ResultCode{kResultLinkNotOpened}, target);
}

char* GetHelpFolderUrl() { return CallUi<&UiServices::GetHelpFolderUrl>(); }

// --- Application shell -------------------------------------------------------

void OnPageSwitched(const PageSwitch* change) { CallUi<&UiServices::OnPageSwitched>(change); }
void ResetViewImages(Sketch* page) { CallUi<&UiServices::ResetViewImages>(page); }
// Without an entry visit is never called, just as with no open documents, so whatever data points
// to needs a meaningful value beforehand.
void ForEachDocument(DocumentVisitor visit, void* data) { CallUi<&UiServices::ForEachDocument>(visit, data); }

void GetDocumentTitle(SketchDocument* document, char* buffer, int32_t size) {
  // Makes the title an empty string if the entry writes nothing. The size test keeps even the NUL
  // out of a buffer with no room; the entry is still called with the arguments as given, a null
  // buffer or a size of 0 included.
  if (buffer && size > 0) buffer[0] = '\0';
  CallUi<&UiServices::GetDocumentTitle>(document, buffer, size);
}
