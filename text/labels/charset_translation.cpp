/*
 * Re-decodes the texts of a page that were stored as Macintosh bytes. TranslateHeapString decodes
 * a string that still holds its stored bytes, while TranslateReadText first takes each wrongly
 * read character back to its byte and then decodes that. TranslatePageCharset uses the first for
 * the page's name and comment and then calls the entry of each object's kind, which
 * InstallCharsetTranslation has to fill beforehand; a kind without an entry is passed over. Trees
 * and labels are written back only where the converted text differs.
 */
#include "text/labels/charset_translation.h"

#include <cstring>

#include "core/base/engine_memory.h"
#include "core/model/object_kinds.h"
#include "core/model/sketch.h"
#include "core/model/sketch_object.h"
#include "text/charsets/charset_tables.h"
#include "text/charsets/windows1252.h"
#include "text/drawing/text_drawing.h"
#include "text/labels/auto_labels.h"
#include "text/markup/leaf_nodes.h"
#include "text/markup/markup_node.h"

namespace {

/* The code point of the valid UTF-8 sequence of k bytes at p. */
uint32_t CodePointOf(const unsigned char* p, size_t k) {
  // The bytes are not checked here, so k must come from Utf8SequenceLength. E2 82 AC with k = 3
  // gives 0x2000 | 0x80 | 0x2C = 0x20AC.
  switch (k) {
    case 1: return p[0];
    case 2: return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    case 3: return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    default: return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
  }
}

/* Replaces a heap string by its translation from its stored bytes (a NUL-terminated engine block). */
void TranslateHeapString(char** text, int32_t source) {
  if (!*text || source != kCharsetMacintosh) return;
  const std::string_view bytes(*text);
  // The first pass only measures; the second writes n bytes into a block with one more for the
  // NUL.
  const size_t n = DecodeMacText(bytes, nullptr);
  auto* decoded = static_cast<char*>(EngineAlloc(n + 1, 0));
  if (!decoded) return;  // the text stays as it was read
  DecodeMacText(bytes, decoded);
  decoded[n] = '\0';
  EngineFree(*text);
  *text = decoded;
}

}  // namespace

std::string TranslateReadText(std::string_view text, int32_t source, int32_t target) {
  std::string out;
  if (source != kCharsetMacintosh || target != kCharsetThisSystem) return std::string(text);
  out.reserve(text.size());
  while (!text.empty()) {
    size_t k = Utf8SequenceLength(text);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // A byte that begins no valid sequence stands for itself. Stored byte 8E, for example, was
    // read as Windows-1252 "Ž", goes back to 8E here and is decoded as the Macintosh "é". A
    // negative result means the character has no such byte, and it is copied unchanged.
    const int32_t byte = k == 0 ? p[0] : Windows1252ByteOf(CodePointOf(p, k));
    if (k == 0) k = 1;
    if (byte >= 0) {
      const char b = static_cast<char>(byte);
      char decoded[8];
      out.append(decoded, DecodeMacText(std::string_view(&b, 1), decoded));
    } else {
      out.append(text.substr(0, k));
    }
    text.remove_prefix(k);
  }
  return out;
}

bool ConvertTreeCharset(MarkupNode* tree, int32_t source, int32_t target) {
  if (!tree || !HasCharsetTable(source, target)) return false;
  bool changed = false;
  for (MarkupNode* n = tree; n; n = n->nextSibling) {
    if (n->kind == kTextRunNode) {
      const std::string_view text = NodeTextView(n);
      const std::string converted = TranslateReadText(text, source, target);
      if (converted != text && SetNodeText(n, converted.data(), static_cast<int32_t>(converted.size()))) {
        changed = true;
      }
    } else if (n->firstChild) {
      // The recursive call stands to the left of ||, so that an earlier change cannot
      // short-circuit it and leave this subtree unconverted.
      changed = ConvertTreeCharset(n->firstChild, source, target) || changed;
    }
  }
  if (changed) MarkSubtreeDirty(tree);
  return changed;
}

void ConvertLabelCharset(SketchObject* object, int32_t source, int32_t target) {
  if (!object || object->label.origin <= 0 || !HasCharsetTable(source, target)) return;
  const std::string_view text = LabelText(object);
  const std::string converted = TranslateReadText(text, source, target);
  // The limit counts characters, not bytes. A result of 80 or more leaves the old label whole
  // instead of cutting it.
  if (converted == text || CountUtf8Chars(converted) >= kLabelCharacterLimit) return;
  StoreLabelText(object, converted, false);
}

void TranslateTextCharset(SketchObject* object, int source, int target) {
  ConvertTreeCharset(object->textTree, source, target);
  ConvertLabelCharset(object, source, target);
}

void TranslateLabelCharset(SketchObject* object, int source, int target) { ConvertLabelCharset(object, source, target); }

void TranslatePageCharset(Sketch* page, int32_t writerPlatform, int32_t decodedWhileRead) {
  if (!page || !HasCharsetTable(writerPlatform, kCharsetThisSystem)) return;
  TranslateHeapString(&page->name, writerPlatform);
  TranslateHeapString(&page->toolComment, writerPlatform);
  // Texts decoded during reading must not pass through again: their correct characters would be
  // taken for misread bytes and garbled.
  if (decodedWhileRead) return;
  ScopedCurrentPage current(page);
  for (SketchObject* o = page->firstObject; o; o = o->orderNext) {
    const ObjectKind* kind = GetObjectKind(o->kind);
    if (kind && kind->translateCharset) kind->translateCharset(o, writerPlatform, kCharsetThisSystem);
  }
}

void InstallCharsetTranslation() {
  for (int32_t k = 0; k < kObjectKindCount; ++k) {
    ObjectKind* kind = MutableObjectKind(k);
    if (!kind) continue;
    const bool text = k == kKindCaption || k == kKindMeasurement || k == kKindCalculation;
    kind->translateCharset = text ? TranslateTextCharset : TranslateLabelCharset;
  }
}
