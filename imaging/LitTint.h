#pragma once

class CDibImage;
class CRgbImage;

// Each pixel of tinted in its table's colour, multiplied by the value of the same pixel of shade
// (255 keeps the colour, 0 makes it black): a colour relief lit by its relief shading, which no
// 8-bit table can hold. Both pictures have one size; out is made anew only when its size
// differs. False, and out null, when it cannot be made.
bool LightTint(const CDibImage& tinted, const CDibImage& shade, CRgbImage& out);
