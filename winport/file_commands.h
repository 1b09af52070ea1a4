// The engine's command-table entries that the window side fills: the File
// commands of the class library (New, Open, Save, Close, Print, Print
// Preview, Print Setup) sent to the main frame, repainting every view, and
// the arc interior of the variant the menus chose.
#pragma once

#include <cstdint>

namespace winport {

// The class library's File commands.
enum FileCommandId : int32_t {
  kFileNew = 57600,
  kFileOpen = 57601,
  kFileClose = 57602,
  kFileSave = 57603,
  kFileSaveAs = 57604,
  kFilePrintSetup = 57606,
  kFilePrint = 57607,
  kFilePrintPreview = 57609,
};

// The engine's slots of these commands (the command rows decide 7 and 12: row 16 "打开(&O)..." runs 7,
// row 22 "新建画板(&N)" runs 12).
//   slot  command
inline constexpr int32_t kSlotOpen = 7;
inline constexpr int32_t kSlotSave = 8;
inline constexpr int32_t kSlotNew = 12;
inline constexpr int32_t kSlotRepaintViews = 31;
inline constexpr int32_t kSlotClose = 45;
inline constexpr int32_t kSlotArcInterior = 51;
inline constexpr int32_t kSlotPrint = 56;
inline constexpr int32_t kSlotPrintPreview = 57;
inline constexpr int32_t kSlotPrintSetup = 58;

// The parameter of the Save row that asks for Save (any other is Save As).
inline constexpr uint32_t kSaveParameter = 17;

/* Registers the window side's command-table entries. */
void InstallFileCommands();

}  // namespace winport
