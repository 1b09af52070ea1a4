// What the web page export (core/document/applet/applet_export.h) asks of
// the layers above the core: texts as the applet reads them (UTF-8, plain),
// the measure of a text's first line, a value, a compiled expression, a
// locus's sample count, an axis's direction and a button's type and
// options. Each layer fills its entries when installed (its InstallApplet...Sources
// of the text layer, the kinds and the interaction layer); a null entry
// gives the neutral answer (no text, 0, false), as without the layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SketchObject;

// A calculation's compiled postfix tokens and their constants, owned by the object.
struct AppletExpression {
  const uint16_t* tokens;
  int32_t tokenCount;
  const double* constants;
  int32_t constantCount;
};

struct AppletSources {
  // Engine text (UTF-8, other bytes read as Windows-1252) as UTF-8 into
  // buffer (size bytes, cut on a character boundary, terminated when size
  // is above 0); answers the full length, so a null buffer only measures.
  size_t (*utf8Text)(std::string_view text, char* buffer, size_t size);
  // The object's formatted text written as plain text, UTF-8, the same way.
  size_t (*objectText)(SketchObject* object, char* buffer, size_t size);
  // The height of the first line of the object's text, laid out.
  int32_t (*firstLineHeight)(SketchObject* object);
  // The value of a measurement, calculation or parameter in the page's units.
  bool (*currentValue)(const SketchObject* object, double* value);
  bool (*expression)(const SketchObject* object, AppletExpression* expression);
  int32_t (*locusSamples)(const SketchObject* locus);
  // 1 for a horizontal axis, 0 for a vertical one (-1: no axis).
  int32_t (*axisHorizontal)(const SketchObject* axis);
  bool (*buttonTypeAndOptions)(const SketchObject* button, int32_t* type, int32_t* options);
};

/* The table, for the layers to fill at start-up; empties it (tests). */
AppletSources* MutableAppletSources();
const AppletSources& AppletSourcesOf();
void ResetAppletSources();
