#pragma once

#include "base/Types.h"

class CCmdUI;

// An object that commands are routed to.
//
// A command (a menu item, a key, a recent file) travels along a route of targets until one of
// their message maps takes it. The view tries its own map, then its document's; the main frame
// tries its active view (and so the document), then its own map, then the application's:
//
//     view -> document -> frame -> application
//
// Each class's OnCmdMsg looks in its own constant map (DispatchCommand, framework/MessageMap.h)
// and, when that has no entry, hands the command to its base class's OnCmdMsg, so a derived
// class's entries come before its base's. The same route serves two requests: with pCmdUI null
// the command runs; with pCmdUI given the command's update handler sets its enabled and checked
// state (CCmdUI::DoUpdate, which also disables a command that no map handles).
class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;

    // Runs the command (pCmdUI null) or its update handler (pCmdUI given); TRUE when a map
    // on the route took it.
    virtual BOOL OnCmdMsg(UINT, CCmdUI*) { return FALSE; }
};
