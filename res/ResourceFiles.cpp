/*
 * Finds a bitmap's path by its resource number and reads that file whole; an unknown number and a
 * file that cannot be opened both give an empty array.
 */
#include "res/ResourceFiles.h"

#include "res/Resource.h"

#include <QFile>

namespace
{

struct BitmapFile
{
    UINT id;
    const char* path;
};

constexpr BitmapFile BITMAPS[] = {
    {IDB_ABOUT, ":/res/bitmap132.bmp"},
};

} // namespace

QByteArray LoadResourceBitmap(UINT id)
{
    for (const BitmapFile& bitmap : BITMAPS)
    {
        if (bitmap.id != id)
            continue;
        QFile file(QString::fromLatin1(bitmap.path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}
