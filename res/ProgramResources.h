#pragma once

#include "framework/ResourceModule.h"

// The viewer's resources as the framework reads them: the string, menu and accelerator tables
// of res/ and its icons in Qt's resource system (library res_qt).
const IResourceModule& ProgramResources();

// Installs the program's resources for its lifetime, and puts the previous module back after.
class CProgramResourcesScope
{
public:
    CProgramResourcesScope() : m_pPrevious(AfxSetResourceHandle(&ProgramResources())) {}
    ~CProgramResourcesScope() { AfxSetResourceHandle(m_pPrevious); }
    CProgramResourcesScope(const CProgramResourcesScope&) = delete;
    CProgramResourcesScope& operator=(const CProgramResourcesScope&) = delete;

private:
    const IResourceModule* m_pPrevious;
};
