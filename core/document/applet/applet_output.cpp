// Writing the web page's text and the sources of the layers (see
// core/document/applet/applet_output.h and applet_sources.h).
#include "core/document/applet/applet_output.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/document/applet/applet_export.h"
#include "core/document/applet/applet_sources.h"
#include "core/model/sketch_object.h"

namespace {

// The one table shared by the whole export. It starts with every entry null, so callers test an
// entry before calling it.
AppletSources g_sources{};

/* The label's stored text (inline or on the heap). */
std::string_view StoredLabel(const SketchObject* object) {
  const LabelBlock& l = object->label;
  // Heap text is used only when both its length and its pointer are set. The inline text is
  // measured within its array's size, so a label that fills the array without a NUL is not read
  // past its end.
  if (l.heapLength > 0 && l.heapText) return {l.heapText, static_cast<size_t>(l.heapLength)};
  return {l.inlineText, strnlen(l.inlineText, sizeof l.inlineText)};
}

/* Fills the text from a source that measures when it is given too little room (its full length). */
template <class Fill>
void FillText(AppletText* out, Fill fill) {
  // The first call only measures. For a length of 5, Reserve provides 6 bytes and the second call
  // gets all 6, including the NUL. The minimum keeps the stored length within the buffer if the
  // second answer is larger.
  const size_t length = fill(nullptr, 0);
  char* data = out->Reserve(length);
  if (!data) return;
  out->SetLength(std::min(fill(data, length + 1), length));
}

}  // namespace

AppletSources* MutableAppletSources() { return &g_sources; }
const AppletSources& AppletSourcesOf() { return g_sources; }
void ResetAppletSources() { g_sources = {}; }

void AppletRaw(AppletWriter* writer, std::string_view text) {
  if (!text.empty()) StreamWrite(writer->stream, text.data(), static_cast<uint32_t>(text.size()));
}

// Unchanged characters are written in runs, with from marking the first one not yet written: "a<b"
// goes out as "a", "&lt;" and "b". Multi-byte UTF-8 passes through intact, since its bytes never
// equal these ASCII characters.
void AppletEscaped(AppletWriter* writer, std::string_view text) {
  size_t from = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* reference = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '"' ? "&quot;" : nullptr;
    if (!reference) continue;
    AppletRaw(writer, text.substr(from, i - from));
    AppletRaw(writer, reference);
    from = i + 1;
  }
  AppletRaw(writer, text.substr(from));
}

void AppletInteger(AppletWriter* writer, int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  AppletRaw(writer, {digits, static_cast<size_t>(end - digits)});
}

void AppletReal(AppletWriter* writer, double value) {
  constexpr int kPrecision = 6;  // "%g"
  // Without this the conversion would write "inf" or "nan". Six significant digits turn 1234567
  // into "1.23457e+06".
  if (!std::isfinite(value)) value = 0;
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kPrecision);
  AppletRaw(writer, {text, static_cast<size_t>(end - text)});
}

AppletText::~AppletText() { EngineFree(data_); }

// The old buffer is freed first, so views taken earlier become invalid. The length stays 0 until
// SetLength is called.
char* AppletText::Reserve(size_t n) {
  EngineFree(data_);
  data_ = static_cast<char*>(EngineAlloc(n + 1, 0));
  length_ = 0;
  if (data_) data_[0] = '\0';
  return data_;
}

void AppletLabelText(const SketchObject* object, AppletText* out) {
  const std::string_view stored = StoredLabel(object);
  // Without a converter the stored bytes are copied unchanged.
  if (!g_sources.utf8Text) {
    if (char* data = out->Reserve(stored.size())) {
      std::memcpy(data, stored.data(), stored.size());
      data[stored.size()] = '\0';
      out->SetLength(stored.size());
    }
    return;
  }
  FillText(out, [&](char* buffer, size_t size) { return g_sources.utf8Text(stored, buffer, size); });
}

void AppletObjectText(SketchObject* object, AppletText* out) {
  if (!g_sources.objectText) return;
  FillText(out, [&](char* buffer, size_t size) { return g_sources.objectText(object, buffer, size); });
}
