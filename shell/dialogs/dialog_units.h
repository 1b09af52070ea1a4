// Dialog units: the measure of the program's dialog templates, a quarter of
// the dialog font's average character width across and an eighth of its
// height down; dialogs built from a template's numbers convert them here.
#pragma once

#include <QFontMetrics>
#include <QRect>

inline int DialogUnitsX(const QFontMetrics& metrics, int units) { return units * metrics.averageCharWidth() / 4; }
inline int DialogUnitsY(const QFontMetrics& metrics, int units) { return units * metrics.height() / 8; }

/* A template's rectangle (x, y, width, height in dialog units) in pixels. */
inline QRect DialogUnitsRect(const QFontMetrics& metrics, int x, int y, int width, int height) {
  return QRect(DialogUnitsX(metrics, x), DialogUnitsY(metrics, y), DialogUnitsX(metrics, width),
               DialogUnitsY(metrics, height));
}
