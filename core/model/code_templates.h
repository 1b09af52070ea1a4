// Templates with caret codes, as menu items, undo steps and pointer hints
// use them: "^A", "^B" and "^C" stand for texts the caller gives, "^C" also
// for a type name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

/*
** Expands ^A, ^B and ^C of the template into buffer (size bytes, at most
** limit of them used): a code's text is put in only when it and the rest of
** the template still fit, otherwise it is left out; literal text is cut on
** a character boundary. An optional "|" and form letter after a code choose
** the form of a type name. ^C is the name of typeWord's type when typeWord
** is not negative (2t-2 one object of type t, 2t-1 several), else texts[2].
** Returns the length written; the buffer is always terminated.
*/
size_t ExpandCodeTemplate(std::string_view pattern, const std::string_view texts[3], int32_t typeWord, char* buffer,
                          size_t size, size_t limit);
