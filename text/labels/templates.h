// Plain-string templates: alert texts, undo names, button captions, object
// descriptions and tool prompts hold "^" codes (a code letter, optionally
// "|" and a form letter) that stand for names, type names and string-list
// items. They are expanded into fixed-size buffers and cut with "..." when
// they do not fit; every cut falls on a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/message_argument.h"

/*
** The call-out of ExpandCaretTemplate: with no destination it answers the
** length of the code's text; otherwise it writes exactly length bytes of it
** (the whole text) at the destination and answers them.
*/
using CaretCodeCallout = int32_t (*)(char code, int32_t form, void* context, int32_t length, char* destination);

/*
** Expands the codes of a template through the call-out. With a buffer and a
** limit above 0 it writes at most limit bytes (the buffer holds limit + 1:
** the text is always terminated); otherwise it only measures. A literal that
** does not fit is cut and ends the expansion. A code's text that does not fit
** is cut to the room with cutAnywhere; without it the room must also hold
** the rest of the template, and a code that does not fit is replaced by the
** ellipsis (string list 3 item 30) when that fits. After a cut the last
** characters up to the limit become the ellipsis. Answers the length
** produced: in measuring mode the full length a writing pass with enough
** room produces.
*/
int32_t ExpandCaretTemplate(std::string_view pattern, bool cutAnywhere, int32_t limit, char* buffer,
                            CaretCodeCallout callout, void* context);

/*
** Expands "^A", "^B", ... of a template from the arguments (code letter 'A'
** + n takes argument n; an optional variant separator, the first character
** of string list 3 item 48, and a form letter give the form, letter - 'a')
** into the buffer of size bytes, always terminated. A code's text goes in
** only when it and the rest of the template still fit; otherwise it is left
** out and the rest is still written. Nothing is written past the buffer.
** Answers the length written.
*/
size_t ExpandMessageTemplate(std::string_view pattern, char* buffer, std::span<const MessageArgument> arguments,
                             size_t size);

/*
** Appends at most count bytes of the text (all of it when count is 0) to the
** NUL-terminated text in the buffer of size bytes, cut at the buffer's end on
** a character boundary. Answers the bytes appended (0 when the buffer is full).
*/
size_t AppendBounded(char* buffer, size_t size, std::string_view text, size_t count);

/*
** Whether the character occurs in the string-list item; *position (when
** given) becomes the character index of its first occurrence.
*/
bool FindCharInListString(char32_t character, int list, int item, int32_t* position);
