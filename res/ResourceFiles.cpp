#include "res/ResourceFiles.h"

#include "res/Resource.h"

#include <QFile>

namespace
{

struct IconImage
{
    UINT id;
    int size;
    const char* path;
};

struct BitmapFile
{
    UINT id;
    const char* path;
};

constexpr IconImage kIconImages[] = {
    {IDR_MAINFRAME, 64, ":/res/icon128-64.png"},
    {IDR_MAINFRAME, 32, ":/res/icon128-32.png"},
};

constexpr BitmapFile kBitmaps[] = {
    {IDB_ABOUT, ":/res/bitmap132.bmp"},
};

} // namespace

QIcon LoadResourceIcon(UINT id)
{
    QIcon icon;
    for (const IconImage& image : kIconImages)
    {
        if (image.id == id)
            icon.addFile(QString::fromLatin1(image.path), QSize(image.size, image.size));
    }
    return icon;
}

QByteArray LoadResourceBitmap(UINT id)
{
    for (const BitmapFile& bitmap : kBitmaps)
    {
        if (bitmap.id != id)
            continue;
        QFile file(QString::fromLatin1(bitmap.path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}
