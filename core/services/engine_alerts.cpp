#include "core/services/engine_alerts.h"

#include "core/base/engine_memory.h"
#include "core/base/string_lists.h"
#include "core/services/ui_services.h"

namespace {

// Message box buttons (the MessageButtons word of the platform).
constexpr int32_t kButtonsOkCancel = 3;
constexpr int32_t kButtonsYesNo = 12;

// The message table. Columns: code, caption item, text item (string list 9),
// button style, notice flag; the comment gives the caption and the gist.
// Lookups take the first row of a code.
constexpr MessageRow kMessageTable[] = {
    {110, 33, 34, 0, 0},    // Split/Merge: the children of that point cannot be split apart
    {109, 35, 36, 0, 0},    // Locus: that selection does not define a locus
    {100, 0, 1, 0, 0},      // Memory: not enough memory
    {200, 2, 3, 0, 0},      // Custom Tool: the selection does not define a tool
    {201, 2, 4, 0, 0},      // Custom Tool: include the definitions of missing objects?
    {204, 2, 5, 0, 0},      // Custom Tool: the tool's file is missing
    {102, 8, 10, 0, 0},     // Motion: the animation's path does not exist
    {103, 8, 9, 0, 0},      // Motion: a parameter became a calculation that cannot be animated
    {106, 8, 11, 0, 0},     // Motion: the movement's destination does not exist
    {107, 8, 12, 0, 0},     // Motion: the points are already at their destinations
    {105, 13, 14, 0, 0},    // 镜像: mark a mirror before reflecting
    {111, 37, 38, 0, 0},    // Cannot Rotate: zero angle
    {112, 39, 40, 0, 0},    // Cannot Dilate: zero ratio
    {113, 39, 41, 0, 0},    // Cannot Dilate: infinite ratio
    {114, 42, 43, 0, 0},    // Undefined Angle: construct the image anyway?
    {115, 44, 45, 0, 0},    // Undefined Scale Factor: construct the dilated image anyway?
    {116, 46, 47, 3, 0},    // Center Doesn't Exist: construct the image anyway?
    {117, 48, 49, 0, 0},    // Undefined Distance: construct the translated image anyway?
    {118, 50, 51, 0, 0},    // Undefined Vector: construct the translated image anyway?
    {119, 52, 53, 0, 0},    // Mirror Doesn't Exist: construct the reflected image anyway?
    {120, 54, 55, 0, 0},    // Transforming Center Only
    {121, 56, 57, 0, 0},    // Reflecting Mirror Only
    {205, 27, 28, 0, 0},    // Duplicate Name: the tool name is used already
    {122, 18, 19, 0, 0},    // Merged Text: split the merged text?
    {123, 18, 20, 0, 0},    // Merged Text: split the text from its point?
    {124, 18, 21, 0, 0},    // Merged Text: custom template lost when split into parts
    {125, 18, 22, 0, 0},    // Merged Text: custom template lost when split apart
    {126, 25, 26, 0, 1},    // Units Warning: a calculation's dimension changed
    {127, 15, 16, 0, 0},    // New Coordinate System: construct a new one?
    {128, 15, 17, 0, 0},    // New Coordinate System: new one, or show the existing one?
    {129, 23, 24, 0, 0},    // Text Tool: coordinate and equation text cannot be edited
    {400, 62, 66, 0, 0},    // Broken Link: the linked page is missing
    {404, 62, 63, 0, 0},    // Broken Link: the changes remove a linked page
    {405, 64, 65, 0, 0},    // Pages Removed: pages will be removed for good
    {403, 59, 60, 0, 0},    // Link Failed: the URL cannot be opened
    {33, 70, 72, 0, 0},     // Document Problem: not a Dravelin document
    {34, 70, 73, 0, 0},     // Document Problem: a different version
    {35, 70, 74, 0, 0},     // Document Problem: damaged
    {40, 70, 75, 0, 0},     // Document Problem: no sketches
    {1, 76, 77, 0, 1},      // Imported Document: opens as a copy
    {9, 71, 78, 0, 1},      // Document Notice: unrecognised objects left out
    {29, 70, 79, 0, 0},     // Document Problem: invalid document name
    {37, 70, 80, 0, 0},     // Document Problem: made by version 1 or 2
    {38, 70, 81, 0, 0},     // Document Problem: scripts of earlier versions
    {19, 70, 91, 0, 0},     // Document Problem: the document or disk is locked
    {10, 71, 82, 0, 1},     // Document Notice: not every object could be saved to the format
    {13, 120, 83, 0, 1},    // JavaDravelin: converted; preview it? (asked as a question)
    {14, 120, 84, 46, 1},   // JavaDravelin: some objects unsupported; preview it? (asked as a question)
    {15, 120, 85, 45, 1},   // JavaDravelin: move the page beside a jdv folder
    {16, 120, 86, 45, 1},   // JavaDravelin: some objects unsupported; move beside the jdv folder
    {11, 71, 87, 0, 1},     // Document Notice: parts could not be opened; opens as a copy
    {6, 71, 88, 0, 1},      // Document Notice: same title already open; opens as a copy
    {7, 71, 89, 0, 1},      // Document Notice: an older version cannot read this one; opens as a copy
    {8, 71, 90, 0, 1},      // Document Notice: contents lost on conversion to Tessaly format
    {132, 92, 93, 0, 1},    // Derivatives: too complex, approximate
    {133, 92, 94, 0, 1},    // Derivatives: undefined, approximate
    {134, 92, 95, 0, 1},    // Derivatives: interrupted, approximate
    {135, 92, 96, 0, 0},    // Derivatives: a derivative cannot be edited directly
    {136, 6, 97, 0, 0},     // Error: the selected objects cannot be dragged
    {137, 98, 99, 0, 1},    // Restart Needed: screen resolution
    {138, 98, 100, 0, 1},   // Restart Needed: math symbol font
    {142, 103, 104, 0, 0},  // Fixed Unit Length: the axis cannot be rescaled
    {406, 59, 61, 0, 0},    // Link Failed: a sketchdoc:// URL needs a saved document
    {143, 101, 102, 0, 1},  // Trigonometric Functions: switch to radians?
    {4, 71, 105, 0, 1},     // Document Notice: supplemental information unread; opens as a copy
    {12, 71, 106, 0, 1},    // Document Notice: components cannot be saved to this format
    {139, 6, 107, 0, 1},    // Error: the math symbol font was not found
    {140, 6, 108, 0, 1},    // Error: the math symbol font is not a symbol font
    {144, 109, 110, 0, 0},  // Missing Destination Images: points
    {145, 109, 111, 0, 0},  // Missing Destination Images: values
    {146, 109, 112, 0, 0},  // Missing Destination Images: points and values
    {147, 113, 114, 0, 1},  // Conflicting Pre-Images
    {148, 115, 116, 0, 0},  // 展示按钮: link buttons only at the end of a presentation
    {149, 115, 117, 0, 0},  // 展示按钮: URL links cannot be presented
    {408, 118, 119, 0, 0},  // Help Not Found
    {414, 121, 122, 0, 0},  // Printing Problem: unable to print
    {415, 121, 123, 0, 0},  // Printing Problem: no printable objects
    {202, 124, 127, 0, 0},  // Step-By-Step Warning: the objects are not distinct
    {150, 128, 129, 0, 1},  // Custom Tools: Tool Folder changes are not saved
    {413, 130, 131, 0, 0},  // 绘制表格数据图像: no plottable numeric data
};
static_assert(std::size(kMessageTable) == kMessageTableRows, "the message table has 80 rows");

constexpr MessageRow kGenericRow = {0, kGenericCaptionItem, kGenericTextItem, 0, 0};

/* The caption and text of a row, loaded from string list 9. */
struct MessageTexts {
  explicit MessageTexts(const MessageRow& row) {
    GetListStringN(kMessageList, row.captionItem, caption, sizeof caption);
    GetListStringN(kMessageList, row.textItem, text, sizeof text);
  }
  char caption[256];
  char text[1024];
};

}  // namespace

std::span<const MessageRow> MessageTable() { return kMessageTable; }

const MessageRow* FindMessageRow(int32_t code) {
  for (const MessageRow& row : kMessageTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

int ShowEngineAlert(ResultCode code, int32_t flag) {
  // Document notices without a row of their own: a record shorter than its
  // layout (3) opens the document as a copy and is told as unreadable
  // supplemental information (4); the "DVLc" variant (2) and a value clamped
  // while writing (5) show nothing.
  const MessageRow* own = FindMessageRow(code == kResultRecordShort ? kResultRecordLong : code);
  bool silent = code == kResultOk || code == kResultNotShown || code == kResultOtherVariant ||
                code == kResultValueClamped;
  if (!own && silent) return 1;
  const MessageRow& row = own ? *own : kGenericRow;
  MessageTexts texts(row);
  return ShowMessageDialog(texts.caption, texts.text, code, row.buttonStyle, flag, row.noticeFlag);
}

bool AskEngineQuestion(ResultCode code, bool okCancel, int32_t keepIdle) {
  const MessageRow* own = FindMessageRow(code);
  if (!own && code == kResultOk) return true;
  if (!own && code == kResultNotShown) return false;
  const MessageRow& row = own ? *own : kGenericRow;
  MessageTexts texts(row);
  return ShowMessageBox(texts.caption, texts.text, okCancel ? kButtonsOkCancel : kButtonsYesNo, keepIdle);
}

/* Shows the "Memory" alert when memory is low; returns whether it was shown. */
bool WarnIfMemoryLow() {
  if (!MemoryIsLow()) return false;
  ShowEngineAlert(kResultOutOfMemory);
  return true;
}
