// String lists: the engine's user-visible strings are items of 24 numbered
// lists, named in code by (list, item) and never by a literal.
#pragma once

#include <cstddef>
#include <string_view>

/* The item's UTF-8 text; empty for a missing item or one outside its list. */
std::string_view ListString(int list, int item);

/*
** Copies the item into buffer (size bytes, cut on a character boundary,
** always terminated). Returns the length copied; 0 for a missing item.
*/
size_t GetListStringN(int list, int item, char* buffer, size_t size);

/* The same into a 256-byte buffer. */
size_t GetListString(int list, int item, char (&buffer)[256]);

/* Number of items the list's id range allows (0 for a list that does not exist). */
int ListItemCount(int list);
