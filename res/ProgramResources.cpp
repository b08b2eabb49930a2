/*
 * Answers the framework's resource requests by passing each number to the matching table of res/;
 * the icon list alone is kept here. The object holds no state, so one shared instance serves all
 * callers.
 */
#include "res/ProgramResources.h"

#include "res/AcceleratorTable.h"
#include "res/MenuTable.h"
#include "res/Resource.h"
#include "res/StringTable.h"

namespace
{

constexpr IconImage MAIN_FRAME_ICON[] = {
    {64, ":/res/icon128-64.png"},
    {32, ":/res/icon128-32.png"},
};

class CProgramResources : public IResourceModule
{
public:
    const char* LoadString(UINT nID) const override { return LoadResourceString(nID); }
    std::span<const MenuPopup> LoadMenu(UINT nID) const override { return LoadResourceMenu(nID); }
    std::span<const ACCEL> LoadAccelerators(UINT nID) const override
    {
        return LoadResourceAccelerators(nID);
    }
    std::span<const IconImage> LoadIcon(UINT nID) const override
    {
        if (nID == IDR_MAINFRAME)
            return MAIN_FRAME_ICON;
        return {};
    }
};

} // namespace

const IResourceModule& ProgramResources()
{
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static const CProgramResources s_resources;
    return s_resources;
}
