/*
 * Derives a function plot's default domain and its label from the plot's parents: parent 0 is the
 * function, parent 1 the coordinate system, whose own parents supply the axis labels. Domains come
 * from the current page's window, converted through the system's origin and units.
 * ResetPlotDomains obtains new domains by letting DefaultPlotDomain write into the live plot, so
 * it copies the kind data first and restores it once the undo entry is filled.
 */
#include "kinds/loci/function_plots.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/base/screen_rects.h"
#include "core/base/string_lists.h"
#include "core/base/utf8_text.h"
#include "core/model/construction_codes.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "core/model/undo_records.h"
#include "kinds/data/coord_system_kind_data.h"
#include "kinds/data/kind_access.h"
#include "kinds/data/locus_kind_data.h"
#include "kinds/data/object_values.h"
#include "text/labels/auto_labels.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;
constexpr int kCalculatorList = 14;
constexpr int kDependentNameItem = 42;  // + form: "y", "x", "r", "theta"
constexpr int kVariableItem = 34;       // + form: the calculator's variable "x", "y", "theta", "r"
constexpr uint32_t kRangeEntryBytes = 24;

// Null for a null plot, another construction or an object without locus data, so callers need only
// this one test.
LocusKindData* PlotData(SketchObject* plot) {
  return plot && plot->constructionCode == kCodeFunctionPlot
             ? const_cast<LocusKindData*>(KindDataOf<LocusKindData>(plot, kKindLocus))
             : nullptr;
}

}  // namespace

void DefaultPlotDomain(SketchObject* plot, int32_t form) {
  LocusKindData* l = PlotData(plot);
  if (!l) return;
  l->plotForm = form;
  const SketchObject* system = ParentAt(plot, 1);
  const CoordSystemKindData* cs = KindDataOf<CoordSystemKindData>(system, kKindCoordinateSystem);
  const Sketch* page = CurrentPage();
  // A full turn needs neither window nor system, so this form is settled before they are checked.
  if (form == kPlotROfTheta) {
    l->rangeStart = 0;
    l->rangeEnd = kTwoPi;
    return;
  }
  // Zero units are caught here because the cases below divide by them.
  if (!cs || !system->defined || !page || IsEmptyRect(page->window) || cs->xUnit == 0 || cs->yUnit == 0) {
    l->rangeStart = 10;
    l->rangeEnd = -10;
    return;
  }
  const Rect16& w = page->window;
  switch (form) {
    case kPlotXOfY:
      // Screen y grows downwards, so the top gives the larger value: origin 200, unit 20 and a
      // window from 0 to 400 give 10 and -10.
      l->rangeStart = (cs->originY - w.top) / cs->yUnit;
      l->rangeEnd = (cs->originY - w.bottom) / cs->yUnit;
      break;
    case kPlotThetaOfR: {
      l->rangeStart = 0;
      double end = (w.right - cs->originX) / cs->xUnit;
      // With a window from 0 to 600, origin 700 and unit 50, the right edge lies at -2, so the end
      // becomes 300 / 50 = 6.
      l->rangeEnd = end < 0 ? (w.right - w.left) / 2.0 / cs->xUnit : end;
      break;
    }
    default:
      l->rangeStart = (w.left - cs->originX) / cs->xUnit;
      l->rangeEnd = (w.right - cs->originX) / cs->xUnit;
      break;
  }
}

int32_t ResetPlotDomains(SketchObject* function, uint32_t** undoWriter, int32_t newForm, uint32_t* size) {
  int32_t plots = 0;
  for (uint32_t i = 0; function && i < ListCount(function->children); ++i) {
    SketchObject* plot = ObjectAt(function->children, static_cast<uint16_t>(i));
    LocusKindData* l = plot && !IsNotLinked(plot) ? PlotData(plot) : nullptr;
    if (!l || ParentAt(plot, 0) != function) continue;
    ++plots;
    if (size) *size += kRangeEntryBytes;
    // Without a writer this is a pure measuring pass: plots and bytes are counted and nothing is
    // touched.
    if (!undoWriter) continue;
    const LocusKindData old = *l;
    DefaultPlotDomain(plot, newForm);
    AppendUndoWord(undoWriter, kUndoEntryLocusRange, kRangeEntryBytes);
    uint32_t* p = *undoWriter;
    // Six words make the 24 bytes: handle, zero and two doubles, copied bytewise because the
    // cursor need not be aligned for a double.
    p[0] = plot->handle;
    p[1] = 0;
    std::memcpy(p + 2, &l->rangeStart, sizeof(double));
    std::memcpy(p + 4, &l->rangeEnd, sizeof(double));
    *undoWriter += kRangeEntryBytes / 4;
    // These three fields are all that DefaultPlotDomain changes.
    l->rangeStart = old.rangeStart;
    l->rangeEnd = old.rangeEnd;
    l->plotForm = old.plotForm;
  }
  return plots;
}

size_t FunctionPlotLabelText(char* buffer, size_t size, const SketchObject* plot) {
  if (size == 0) return 0;
  buffer[0] = 0;
  const LocusKindData* l = plot ? KindDataOf<LocusKindData>(plot, kKindLocus) : nullptr;
  if (!l) return 0;
  const SketchObject* function = ParentAt(plot, 0);
  const SketchObject* system = ParentAt(plot, 1);
  // Keeps both string items within their groups of four, whatever form is stored.
  const int32_t form = std::clamp(l->plotForm, 0, 3);
  std::string_view dependent = ListString(kCalculatorList, kDependentNameItem + form);
  std::string_view argument = ListString(kCalculatorList, kVariableItem + form);
  const SketchObject* first = system ? ParentAt(system, 0) : nullptr;
  const SketchObject* second = system ? ParentAt(system, 1) : nullptr;
  if ((form == kPlotYOfX || form == kPlotXOfY) && system && system->kind == kKindCoordinateSystem && InOrder(system) &&
      first && second) {
    // The axes swap roles between the two forms: x as a function of y takes the second axis as its
    // argument.
    argument = LabelText(form == kPlotYOfX ? first : second);
    dependent = LabelText(form == kPlotYOfX ? second : first);
  }
  const std::string_view label = function ? LabelText(function) : std::string_view();
  size_t length = 0;  // each part cut on a character boundary once the buffer is full
  for (std::string_view part : {dependent, std::string_view("="), label, std::string_view("("), argument,
                                std::string_view(")")}) {
    length += CopyUtf8(buffer + length, size - length, part);
  }
  return length;
}
