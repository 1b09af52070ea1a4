#include "platform/input_state.h"

#include <QCursor>
#include <QGuiApplication>
#include <optional>

namespace {

struct Overrides {
  std::optional<PointerScreenPos> cursor;
  std::optional<uint32_t> keys;
  std::optional<bool> primaryButton;
};

Overrides& TheOverrides() {
  static Overrides overrides;
  return overrides;
}

}  // namespace

PointerScreenPos CursorPosition() {
  if (TheOverrides().cursor) return *TheOverrides().cursor;
  QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

uint32_t KeysDown() {
  if (TheOverrides().keys) return *TheOverrides().keys;
  Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
  uint32_t keys = 0;
  if (m & Qt::ShiftModifier) keys |= kKeyShift;
  if (m & Qt::ControlModifier) keys |= kKeyControl;
  if (m & Qt::AltModifier) keys |= kKeyAlt;
  return keys;
}

bool PrimaryButtonDown() {
  if (TheOverrides().primaryButton) return *TheOverrides().primaryButton;
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

void OverrideCursorPosition(PointerScreenPos point) { TheOverrides().cursor = point; }
void OverrideKeysDown(uint32_t keys) { TheOverrides().keys = keys; }
void OverridePrimaryButton(bool down) { TheOverrides().primaryButton = down; }
void ClearInputOverrides() { TheOverrides() = {}; }
