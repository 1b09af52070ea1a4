// The engine's own command-state functions (the CommandStateTable's built-in
// entries). Each is called as state(entry, argument, &text, &marks,
// &handler, &parameter) and returns the state value, nonzero for enabled.
#pragma once

#include <cstdint>

// Undo and Redo's text items and parameter bits.
inline constexpr int32_t kUndoPlainText = 49;      // "撤销(&U)"
inline constexpr int32_t kUndoTemplateText = 50;   // "撤销 ^A^B ^C(&U)"
inline constexpr int32_t kRedoPlainText = 51;
inline constexpr int32_t kRedoTemplateText = 52;
inline constexpr int32_t kUndoAllText = 147;
inline constexpr int32_t kRedoAllText = 148;
inline constexpr int32_t kMarksUndoTemplate = 4;   // the window side builds the text with UndoMenuText
inline constexpr uint32_t kUndoRepeatBit = 0x200;  // Undo All, Redo All

int32_t GenericCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter);
int32_t PageCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter);
int32_t UndoRedoCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                             uint32_t* parameter);
int32_t SplitMergeCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                               uint32_t* parameter);
int32_t ToolboxCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter);
int32_t GridCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                         uint32_t* parameter);
int32_t ShowAllHiddenCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks,
                                  int32_t* handler, uint32_t* parameter);
int32_t EraseTracesCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                                uint32_t* parameter);
int32_t TextBarCommandState(int32_t entry, int32_t argument, int32_t* text, int32_t* marks, int32_t* handler,
                            uint32_t* parameter);
