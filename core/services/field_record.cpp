/*
 * Writes and reads a text field's buffer in place, both behind one check that the record really
 * has one.
 */
#include "core/services/field_record.h"

#include <cstring>

#include "core/base/utf8_text.h"

namespace {

bool HasTextBuffer(const FieldRecord* field) {
  return field && field->type == kFieldText && field->value.text && field->max > 0;
}

}  // namespace

size_t StoreFieldText(FieldRecord* field, std::string_view text) {
  if (!HasTextBuffer(field)) return 0;
  return CopyUtf8(field->value.text, static_cast<size_t>(field->max), text);
}

std::string_view FieldText(const FieldRecord* field) {
  if (!HasTextBuffer(field)) return {};
  const char* text = field->value.text;
  // With max 4 and bytes "abcd" no NUL is found, so the length is 4 and reading stops there.
  const void* end = std::memchr(text, '\0', static_cast<size_t>(field->max));
  size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : static_cast<size_t>(field->max);
  return {text, n};
}
