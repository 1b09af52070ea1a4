// The copy of an image's region into another image, as a painter in source
// composition draws it, for the surface widget's paint into the window's
// backing store without a painter of its own.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRegion>

/*
** Copies the rectangles of region (source coordinates) from source to
** target, each source pixel (x, y) to target pixel (x, y) - offset; what
** falls outside either image is left out. Only a copy of the pixels'
** bytes is made: the source 32-bit RGB, the target 32-bit RGB or
** premultiplied 32-bit ARGB (an X11 window's store), both with a device
** pixel ratio of 1. Answers false, having written nothing, for any other
** images; the caller then draws with a painter. The target's bytes afterwards are the ones a
** QPainter on it, clipped to region - offset and translated by -offset,
** would give with CompositionMode_Source and drawImage(r, source, r).
*/
bool CopyImageRegion(const QImage& source, const QRegion& region, QImage* target, QPoint offset);
