// The web page export: the page's text, the numbering and support of the
// objects, their modifiers and quoted texts (see
// core/document/applet/applet_export.h). The keyword table and the
// arguments are applet_keywords.cpp.
#include "core/document/applet/applet_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/base/units.h"
#include "core/document/applet/applet_output.h"
#include "core/document/applet/applet_sources.h"
#include "core/document/sketch_document.h"
#include "core/model/construction_codes.h"
#include "core/model/layer_hooks.h"
#include "core/model/object_kinds.h"
#include "core/model/selection.h"
#include "core/model/sketch.h"
#include "core/services/colour_values.h"
#include "core/services/ui_services.h"

namespace {

constexpr char kTitleWithoutNames[] = "Java Sketch";
// Room for four bytes, the longest UTF-8 character, per character of a page name, plus the NUL.
constexpr size_t kTitleBytes = 4 * kPageNameMaxCharacters + 1;
constexpr uint32_t kLeftOut = 1;
constexpr int32_t kTypeAnimate = 2;

// The credit paragraph: its wording and link targets (a target left empty
// writes the name without a link).
struct CreditSettings {
  const char* before;
  const char* programName;
  const char* programLink;
  const char* between;
  const char* appletName;
  const char* appletLink;
  const char* after;
};
constexpr CreditSettings kCredit = {
    "This page shows a sketch made with ", "Dravelin", "", ", running in the ", "JavaDravelin", "jdv/",
    " applet.",
};

/* A name, linked when it has a target. */
void WriteLinked(AppletWriter* w, const char* name, const char* link) {
  // Both texts go out unescaped, so the credit strings must already be valid HTML.
  if (!*link) {
    AppletRaw(w, name);
    return;
  }
  AppletRaw(w, "<A HREF=\"");
  AppletRaw(w, link);
  AppletRaw(w, "\">");
  AppletRaw(w, name);
  AppletRaw(w, "</A>");
}

/* Steps 1 to 3 of the page: the comment, the head with its encoding and title, the credit, the applet element. */
void WriteHead(AppletWriter* w, const char* title) {
  AppletRaw(w, "<!--This file created by Dravelin 4.03-->\r\n<HTML>\r\n");
  AppletRaw(w, "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\r\n");
  AppletRaw(w, "<TITLE>");
  // Written raw here and again below the applet; this relies on AppletPageTitle having dropped
  // quotes, ampersands and angle brackets.
  AppletRaw(w, title);
  AppletRaw(w, "</TITLE></HEAD><BODY>\r\n");
  AppletRaw(w, "<P><HR SIZE=\"4\">");
  AppletRaw(w, kCredit.before);
  WriteLinked(w, kCredit.programName, kCredit.programLink);
  AppletRaw(w, kCredit.between);
  WriteLinked(w, kCredit.appletName, kCredit.appletLink);
  AppletRaw(w, kCredit.after);
  AppletRaw(w, "<HR SIZE=\"4\"></P>\r\n");
  const Rect16& window = w->page->window;
  AppletRaw(w, "<H4 ALIGN=CENTER><APPLET CODE=\"DVL.class\"  ARCHIVE=\"jdv4.jar\" CODEBASE=\"jdv\" WIDTH=");
  AppletInteger(w, window.right - window.left);
  AppletRaw(w, " HEIGHT=");
  AppletInteger(w, window.bottom - window.top);
  AppletRaw(w, " ALIGN=CENTER>");
}

/* Steps 4 and 5: the angle unit and the background colour. */
void WriteParameters(AppletWriter* w) {
  const DocumentPrefs& prefs = w->page->prefs;
  // Plain degrees also switch directed angles off; directed degrees write just the first
  // parameter, and any other unit writes neither.
  if (prefs.angleUnit == kAngleDegrees) {
    AppletRaw(w, "<PARAM NAME=MeasureInDegrees VALUE=1><PARAM NAME=DirectedAngles VALUE=0>\r\n");
  } else if (prefs.angleUnit == kAngleDirectedDegrees) {
    AppletRaw(w, "<PARAM NAME=MeasureInDegrees VALUE=1>\r\n");
  }
  const ColorRef back = prefs.colours.colours[kColourBackground];
  const struct {
    const char* name;
    uint8_t value;
  } channels[] = {{"BackRed", RedOf(back)}, {"BackGreen", GreenOf(back)}, {"BackBlue", BlueOf(back)}};
  for (const auto& c : channels) {
    AppletRaw(w, "<PARAM NAME=");
    AppletRaw(w, c.name);
    AppletRaw(w, " VALUE=");
    AppletInteger(w, c.value);
    AppletRaw(w, ">\r\n");
  }
}

/* The numbers' table, by handle, for the page's objects; false when memory is short. */
bool MakeNumbers(AppletWriter* w) {
  // Starting at 1 keeps the allocation non-empty for a page without objects. With a highest handle
  // of 7 the table gets 8 entries, and the zero fill marks every object as not yet numbered.
  uint32_t limit = 1;
  for (SketchObject* o = w->page->firstObject; o; o = o->orderNext) limit = std::max(limit, o->handle + 1);
  w->numbers = static_cast<uint32_t*>(EngineAlloc(sizeof(uint32_t) * limit, kAllocZeroFill));
  w->numberLimit = w->numbers ? limit : 0;
  return w->numbers != nullptr;
}

// A null object or a handle outside the table reads as 0, the same as an object not yet numbered,
// so callers need no check of their own.
uint32_t NumberOf(const AppletWriter* w, const SketchObject* o) {
  return o && o->handle < w->numberLimit ? w->numbers[o->handle] : 0;
}

/* Whether every target of an animate button is a point on an object. */
bool AnimatesPointsOnObjects(const SketchObject* button) {
  // A button without parents passes, as there is no target to object to.
  const uint32_t n = ListCount(button->parents);
  for (uint32_t i = 0; i < n; ++i) {
    const SketchObject* t = ObjectAt(button->parents, static_cast<uint16_t>(i));
    if (!t || t->constructionCode != kCodePointOnPath) return false;
  }
  return true;
}

/* A locus the applet draws: of a point or straight object, by a point, along a straight object, circle, interior or axis. */
bool LocusDrawable(const SketchObject* locus) {
  // The parents are read by position: traced object, path, driver point. A missing one becomes
  // null and the locus is refused.
  const SketchObject* traced = ListCount(locus->parents) > 0 ? ObjectAt(locus->parents, 0) : nullptr;
  const SketchObject* path = ListCount(locus->parents) > 1 ? ObjectAt(locus->parents, 1) : nullptr;
  const SketchObject* driver = ListCount(locus->parents) > 2 ? ObjectAt(locus->parents, 2) : nullptr;
  if (!traced || (traced->kind != kKindPoint && traced->kind != kKindStraight)) return false;
  if (!driver || driver->kind != kKindPoint || !path) return false;
  const int32_t k = path->kind;
  return k == kKindStraight || k == kKindCircle || k == kKindPolygonInterior || k == kKindCircleInterior ||
         k == kKindAxis;
}

/* The selection is the objects left out. */
void SelectLeftOut(AppletWriter* w) {
  // Objects still numbered 0, which the export did not reach because a stream error stopped it,
  // are not selected.
  DeselectAll();
  for (SketchObject* o = w->page->firstObject; o; o = o->orderNext) {
    if (NumberOf(w, o) == kLeftOut) SelectObject(o);
  }
}

}  // namespace

bool AppletObjectSupported(const AppletWriter* writer, const SketchObject* object) {
  const uint32_t n = ListCount(object->parents);
  for (uint32_t i = 0; i < n; ++i) {
    // Refuses both a left-out parent (1) and one not yet numbered (0). Leaving out one object
    // therefore carries on to everything built on it, and a parent must come before its children
    // in the page's order to be usable.
    if (NumberOf(writer, ObjectAt(object->parents, static_cast<uint16_t>(i))) <= kLeftOut) return false;
  }
  const AppletSources& sources = AppletSourcesOf();
  if (object->constructionCode == kCodeIndependent && object->kind == kKindMeasurement) {
    double value = 0;
    // Without an installed value source the measurement counts as having no value and is refused.
    if (!sources.currentValue || !sources.currentValue(object, &value)) return false;
  }
  if (object->constructionCode == kCodeLocus && !LocusDrawable(object)) return false;
  if (object->constructionCode == kCodeActionButton) {
    int32_t type = -1, options = 0;
    // The target check applies when the button's type can be read and is animate; otherwise the
    // decision falls to the keyword table.
    if (sources.buttonTypeAndOptions && sources.buttonTypeAndOptions(object, &type, &options) &&
        type == kTypeAnimate && !AnimatesPointsOnObjects(object)) {
      return false;
    }
  }
  return FindAppletKeyword(object) != nullptr;
}

void WriteAppletModifiers(AppletWriter* writer, SketchObject* object, const AppletKeywordRow& row) {
  bool any = false;
  // Called before each modifier: the first call opens the bracket and later ones write a comma. A
  // hidden, traced point with no shown label gives [hidden,traced], and an object with no
  // modifiers gets no brackets.
  auto next = [&] { AppletEscaped(writer, any ? "," : "["); any = true; };
  // The label does not depend on the row's modifier set; a point gets it whenever it is shown.
  if (object->kind == kKindPoint && object->label.shown) {
    next();
    AppletEscaped(writer, "label(");
    AppletText label;
    AppletLabelText(object, &label);
    QuoteAppletText(writer, label.View());
    AppletEscaped(writer, ")");
  }
  const ObjectKind* kind = GetObjectKind(object->kind);
  if (row.modifiers & kModifierColour) {
    const auto colour = static_cast<ColorRef>(object->colour);
    next();
    AppletEscaped(writer, "color(");
    AppletInteger(writer, RedOf(colour));
    AppletEscaped(writer, ",");
    AppletInteger(writer, GreenOf(colour));
    AppletEscaped(writer, ",");
    AppletInteger(writer, BlueOf(colour));
    AppletEscaped(writer, ")");
  }
  if ((row.modifiers & kModifierHidden) && object->hidden != kShown) {
    next();
    AppletEscaped(writer, "hidden");
  }
  if ((row.modifiers & kModifierTraced) && object->trace) {
    next();
    AppletEscaped(writer, "traced");
  }
  // The kind must have a line style at all, since the object's lineStyle field means nothing for
  // other kinds.
  if ((row.modifiers & kModifierThick) && kind && kind->hasLineStyle && object->lineStyle == kLineThick) {
    next();
    AppletEscaped(writer, "thick");
  }
  if (any) AppletEscaped(writer, "]");
}

void QuoteAppletText(AppletWriter* writer, std::string_view text) {
  AppletEscaped(writer, "'");
  // Marks the start of the run not yet written. Unchanged characters are passed on in runs, and
  // the run is flushed whenever a character is replaced or dropped. For example, a"b;c becomes
  // 'a''''b:c' before the HTML escaping.
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* replacement = nullptr;
    if (c == '\'') replacement = "''";
    if (c == '"') replacement = "''''";
    if (c == ';') replacement = ":";
    // A line break would end the script's line: it is a blank, a CR LF one blank.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) replacement = " ";
    // A CR directly before an LF is dropped. For a CR LF b, this writes a and moves the start to
    // the LF, which then finds an empty run and writes the single blank.
    if (c == '\r' && !replacement) {
      AppletEscaped(writer, text.substr(from, i - from));
      from = i + 1;  // the LF after it writes the blank
      continue;
    }
    if (!replacement) continue;
    AppletEscaped(writer, text.substr(from, i - from));
    AppletEscaped(writer, replacement);
    from = i + 1;
  }
  AppletEscaped(writer, text.substr(from));
  AppletEscaped(writer, "'");
}

ResultCode WriteAppletLine(AppletWriter* writer, SketchObject* object) {
  const AppletKeywordRow* row = AppletObjectSupported(writer, object) ? FindAppletKeyword(object) : nullptr;
  if (!row) {
    // Recorded so that later objects built on this one are refused too.
    writer->numbers[object->handle] = kLeftOut;
    return kResultAppletSomeLeftOut;
  }
  const uint32_t line = ++writer->lines;
  writer->numbers[object->handle] = line + 1;
  // The value list belongs to one object, so reading restarts at its first value.
  writer->valueAt = 0;
  AppletEscaped(writer, "{");
  AppletInteger(writer, static_cast<int64_t>(line));
  AppletEscaped(writer, "} ");
  AppletEscaped(writer, row->keyword);
  AppletEscaped(writer, "(");
  bool first = true;
  for (uint8_t code : row->arguments) {
    if (code == kArgNone) break;
    WriteAppletArgument(writer, object, code, first);
    // After a group break the next argument is the first in its new bracket, so it is announced as
    // first again.
    first = code == kArgNextGroup;
  }
  AppletEscaped(writer, ")");
  WriteAppletModifiers(writer, object, *row);
  AppletEscaped(writer, ";\r\n");
  return StreamError(writer->stream);
}

void AppletPageTitle(const Sketch* page, const char* fileName, char* buffer, size_t size) {
  std::string_view name = page && page->name ? std::string_view(page->name) : std::string_view();
  if (name.empty() && fileName) {
    name = fileName;
    // The folder is removed before looking for the dot, so a dot in a folder name cuts nothing.
    // For example, work/fig.2.doc gives fig.2, while a bare .doc leaves nothing and falls through
    // to the default title.
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) name = name.substr(0, dot);
  }
  if (name.empty()) name = kTitleWithoutNames;
  char kept[kTitleBytes];
  size_t n = 0;
  for (char c : name) {
    if (c == '"' || c == '&' || c == '<' || c == '>') continue;
    // Stops one byte short of the array's size, dropping the rest of an overlong name.
    if (n + 1 >= sizeof kept) break;
    kept[n++] = c;
  }
  const std::string_view title(kept, n);
  const AppletSources& sources = AppletSourcesOf();
  // The installed converter is preferred; without one the text is copied as UTF-8 already.
  if (sources.utf8Text) {
    sources.utf8Text(title, buffer, size);
  } else {
    CopyUtf8(buffer, size, title);
  }
}

ResultCode ExportAppletPage(StreamHandle stream, SketchDocument* document, const char* fileName) {
  Sketch* page = document ? document->currentPage : nullptr;
  if (!page) return kResultDataMissing;
  ScopedCurrentPage current(page);
  // Done before any line is written, because positions in the script are relative to the visible
  // rectangle.
  UpdateVisibleRect(page);
  AppletWriter w{stream, page, nullptr, 0, 0, 0};
  if (!MakeNumbers(&w)) return kResultOutOfMemory;
  page->scratchCounter = 0;
  char title[kTitleBytes];
  AppletPageTitle(page, fileName, title, sizeof title);
  WriteHead(&w, title);
  WriteParameters(&w);
  // Opens the attribute value that holds the whole script. Everything up to the closing quote
  // below is inside it, which is why the script's texts go through AppletEscaped and not
  // AppletRaw.
  AppletRaw(&w, "<PARAM NAME=Construction VALUE=\"\r\n");
  ResultCode result = kResultAppletAllExported;
  // Walks in the page's order, on which the parent numbering depends.
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    const ResultCode r = WriteAppletLine(&w, o);
    // A left-out object changes the final result but does not stop the walk; a stream error does.
    // The code after the loop still runs then, so the number table is freed.
    if (r == kResultAppletSomeLeftOut) {
      result = kResultAppletSomeLeftOut;
    } else if (r != kResultOk) {
      break;
    }
  }
  page->scratchCounter = static_cast<int32_t>(w.lines);
  AppletRaw(&w, "\">\r\n");
  AppletRaw(&w, "Sorry, this page requires a Java-compatible web browser.</APPLET>\r\n");
  AppletRaw(&w, "<P ALIGN=CENTER>");
  AppletRaw(&w, title);
  AppletRaw(&w, "</P></H4>\r\n</BODY>\r\n</HTML>\r\n");
  // Must come before the table is freed, since the selection is worked out from the numbers.
  if (result == kResultAppletSomeLeftOut) SelectLeftOut(&w);
  EngineFree(w.numbers);
  // Checked last to catch failures in the closing text as well; a stream error takes precedence
  // over the left-out result.
  const ResultCode error = StreamError(stream);
  return error != kResultOk ? error : result;
}
