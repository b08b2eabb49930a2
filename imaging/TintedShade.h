#pragma once

#include <QImage>

class CDibImage;

// The picture in screen colours, each pixel's colour multiplied by the value of the same pixel of
// shade (255 keeps the colour, 0 makes it black): a colour relief lit by its relief shading,
// which no 8-bit table can hold. Both pictures have the same size; null otherwise, or when
// either is null.
QImage ShadeTintedPicture(const CDibImage& tinted, const CDibImage& shade);
