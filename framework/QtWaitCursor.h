#pragma once

#include "framework/WaitCursor.h"

// The busy cursor over every window of the application, nested as the scopes nest.
class CQtWaitCursor : public IWaitCursorHost
{
public:
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};
