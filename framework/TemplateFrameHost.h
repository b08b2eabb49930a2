#pragma once

#include "framework/CreateContext.h"
#include "framework/SingleDocTemplate.h"

#include <memory>

class CFrameWnd;

// Makes a frame object of the frame class that a document template names.
using FrameFactory = std::unique_ptr<CFrameWnd> (*)();

template <class TFrame> std::unique_ptr<CFrameWnd> CreateFrameObject()
{
    return std::make_unique<TFrame>();
}

// The windows of a single-document template: its main frame, loaded from the template's
// resource id, with the view of the template's view class. The first frame made becomes the
// application's main window. The host owns the frame, and the frame owns its view.
class CTemplateFrameHost : public IFrameHost
{
public:
    CTemplateFrameHost(UINT nIDResource, FrameFactory createFrame, ViewFactory createView);
    ~CTemplateFrameHost() override;

    bool CreateFrame(CDocument* pDocument) override;
    void DestroyFrame() override;
    void ActivateFrame(bool bMakeVisible) override;
    void UpdateFrameTitle(CDocument* pDocument) override;

private:
    UINT m_nIDResource;
    FrameFactory m_createFrame;
    ViewFactory m_createView;
    std::unique_ptr<CFrameWnd> m_pFrame;
};
