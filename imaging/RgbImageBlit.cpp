/*
 * Converts the packed rows for the screen, passing their pitch because QImage otherwise assumes
 * 32-bit-aligned rows.
 */
#include "imaging/RgbImage.h"

#include <QImage>

QImage CRgbImage::ToScreenImage() const
{
    if (IsNull())
        return {};
    const QImage rows(GetRow(0), m_width, m_height, static_cast<qsizetype>(GetPitch()),
                      QImage::Format_RGB888);
    return rows.convertToFormat(QImage::Format_RGB32);
}
