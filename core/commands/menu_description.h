// Menu descriptions: the compact stream of 16-bit little-endian words that
// lists the engine's menus, submenus, separators and commands. The program
// has a built-in one; a document may carry its own (a menu block), which is
// outside input: the reader checks every length, count and nesting level
// against the block and refuses what does not fit.
//
// A description is a header {reserved, check part A, entry count B}, the
// root node (the menu bar itself) and a check word that must equal A + B
// (mod 65536). A node is {length, child count, 2 reserved words}, a title
// text ended by a NUL (with a pad byte after a title of even length, so the
// next field starts even), a list of title tags ended by 0, and its
// children. A tag 1-20 takes item tag - 1 of string list 2 as the title; a
// tag of 256 or more is followed by a byte count and that many bytes,
// skipped; tag 260 marks the colour menu. A child word is 0 a separator, 1 a
// submenu (a node follows), 0x8000 + p the command at position p; any other
// word is skipped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Results of reading and of building a description.
enum MenuBuildResult : int32_t {
  kMenuBuilt = 0,
  kMenuBuiltIncomplete = 2,  // some items were skipped
  kMenuNoEntries = 3,        // the engine could not reserve the menu entries
  kMenuRefused = 4,          // malformed, too large, or the check word did not match
};

inline constexpr int32_t kMenuMaxDepth = 8;           // nodes below the bar, the bar being depth 0
inline constexpr int32_t kMenuMaxElements = 16384;    // elements of one description
inline constexpr uint16_t kMenuCommandBit = 0x8000;   // a child word 0x8000 + position
inline constexpr uint16_t kMenuUnsupportedBit = 0x2000;
inline constexpr uint16_t kMenuTagColourMenu = 260;
inline constexpr int32_t kMenuTitleTagCount = 20;     // tags 1-20 name string list 2's items 0-19

enum class MenuElementKind : uint8_t {
  kBeginMenu,  // a node opens (the root is the first element, at depth 0)
  kEndMenu,    // the node opened last closes
  kSeparator,
  kCommand,
};

// One element of a read description, in the order of the stream.
struct MenuElement {
  MenuElementKind kind;
  uint8_t depth;        // the node's depth (begin and end) or its menu's (separator, command)
  bool colourMenu;      // begin: the node carries tag 260
  int16_t titleItem;    // begin: string list 2 item of the last tag 1-20; -1 for none
  uint16_t position;    // command: the command position (the stream's value, not checked)
  std::string title;    // begin: the title text as stored
};

struct MenuDescription {
  uint16_t checkPartA = 0;
  uint16_t entryCount = 0;  // B: entries to reserve before the build
  bool skippedItems = false;  // child words of no known kind were left out
  std::vector<MenuElement> elements;
};

/*
** Reads a description from the block into *out. Answers kMenuBuilt, or
** kMenuBuiltIncomplete when child words of no known kind were skipped, or
** kMenuRefused (out left empty) when a read would pass the block's end, a
** title has no NUL, nodes nest deeper than kMenuMaxDepth, the description
** holds more than kMenuMaxElements elements, B exceeds 8192 (so that every
** command id stays within 0x9000-0xAFFF) or the check word is not A + B.
*/
int32_t ReadMenuDescription(std::span<const uint8_t> block, MenuDescription* out);

/* The program's built-in description (File, Edit, Display, Construct, Transform, Measure, Graph). */
std::span<const uint8_t> BuiltInMenuDescription();
