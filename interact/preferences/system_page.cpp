// The system page of the preferences: the normal speed and the screen
// resolution, shown in the distance unit of the units page, the math symbol
// font and a copy of the colour menu's custom colours.
//
// The stored speed is the base speed of motion: motion controllers move
// 3 x speed pixels every 16 ms frame, so the page shows speed x 187.5
// pixels per second, converted into the distance unit with the pixels per
// unit in effect.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/base/units.h"
#include "core/base/utf8_text.h"
#include "core/services/colour_values.h"
#include "core/services/engine_alerts.h"
#include "interact/preferences/preference_pages.h"
#include "interact/preferences/preferences_internal.h"

namespace {

constexpr int kUnitTextList = 17;
constexpr int kSpeedUnitItem = 20;       // + the distance unit: "pix/sec", "厘米/秒", "inches/sec"
constexpr int kResolutionUnitItem = 22;  // + the unit, pixels counting as inches
constexpr ResultCode kAlertResolutionRestart = 137;
constexpr ResultCode kAlertSymbolFontRestart = 138;
constexpr double kCentimetresPerInch = 2.54;
constexpr double kSpeedPerPixelsPerSecond = 0.005333333333333333;
// A stored speed that a load and store give back within this share is kept as it was.
constexpr double kSpeedRoundTrip = 1e-12;

bool ValidUnit(int32_t unit) { return unit >= kUnitPixels && unit < kDistanceUnitCount; }

/* Pixels per distance unit, as the program draws them. */
double Pixels(int32_t unit) { return ValidUnit(unit) ? g_prefs.pixelsPerUnit[unit] : 1.0; }

/* The resolution's unit: pixels per centimetre, or per inch (the pixel unit counting as inches). */
bool PerCentimetre(int32_t unit) { return unit == kUnitCentimetres; }

/* A copy of the current custom colours, or of the chooser's when none is current; null when memory is short. */
CustomColorTable* CopyOfCustomColours() {
  if (const CustomColorTable* current = GetCustomColorTable()) return CopyColorList(current);
  auto* copy = static_cast<CustomColorTable*>(EngineAlloc(sizeof(CustomColorTable), kAllocZeroFill));
  if (!copy) return nullptr;
  copy->count = kCustomColourCount;
  CopyCustomColors(ChooserCustomColors(), copy->colours, kCustomColourCount);
  return copy;
}

/* Whether the copy says anything the current colours do not. */
bool ColoursChanged(const CustomColorTable* copy) {
  const CustomColorTable* current = GetCustomColorTable();
  const ColorRef* now = current ? current->colours : ChooserCustomColors();
  const int32_t count = current ? std::clamp(current->count, 0, kCustomColourCount) : kCustomColourCount;
  if (copy->count != count) return true;
  for (int32_t i = 0; i < count; ++i) {
    if (!SameColor(copy->colours[i], now[i])) return true;
  }
  return false;
}

void LoadSystemPage(FieldRecord* r) {
  PreferencesSession& s = g_prefsSession;
  EngineFree(r[kSystemRecordColours].value.pointer);
  r[kSystemRecordColours].value.pointer = CopyOfCustomColours();
  s.shownUnit = ValidUnit(s.working.document.distanceUnit) ? s.working.document.distanceUnit : kUnitPixels;
  r[kSystemRecordSpeed].value.real = s.working.motionSpeed * kPixelsPerSecondPerSpeed / Pixels(s.shownUnit);
  const double ppi = s.working.screenResolution;
  r[kSystemRecordResolution].value.real = PerCentimetre(s.shownUnit) ? ppi * kInchesPerCentimetre : ppi;
  SystemUnitTexts(s.shownUnit, s.speedUnit, s.resolutionUnit, kUnitTextBytes);
  r[kSystemRecordSpeedUnit].value.text = s.speedUnit;
  r[kSystemRecordResolutionUnit].value.text = s.resolutionUnit;
  CopyUtf8(s.symbolFont, sizeof s.symbolFont,
           std::string_view(s.working.symbolFont, strnlen(s.working.symbolFont, sizeof s.working.symbolFont)));
  r[kSystemRecordSymbolFont].value.text = s.symbolFont;
}

/*
** The speed back into the stored real; a number that is no speed keeps the
** stored one, and so does one that gives the stored real back but for the
** rounding of the two conversions.
*/
void StoreSpeed(const FieldRecord& field) {
  PreferencesSession& s = g_prefsSession;
  const double speed = field.value.real * Pixels(s.shownUnit) * kSpeedPerPixelsPerSecond;
  if (!std::isfinite(speed) || speed <= 0) return;
  const double old = s.working.motionSpeed;
  if (std::fabs(speed - old) <= kSpeedRoundTrip * std::fabs(old)) return;
  s.working.motionSpeed = speed;
}

/*
** The resolution back into pixels per inch, within what the preferences
** file keeps; stored (rounded) with alert 137 only when it differs by more
** than 1 from the resolution in effect or from the stored one.
*/
void StoreResolution(const FieldRecord& field) {
  PreferencesSession& s = g_prefsSession;
  double ppi = PerCentimetre(s.shownUnit) ? field.value.real * kCentimetresPerInch : field.value.real;
  if (!std::isfinite(ppi)) return;
  ppi = std::clamp<double>(ppi, kMinResolution, kMaxResolution);
  if (std::fabs(ppi - g_prefs.workingResolution) <= 1 && std::fabs(ppi - s.working.screenResolution) <= 1) return;
  s.working.screenResolution = static_cast<int32_t>(std::lround(ppi));
  ShowEngineAlert(kAlertResolutionRestart);
}

void StoreSystemPage(FieldRecord* r) {
  PreferencesSession& s = g_prefsSession;
  StoreSpeed(r[kSystemRecordSpeed]);
  StoreResolution(r[kSystemRecordResolution]);
  const std::string_view font = FieldText(&r[kSystemRecordSymbolFont]);
  const std::string_view stored(s.working.symbolFont, strnlen(s.working.symbolFont, sizeof s.working.symbolFont));
  if (font != stored) {
    ShowEngineAlert(kAlertSymbolFontRestart);
    CopyUtf8(s.working.symbolFont, sizeof s.working.symbolFont, font);
  }
  auto* colours = static_cast<CustomColorTable*>(r[kSystemRecordColours].value.pointer);
  if (colours && ColoursChanged(colours)) {
    SetCustomColorTable(colours);  // the table takes the copy
    r[kSystemRecordColours].value.pointer = nullptr;
  }
}

}  // namespace

void DefaultSystemPrefs(FieldRecord* r) {
  r[kSystemRecordSpeed] = ShownRecord(kFieldReal, kMaxSheetSpeed, kMinSheetSpeed);
  r[kSystemRecordSpeedUnit] = ShownRecord(kFieldText, kUnitTextBytes);
  r[kSystemRecordResolution] = ShownRecord(kFieldReal, kMaxSheetResolution, kMinSheetResolution);
  r[kSystemRecordResolutionUnit] = ShownRecord(kFieldText, kUnitTextBytes);
  r[kSystemRecordSymbolFont] = ShownRecord(kFieldText, kSymbolFontNameBytes);
  r[kSystemRecordColours] = ShownRecord(kFieldOwnedPointer);
  r[kSystemRecordSpeedUnit].value.text = g_prefsSession.speedUnit;
  r[kSystemRecordResolutionUnit].value.text = g_prefsSession.resolutionUnit;
  r[kSystemRecordSymbolFont].value.text = g_prefsSession.symbolFont;
  r[kSystemRecordColours].value.pointer = nullptr;
}

void ExchangeSystemPrefs(int32_t direction, FieldRecord* r) {
  switch (direction) {
    case kPrefsLoad: LoadSystemPage(r); break;
    case kPrefsStore: StoreSystemPage(r); [[fallthrough]];
    case kPrefsRelease:
      EngineFree(r[kSystemRecordColours].value.pointer);
      r[kSystemRecordColours].value.pointer = nullptr;
      break;
    default: break;
  }
}

int32_t SystemPageUnit() { return g_prefsSession.shownUnit; }

void SystemUnitTexts(int32_t unit, char* speed, char* resolution, int32_t size) {
  if (!ValidUnit(unit)) unit = kUnitPixels;
  const int32_t resolutionUnit = PerCentimetre(unit) ? kUnitCentimetres : kUnitInches;
  CopyUtf8(speed, static_cast<size_t>(size), ListString(kUnitTextList, kSpeedUnitItem + unit));
  CopyUtf8(resolution, static_cast<size_t>(size), ListString(kUnitTextList, kResolutionUnitItem + resolutionUnit));
}

void ConvertSystemPageUnit(FieldRecord* r, int32_t unit) {
  PreferencesSession& s = g_prefsSession;
  if (!ValidUnit(unit) || unit == s.shownUnit) return;
  r[kSystemRecordSpeed].value.real = r[kSystemRecordSpeed].value.real * Pixels(s.shownUnit) / Pixels(unit);
  if (PerCentimetre(s.shownUnit) != PerCentimetre(unit)) {
    r[kSystemRecordResolution].value.real *= PerCentimetre(unit) ? kInchesPerCentimetre : kCentimetresPerInch;
  }
  s.shownUnit = unit;
  SystemUnitTexts(unit, s.speedUnit, s.resolutionUnit, kUnitTextBytes);
}
