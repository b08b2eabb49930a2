// xkeys: types keys through the X server with XTest, by key code alone, so that the lock state
// of the server decides what they mean, as it does for a user's keyboard (xdotool changes Num
// Lock to reach the symbol it is asked for).
//
//   xkeys [--numlock on|off] [KEY...]     KEY: an X key symbol name, with "ctrl+", "shift+" or
//                                          "alt+" before it: KP_3, ctrl+KP_Subtract, 5, minus
//
// Exit status 0 typed, 1 no display, 2 a key the keyboard lacks or a usage error.
#include "tests/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr int EXIT_NO_DISPLAY = 1;
constexpr int EXIT_USAGE = 2;

struct Modifier
{
    std::string_view prefix;
    unsigned long key;
};

constexpr Modifier MODIFIERS[] = {
    {"ctrl+", XK_Control_L},
    {"shift+", XK_Shift_L},
    {"alt+", XK_Alt_L},
};

unsigned long KeyOf(const std::string& name)
{
    const KeySym key = XStringToKeysym(name.c_str());
    if (key == NoSymbol)
        throw std::invalid_argument("unknown key " + name);
    return key;
}

void TypeStroke(CXTestInput& input, std::string_view stroke)
{
    std::vector<unsigned long> held;
    for (bool bFound = true; bFound;)
    {
        bFound = false;
        for (const Modifier& modifier : MODIFIERS)
        {
            if (stroke.starts_with(modifier.prefix))
            {
                held.push_back(modifier.key);
                stroke.remove_prefix(modifier.prefix.size());
                bFound = true;
            }
        }
    }
    input.Key(KeyOf(std::string(stroke)), held);
}

} // namespace

int main(int argc, char** argv)
{
    CXTestInput input;
    if (!input.IsReady())
    {
        std::fputs("xkeys: no X display with the XTest extension\n", stderr);
        return EXIT_NO_DISPLAY;
    }
    try
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string_view arg = argv[i];
            if (arg == "--numlock" && i + 1 < argc)
                input.SetNumLock(std::string_view(argv[++i]) == "on");
            else
                TypeStroke(input, arg);
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "xkeys: %s\n", e.what());
        return EXIT_USAGE;
    }
    return 0;
}
