// The window system's virtual key codes of Qt's keys: the key map of the
// engine's key commands is written in them.
#pragma once

#include <Qt>
#include <cstdint>

enum VirtualKey : int32_t {
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkReturn = 0x0D,
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkF1 = 0x70,
};

/* The virtual key of a Qt key: letters and digits as their upper-case characters; 0 for none. */
inline int32_t VirtualKeyOf(int qtKey) {
  struct Row {
    int qt;
    int32_t vk;
  };
  // Qt key              virtual key
  static constexpr Row kKeys[] = {
      {Qt::Key_Backspace, kVkBack},  {Qt::Key_Tab, kVkTab},         {Qt::Key_Return, kVkReturn},
      {Qt::Key_Enter, kVkReturn},    {Qt::Key_Escape, kVkEscape},   {Qt::Key_Space, kVkSpace},
      {Qt::Key_PageUp, kVkPrior},    {Qt::Key_PageDown, kVkNext},   {Qt::Key_End, kVkEnd},
      {Qt::Key_Home, kVkHome},       {Qt::Key_Left, kVkLeft},       {Qt::Key_Up, kVkUp},
      {Qt::Key_Right, kVkRight},     {Qt::Key_Down, kVkDown},       {Qt::Key_Insert, kVkInsert},
      {Qt::Key_Delete, kVkDelete},   {Qt::Key_F1, kVkF1},
  };
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  for (const Row& r : kKeys) {
    if (r.qt == qtKey) return r.vk;
  }
  return 0;
}
