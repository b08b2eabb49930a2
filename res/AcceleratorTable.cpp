#include "res/AcceleratorTable.h"

#include "res/Resource.h"

namespace
{

constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
constexpr BYTE kCtrl = FVIRTKEY | FNOINVERT | FCONTROL;

constexpr ACCEL kMainFrame[] = {
    {kCtrl, 'O', ID_FILE_OPEN},
    {kCtrl, VK_ADD, ID_DISPLAY_ZOOMIN},
    {kCtrl, VK_SUBTRACT, ID_DISPLAY_ZOOMOUT},
    {kPlain, VK_ADD, ID_DISPLAY_ZOOMIN},
    {kPlain, VK_SUBTRACT, ID_DISPLAY_ZOOMOUT},
    {kPlain, VK_NUMPAD0, ID_LAYER_0},
    {kPlain, VK_NUMPAD1, ID_LAYER_1},
    {kPlain, VK_NUMPAD2, ID_LAYER_2},
    {kPlain, VK_NUMPAD3, ID_LAYER_3},
    {kPlain, VK_NUMPAD4, ID_LAYER_4},
    {kPlain, VK_NUMPAD5, ID_LAYER_5},
    {kPlain, VK_NUMPAD6, ID_LAYER_6},
    {kPlain, VK_NUMPAD7, ID_LAYER_7},
};

} // namespace

std::span<const ACCEL> LoadResourceAccelerators(UINT id)
{
    if (id == IDR_MAINFRAME)
        return kMainFrame;
    return {};
}
