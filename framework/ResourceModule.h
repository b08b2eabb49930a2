#pragma once

#include "base/Types.h"
#include "framework/Accel.h"
#include "framework/MenuResource.h"

#include <span>

// One image of an icon resource: its size in pixels and its file in Qt's resource system.
struct IconImage
{
    int size;
    const char* path;
};

// The program's resources by number, as the framework reads them: the menus, accelerators,
// strings and icons of its windows. The application installs its own module before it makes
// its application object, as the program file carries its resources before it runs.
class IResourceModule
{
public:
    // The text of string nID; null without it. The text before a "\n" is a menu item's prompt.
    virtual const char* LoadString(UINT nID) const = 0;
    // The pop-ups of menu nID from left to right; empty without it.
    virtual std::span<const MenuPopup> LoadMenu(UINT nID) const = 0;
    // The entries of accelerator table nID in their order; empty without it.
    virtual std::span<const ACCEL> LoadAccelerators(UINT nID) const = 0;
    // The images of icon nID; empty without it.
    virtual std::span<const IconImage> LoadIcon(UINT nID) const = 0;

protected:
    ~IResourceModule() = default;
};

// The installed module; null before one is installed.
const IResourceModule* AfxGetResourceHandle();
// Installs the module (null: none); returns the previous one.
const IResourceModule* AfxSetResourceHandle(const IResourceModule* pModule);
// Resource nID of the installed module; null or empty without it or without a module.
const char* AfxLoadString(UINT nID);
std::span<const MenuPopup> AfxLoadMenu(UINT nID);
std::span<const ACCEL> AfxLoadAccelerators(UINT nID);
