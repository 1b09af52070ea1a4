// Writing the web page's text (core/document/applet/applet_export.h): raw
// text, text escaped for an attribute value, numbers in the C locale, and
// the texts of objects as UTF-8. Every write goes to the writer's stream,
// whose first error sticks and is read once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct AppletWriter;
struct SketchObject;

void AppletRaw(AppletWriter* writer, std::string_view text);

/* The text with "&", "<", ">" and '"' written as their HTML references. */
void AppletEscaped(AppletWriter* writer, std::string_view text);

void AppletInteger(AppletWriter* writer, int64_t value);

/* A real as "%g" would write it with a "." whatever the locale; a value that is not finite as 0. */
void AppletReal(AppletWriter* writer, double value);

// A text of an object as UTF-8, in engine memory freed with the record.
class AppletText {
 public:
  AppletText() = default;
  ~AppletText();
  AppletText(const AppletText&) = delete;
  AppletText& operator=(const AppletText&) = delete;
  /* Room for n bytes and the NUL; null when memory is short. */
  char* Reserve(size_t n);
  void SetLength(size_t n) { length_ = n; }
  std::string_view View() const { return {data_ ? data_ : "", data_ ? length_ : 0}; }

 private:
  char* data_ = nullptr;
  size_t length_ = 0;
};

/* The object's label (empty without the text layer or when memory is short). */
void AppletLabelText(const SketchObject* object, AppletText* out);

/* The object's formatted text written as plain text. */
void AppletObjectText(SketchObject* object, AppletText* out);
