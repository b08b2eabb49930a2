/*
 * Keeps one process-wide pointer to the installed resource module and forwards string, menu and
 * accelerator lookups to it, answering null or empty while none is installed. The pointer does not
 * own the module, which must outlive its installation.
 */
#include "framework/ResourceModule.h"

namespace
{

const IResourceModule* g_pResourceModule = nullptr;

} // namespace

const IResourceModule* AfxGetResourceHandle()
{
    return g_pResourceModule;
}

const IResourceModule* AfxSetResourceHandle(const IResourceModule* pModule)
{
    const IResourceModule* pPrevious = g_pResourceModule;
    g_pResourceModule = pModule;
    return pPrevious;
}

const char* AfxLoadString(UINT nID)
{
    return g_pResourceModule ? g_pResourceModule->LoadString(nID) : nullptr;
}

std::span<const MenuPopup> AfxLoadMenu(UINT nID)
{
    if (!g_pResourceModule)
        return {};
    return g_pResourceModule->LoadMenu(nID);
}

std::span<const ACCEL> AfxLoadAccelerators(UINT nID)
{
    if (!g_pResourceModule)
        return {};
    return g_pResourceModule->LoadAccelerators(nID);
}
