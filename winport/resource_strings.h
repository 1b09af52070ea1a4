// The window side's own strings (resource ids outside the engine's string
// lists).
#pragma once

#include <cstdint>

namespace winport {

enum ResourceStringId : int32_t {
  kStringLowMemoryText = 216,
  kStringLowMemoryCaption = 217,
  kStringAxisExponentMarker = 1426,  // follows the mantissa of an axis number in exponent form
  // Texts of the colour chooser's dialog template (224).
  kStringColorChooserCaption = 22401,
  kStringColorMenuLabel = 22402,   // the label above the custom colours
  kStringAddToColorMenu = 22403,   // the add-custom-colour button
  // The Text submenu (menu 213) and its two items.
  kStringTextMenuTitle = 213,
  kStringIncreaseSize = 21301,
  kStringDecreaseSize = 21302,
  // Bar titles.
  kStringMotionBarTitle = 1199,
  kStringTextPaletteTitle = 1204,
  kStringNotationBarTitle = 1205,
  kStringScriptViewTitle = 1206,
  // Shortcut texts of menu items.
  kStringCtrlPlus = 1366,
  kStringShiftCtrlPlus = 1367,
  kStringAltPlus = 1368,
  kStringShiftPlus = 1369,
  kStringDeleteKey = 1370,
  // Paths: the Tool Folder's name and the preferences file's.
  kStringToolFolderName = 1377,
  kStringPreferencesFileName = 1378,
  // Status texts of the custom tool menu's items.
  kStringNewCustomToolStatus = 1379,
  kStringToolOptionsStatus = 1380,
  kStringShowToolScriptStatus = 1381,
  kStringChooseToolStatus = 1382,
  kStringSecondCopyQuestion = 32777,
  kStringApplicationTitle = 57344,
  // The menus of the class library: the frame's menu without a document
  // (128), and the Window and Help menus of the skeleton under the
  // engine's menus (129).
  kStringMenuNew = 57600,
  kStringMenuOpen = 57601,
  kStringMenuPrintSetup = 57606,
  kStringMenuExit = 57665,
  kStringMenuWindow = 12901,
  kStringMenuCascade = 57650,
  kStringMenuTile = 57651,
  kStringMenuArrange = 57649,
  kStringMenuHelp = 12902,
  kStringMenuHelpTopics = 57667,
  kStringMenuAbout = 57664,
  kStringCommandFailed = 12903,
  // Documents: the template's strings, the file types of the dialogs, the
  // dialogs' titles and messages, saving and its question.
  kStringDocumentTemplate = 129,
  kStringOpenFileTypes = 1361,
  kStringAllFileTypes = 1362,
  kStringHandheldFileType = 1363,
  kStringWebPageFileType = 1364,
  kStringEnhancedMetafileType = 1388,
  kStringPlaceableMetafileType = 1389,
  kStringOpenTitle = 61440,
  kStringSaveAs = 61441,
  kStringUntitled = 61443,
  kStringSaveCopyAs = 61444,
  kStringSaveFailed = 61698,
  kStringSaveChanges = 61699,
  kStringFileNotFound = 61858,
  kStringFileMustExist = 12906,
  kStringPathMustExist = 12907,
  kStringFileReadOnly = 12908,
  kStringConfirmReplace = 12909,
  kStringCannotOpenDocument = 12905,
  kStringOpenOtherLink = 12910,  // asked before a link of another scheme is handed to the desktop
  // Tool tips of the Toolbox buttons, by their command ids.
  kStringArrowTool = 32782,
  kStringPointTool = 32774,
  kStringCompassTool = 32775,
  kStringStraightedgeTool = 32783,
  kStringTextTool = 32779,
  kStringCustomTool = 32781,
  // The dialogs: refused entries, the message dialog's buttons (template
  // 171) and the progress dialog's Cancel (template 210).
  kStringIntegerRange = 1360,       // printf format: the minimum, then the maximum
  kStringValidNumber = 36888,
  kStringValueNeeded = 36906,
  kStringValidExpression = 36907,
  kStringTypeValidNumber = 36908,
  kStringButtonOk = 17101,
  kStringButtonCancel = 17102,
  kStringButtonYes = 17106,
  kStringButtonNo = 17107,
  kStringButtonHelp = 17199,
  kStringProgressCancel = 21002,
};

/* The string's UTF-8 text; empty for an id without one. */
const char* ResourceString(int32_t id);

}  // namespace winport
