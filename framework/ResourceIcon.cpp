/*
 * Gathers an icon's image files into one QIcon, each registered under its own size for Qt to
 * choose from.
 */
#include "framework/ResourceIcon.h"

#include "framework/ResourceModule.h"

QIcon AfxLoadIcon(UINT nID)
{
    QIcon icon;
    const IResourceModule* pModule = AfxGetResourceHandle();
    if (!pModule)
        return icon;
    for (const IconImage& image : pModule->LoadIcon(nID))
        icon.addFile(QString::fromLatin1(image.path), QSize(image.size, image.size));
    return icon;
}
