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

/*
** Checks the compiled-in table of list ranges: 24 lists whose id ranges
** ascend without overlapping. The table is built into the program, so this
** only guards against a damaged build; true when it holds.
*/
bool LoadStringListTable();

// --- Separator strings --------------------------------------------------------

// The three separator strings of list 3, loaded once at start-up into one
// 40-byte buffer as consecutive NUL-ended strings, each with its length.
struct SeparatorStrings {
  const char* range;     // item 29: joins the two ends of a value range ("...")
  size_t rangeLength;
  const char* ellipsis;  // item 30: ends a list that was cut short ("...")
  size_t ellipsisLength;
  const char* pi;        // item 31: the pi character of the symbol font ("p")
  size_t piLength;
};

/*
** Loads the separator strings (each load gets the room the previous ones
** left in the 40-byte buffer, cut on a character boundary) and answers the
** build-tag test. Before the first call the strings are empty.
*/
bool LoadSeparatorStrings();
const SeparatorStrings& GetSeparatorStrings();

/* True when list 23 item 4 is exactly this build's tag: the strings belong to this build. */
bool CheckResourceBuildTag();
