/*
 * Turns a byte block of 16-bit words and titles into a flat list of menu elements, and encodes the
 * engine's own menu rows into a block of the same form. Reading goes from ReadMenuDescription into
 * the recursive ReadNode, with one cursor and one output list shared by all depths; the first
 * failed read or exceeded limit unwinds the recursion and clears the output. Encoding walks the
 * rows once and writes child counts worked out ahead, because the block has no end marks for
 * menus. The two halves must agree on the layout, so a change to one needs the same change in the
 * other.
 */
#include "core/commands/menu_description.h"

#include <array>
#include <cstring>

#include "core/commands/command_rows.h"
#include "core/commands/command_state.h"
#include "core/storage/record_header.h"

namespace {

// --- Reading -------------------------------------------------------------------

// A cursor over the block: every read checks the bytes left first.
class BlockReader {
 public:
  explicit BlockReader(std::span<const uint8_t> block) : block_(block) {}

  bool Word(uint16_t* value) {
    // at_ stays at or below the block size, so this subtraction cannot wrap; Skip and Title rely
    // on the same rule. A failed read leaves the cursor where it was.
    if (block_.size() - at_ < 2) return false;
    *value = LoadLE16(block_.data() + at_);
    at_ += 2;
    return true;
  }
  bool Skip(size_t bytes) {
    if (block_.size() - at_ < bytes) return false;
    at_ += bytes;
    return true;
  }
  /* A NUL-terminated text, then the pad byte after a text of even length. */
  bool Title(std::string* text) {
    const uint8_t* start = block_.data() + at_;
    // The search is limited to the bytes left, so a title without a NUL fails instead of running
    // past the block.
    const void* nul = std::memchr(start, 0, block_.size() - at_);
    if (!nul) return false;
    size_t length = static_cast<const uint8_t*>(nul) - start;
    text->assign(reinterpret_cast<const char*>(start), length);
    at_ += length + 1;
    // Text, NUL and pad together take an even number of bytes: "File" is 4 + 1 + 1 = 6, "Graph" is
    // 5 + 1 = 6 with no pad.
    return length % 2 != 0 || Skip(1);
  }

 private:
  std::span<const uint8_t> block_;
  size_t at_ = 0;
};

// Passed by pointer through the recursion, so a submenu reads on from its parent's position and
// appends to the same list.
struct ReadState {
  BlockReader reader;
  MenuDescription* out;
};

bool Append(ReadState* s, MenuElement element) {
  // The limit counts begin, end and separator elements as well as commands.
  if (s->out->elements.size() >= static_cast<size_t>(kMenuMaxElements)) return false;
  s->out->elements.push_back(std::move(element));
  return true;
}

/*
** Reads one node at a depth: its header, title and tags, then its
** children; submenus recurse, at most kMenuMaxDepth levels below the bar.
*/
bool ReadNode(ReadState* s, int32_t depth) {
  // Depth 0 is the bar, and kMenuMaxDepth itself is still accepted. The test comes before any
  // reading, so it also bounds how deep the recursion can go on a damaged block.
  if (depth > kMenuMaxDepth) return false;
  uint16_t length, children, reserved;
  if (!s->reader.Word(&length) || !s->reader.Word(&children) || !s->reader.Word(&reserved) ||
      !s->reader.Word(&reserved)) {
    return false;
  }
  // Filled in here but appended only after the tags, which may still set its title item and colour
  // flag. A title item of -1 remains when no tag gives one.
  MenuElement begin{MenuElementKind::kBeginMenu, static_cast<uint8_t>(depth), false, -1, 0, {}};
  if (!s->reader.Title(&begin.title)) return false;
  for (;;) {
    uint16_t tag;
    if (!s->reader.Word(&tag)) return false;
    if (tag == 0) break;
    // The tag is the title item plus one, since 0 ends the list: tag 1 means item 0. If several
    // such tags occur, the last one counts.
    if (tag <= kMenuTitleTagCount) {
      begin.titleItem = static_cast<int16_t>(tag - 1);
    } else if (tag >= 256) {
      // Tags from 256 up carry a byte count and that many bytes, so an unknown one can be stepped
      // over. Smaller tags have no data, and those above kMenuTitleTagCount are passed over as
      // they are.
      uint16_t bytes;
      if (!s->reader.Word(&bytes) || !s->reader.Skip(bytes)) return false;
      if (tag == kMenuTagColourMenu) begin.colourMenu = true;
    }
  }
  if (!Append(s, std::move(begin))) return false;
  for (uint16_t i = 0; i < children; ++i) {
    uint16_t word;
    if (!s->reader.Word(&word)) return false;
    if (word == 0) {
      if (!Append(s, {MenuElementKind::kSeparator, static_cast<uint8_t>(depth), false, -1, 0, {}})) return false;
    } else if (word == 1) {
      // The call consumes the submenu's whole node, nested menus included, so the next word read
      // here belongs to the following sibling.
      if (!ReadNode(s, depth + 1)) return false;
    } else if (word & kMenuCommandBit) {
      uint16_t position = static_cast<uint16_t>(word - kMenuCommandBit);
      if (!Append(s, {MenuElementKind::kCommand, static_cast<uint8_t>(depth), false, -1, position, {}})) {
        return false;
      }
    } else {
      // The word still uses up one of the children and has no data behind it, so reading goes on.
      // The flag later turns the result into kMenuBuiltIncomplete.
      s->out->skippedItems = true;  // bit 13 set, or a word of no known kind
    }
  }
  // Written even for a menu without children, so begin and end elements pair up at each depth.
  return Append(s, {MenuElementKind::kEndMenu, static_cast<uint8_t>(depth), false, -1, 0, {}});
}

// --- The built-in description ------------------------------------------------------

// Rows of the built-in menus, one element per line: a menu opens with its
// title (the English text and its string list 2 item) and closes with
// kEnd; kColour marks the colour menu; commands name their command row.
enum BuiltInKind : uint8_t { kMenu, kColour, kEnd, kSep, kCmd };

// The title must be set for kMenu and kColour, because PutNode measures it with strlen; other
// kinds leave it null.
struct BuiltInRow {
  BuiltInKind kind;
  int16_t value;  // kMenu, kColour: the title item; kCmd: the command row
  const char* title;
};

// kind     value                       title
constexpr BuiltInRow kBuiltInMenus[] = {
    {kMenu, 0, "File"},
    {kCmd, kRowNew, nullptr},
    {kCmd, kRowOpen, nullptr},
    {kCmd, kRowClose, nullptr},
    {kCmd, kRowSave, nullptr},
    {kCmd, kRowSaveAs, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowDocumentOptions, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowPageSetup, nullptr},
    {kCmd, kRowPrintPreview, nullptr},
    {kCmd, kRowPrint, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowQuit, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 1, "Edit"},
    {kCmd, kRowUndo, nullptr},
    {kCmd, kRowRedo, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowCut, nullptr},
    {kCmd, kRowCopy, nullptr},
    {kCmd, kRowPaste, nullptr},
    {kCmd, kRowClear, nullptr},
    {kSep, 0, nullptr},
    {kMenu, 8, "Action Buttons"},
    {kCmd, kRowHideShowButton, nullptr},
    {kCmd, kRowAnimateButton, nullptr},
    {kCmd, kRowMoveButton, nullptr},
    {kCmd, kRowLinkButton, nullptr},
    {kCmd, kRowScrollButton, nullptr},
    {kCmd, kRowPresentationButton, nullptr},
    {kEnd, 0, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowSelectAll, nullptr},
    {kCmd, kRowSelectParents, nullptr},
    {kCmd, kRowSelectChildren, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowSplitMerge, nullptr},
    {kCmd, kRowEditDefinition, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowProperties, nullptr},
    {kCmd, kRowSettings, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 2, "Display"},
    {kMenu, 13, "Line Width"},
    {kCmd, kRowThin, nullptr},
    {kCmd, kRowThick, nullptr},
    {kCmd, kRowDashed, nullptr},
    {kEnd, 0, nullptr},
    {kColour, 19, "Color"},
    {kCmd, kRowColourByParameter, nullptr},
    {kCmd, kRowOtherColour, nullptr},
    {kEnd, 0, nullptr},
    {kCmd, kRowTextStyle, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowHide, nullptr},
    {kCmd, kRowShowAllHidden, nullptr},
    {kCmd, kRowShowLabels, nullptr},
    {kCmd, kRowTrace, nullptr},
    {kCmd, kRowEraseTraces, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowAnimate, nullptr},
    {kCmd, kRowIncreaseSpeed, nullptr},
    {kCmd, kRowDecreaseSpeed, nullptr},
    {kCmd, kRowStopAnimation, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowTextBar, nullptr},
    {kCmd, kRowMotionController, nullptr},
    {kCmd, kRowToolbox, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 3, "Construct"},
    {kCmd, kRowPointOnObject, nullptr},
    {kCmd, kRowMidpoint, nullptr},
    {kCmd, kRowIntersection, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowSegment, nullptr},
    {kCmd, kRowRay, nullptr},
    {kCmd, kRowLine, nullptr},
    {kCmd, kRowParallel, nullptr},
    {kCmd, kRowPerpendicular, nullptr},
    {kCmd, kRowAngleBisector, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowCircleByCentrePoint, nullptr},
    {kCmd, kRowCircleByCentreRadius, nullptr},
    {kCmd, kRowArcOnCircle, nullptr},
    {kCmd, kRowArcThroughPoints, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowInterior, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowLocus, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 4, "Transform"},
    {kCmd, kRowMark, nullptr},
    {kCmd, kRowMarkCentre, nullptr},
    {kCmd, kRowMarkMirror, nullptr},
    {kCmd, kRowMarkAngle, nullptr},
    {kCmd, kRowMarkRatio, nullptr},
    {kCmd, kRowMarkDistance, nullptr},
    {kCmd, kRowMarkVector, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowTranslate, nullptr},
    {kCmd, kRowRotate, nullptr},
    {kCmd, kRowDilate, nullptr},
    {kCmd, kRowReflect, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowIterate, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 5, "Measure"},
    {kCmd, kRowLength, nullptr},
    {kCmd, kRowDistance, nullptr},
    {kCmd, kRowPerimeter, nullptr},
    {kCmd, kRowCircumference, nullptr},
    {kCmd, kRowAngle, nullptr},
    {kCmd, kRowArea, nullptr},
    {kCmd, kRowArcAngle, nullptr},
    {kCmd, kRowArcLength, nullptr},
    {kCmd, kRowRadius, nullptr},
    {kCmd, kRowRatio, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowCalculate, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowCoordinates, nullptr},
    {kCmd, kRowAbscissa, nullptr},
    {kCmd, kRowOrdinate, nullptr},
    {kCmd, kRowCoordinateDistance, nullptr},
    {kCmd, kRowCoordinateSlope, nullptr},
    {kCmd, kRowSlope, nullptr},
    {kCmd, kRowEquation, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowTabulate, nullptr},
    {kCmd, kRowAddTableData, nullptr},
    {kCmd, kRowRemoveTableData, nullptr},
    {kEnd, 0, nullptr},
    {kMenu, 6, "Graph"},
    {kCmd, kRowDefineCoordinates, nullptr},
    {kCmd, kRowMarkCoordinates, nullptr},
    {kMenu, 9, "Grid"},
    {kCmd, kRowPolarGrid, nullptr},
    {kCmd, kRowSquareGrid, nullptr},
    {kCmd, kRowRectangularGrid, nullptr},
    {kEnd, 0, nullptr},
    {kCmd, kRowGrid, nullptr},
    {kCmd, kRowSnapToGrid, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowPlotPoints, nullptr},
    {kSep, 0, nullptr},
    {kCmd, kRowNewParameter, nullptr},
    {kCmd, kRowNewFunction, nullptr},
    {kCmd, kRowPlotNewFunction, nullptr},
    {kCmd, kRowDerivative, nullptr},
    {kEnd, 0, nullptr},
};

// The header's two numbers: the entries the engine reserves and the check part.
constexpr uint16_t kBuiltInCheckPartA = 11;
// Must not exceed kMaxMenuEntries, or ReadMenuDescription would refuse the built-in block.
constexpr uint16_t kBuiltInEntryCount = 145;

// Low byte first, to match LoadLE16 in the reader: 0x0102 is stored as 02 01.
void PutWord(std::vector<uint8_t>* out, uint16_t word) {
  out->push_back(static_cast<uint8_t>(word));
  out->push_back(static_cast<uint8_t>(word >> 8));
}

/* The command position of a row: the first position the position table maps to it. */
uint16_t PositionOfRow(int32_t row) {
  // The block stores positions while the rows above name command rows, so the position table is
  // searched backwards. This full scan per command is affordable because the encoded result is
  // kept.
  for (int32_t p = 0; p < kCommandPositionCount; ++p) {
    int32_t r;
    if (CommandRowAtPosition(p, &r) && r == row) return static_cast<uint16_t>(p);
  }
  return 0xFFFF;  // not reached: every row has a position
}

/* The direct children of a menu whose items start at rows[first]: up to its kEnd, or the end of the rows. */
uint16_t ChildCount(std::span<const BuiltInRow> rows, size_t first) {
  uint16_t count = 0;
  int depth = 0;
  for (size_t i = first; i < rows.size(); ++i) {
    BuiltInKind k = rows[i].kind;
    if (k == kEnd) {
      // The old depth is tested: at 0 this kEnd closes the menu being counted, otherwise it closes
      // a submenu inside it.
      if (depth-- == 0) break;
      continue;
    }
    // Counted before the depth rises, so a submenu adds one to its parent and its own items add
    // nothing. "Graph" gives 12, with "Grid" as one of them despite its three commands.
    if (depth == 0) ++count;
    if (k == kMenu || k == kColour) ++depth;
  }
  return count;
}

/* Writes a node header, its title, its tags (the title item, the colour mark) and their end. */
void PutNode(std::vector<uint8_t>* out, uint16_t children, const char* title, int16_t titleItem, bool colour) {
  // Four header words in the order ReadNode takes them; only the second, the child count, steers
  // the reader.
  PutWord(out, 0);
  PutWord(out, children);
  PutWord(out, 0);
  PutWord(out, 0);
  size_t length = std::strlen(title);
  // The + 1 copies the NUL too. The bar's empty title thus becomes a NUL and a pad byte.
  out->insert(out->end(), title, title + length + 1);
  if (length % 2 == 0) out->push_back(0);
  // Shifted by one because a 0 tag would end the list: "File", item 0, is written as 1. A negative
  // item writes no tag, as for the bar.
  if (titleItem >= 0) PutWord(out, static_cast<uint16_t>(titleItem + 1));
  if (colour) {
    PutWord(out, kMenuTagColourMenu);
    // A data length of zero; the reader expects a length after this tag and would otherwise take
    // the end mark for it.
    PutWord(out, 0);
  }
  // Without this end mark the reader would take the first child's word for another tag.
  PutWord(out, 0);
}

// The rows already stand in the depth-first order in which ReadNode recurses, so one loop without
// a stack is enough.
std::vector<uint8_t> EncodeBuiltInMenus() {
  std::span<const BuiltInRow> rows(kBuiltInMenus);
  std::vector<uint8_t> out;
  PutWord(&out, 0);
  PutWord(&out, kBuiltInCheckPartA);
  PutWord(&out, kBuiltInEntryCount);
  // The root: the bar, whose children are the top-level menus.
  PutNode(&out, ChildCount(rows, 0), "", -1, false);
  for (size_t i = 0; i < rows.size(); ++i) {
    const BuiltInRow& r = rows[i];
    switch (r.kind) {
      case kMenu:
      case kColour:
        // Announces a submenu to the parent's child loop. The bar has no such word, because the
        // reader enters its node directly.
        PutWord(&out, 1);
        // Counting starts at i + 1, the menu's first item; from i the menu would count itself as a
        // child.
        PutNode(&out, ChildCount(rows, i + 1), r.title, r.value, r.kind == kColour);
        break;
      case kSep:
        PutWord(&out, 0);
        break;
      case kCmd:
        PutWord(&out, static_cast<uint16_t>(kMenuCommandBit + PositionOfRow(r.value)));
        break;
      case kEnd:
        // Nothing is written: the child count in the node header already tells the reader where
        // the menu stops.
        break;
    }
  }
  // 11 + 145 = 156, the sum the reader compares after the last node.
  PutWord(&out, static_cast<uint16_t>(kBuiltInCheckPartA + kBuiltInEntryCount));
  return out;
}

}  // namespace

int32_t ReadMenuDescription(std::span<const uint8_t> block, MenuDescription* out) {
  *out = MenuDescription{};
  // The words and elements go straight into out while reading, which is why a failure has to clear
  // it again.
  ReadState s{BlockReader(block), out};
  uint16_t reserved, check;
  // The order follows the block, and && stops at the first failure, so no value is tested before
  // it was read. The check sum is cut to 16 bits on both sides: parts 0xFFFF and 2 match a check
  // word of 1.
  bool ok = s.reader.Word(&reserved) && s.reader.Word(&out->checkPartA) && s.reader.Word(&out->entryCount) &&
            out->entryCount <= kMaxMenuEntries && ReadNode(&s, 0) && s.reader.Word(&check) &&
            check == static_cast<uint16_t>(out->checkPartA + out->entryCount);
  if (!ok) {
    *out = MenuDescription{};
    return kMenuRefused;
  }
  return out->skippedItems ? kMenuBuiltIncomplete : kMenuBuilt;
}

std::span<const uint8_t> BuiltInMenuDescription() {
  // Encoded on the first call and then kept unchanged, so the returned span stays valid after the
  // call and later calls cost nothing more.
  static const std::vector<uint8_t> description = EncodeBuiltInMenus();
  return description;
}
