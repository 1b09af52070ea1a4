/*
 * Gives the web page export its text functions through a table of sources. An object's text tree
 * is written out as plain text and then goes through the same UTF-8 conversion as other engine
 * text. Both text functions answer the full length without the NUL, even when the buffer is null
 * or too small, so a result of size or more means the text was cut.
 */
#include "text/labels/applet_text_sources.h"

#include <cstring>
#include <span>
#include <string>

#include "core/base/engine_memory.h"
#include "core/base/utf8_text.h"
#include "core/document/applet/applet_sources.h"
#include "core/model/sketch_object.h"
#include "text/charsets/windows1252.h"
#include "text/labels/object_text.h"
#include "text/markup/line_stack.h"
#include "text/markup/markup_language.h"
#include "text/markup/markup_node.h"

namespace {

/* Copies UTF-8 text into the buffer, cut on a character boundary and terminated; the full length. */
size_t CopyOut(std::string_view utf8, char* buffer, size_t size) {
  if (buffer && size > 0) CopyUtf8(buffer, size, utf8);
  return utf8.size();
}

size_t Utf8Text(std::string_view text, char* buffer, size_t size) {
  if (IsValidUtf8(text)) return CopyOut(text, buffer, size);
  std::string converted(Utf8FromMixedLength(text), '\0');
  converted.resize(Utf8FromMixed(text, converted.data()));
  return CopyOut(converted, buffer, size);
}

size_t ObjectPlainText(SketchObject* object, char* buffer, size_t size) {
  if (!object->textTree) return CopyOut({}, buffer, size);
  WriteOptions options = {};
  options.flags = kWritePlainText;
  // The first pass has an empty output and only measures; the second fills a string of that
  // length.
  const size_t length = WriteMarkup(object->textTree, {}, &options);
  std::string text(length, '\0');
  WriteMarkup(object->textTree, text, &options);
  return Utf8Text(text, buffer, size);
}

int32_t FirstLineHeight(SketchObject* object) {
  MarkupNode* tree = object->textTree;
  if (!tree) return 0;
  // Layout comes first because the heights are read from the nodes. Without a line stack, or with
  // an empty one, the whole tree's height is used.
  RelayoutObjectText(object, false);
  const MarkupNode* stack = FindLineStack(tree);
  const MarkupNode* line = stack && stack->firstChild ? stack->firstChild : tree;
  return line->ascent + line->descent;
}

}  // namespace

void InstallAppletTextSources() {
  AppletSources* sources = MutableAppletSources();
  sources->utf8Text = Utf8Text;
  sources->objectText = ObjectPlainText;
  sources->firstLineHeight = FirstLineHeight;
}
