/*
 * Creates, replaces and destroys the one frame of a template, keeping the application's main
 * window pointer in step with it. Creation first destroys the previous frame, so a failed load
 * leaves no frame at all. Activation and title updates do nothing while there is none.
 */
#include "framework/TemplateFrameHost.h"

#include "framework/FrameWnd.h"
#include "framework/View.h"
#include "framework/WinApp.h"

CTemplateFrameHost::CTemplateFrameHost(UINT nIDResource, FrameFactory createFrame,
                                       ViewFactory createView)
    : m_nIDResource(nIDResource), m_createFrame(createFrame), m_createView(createView)
{
}

CTemplateFrameHost::~CTemplateFrameHost()
{
    DestroyFrame();
}

bool CTemplateFrameHost::CreateFrame(CDocument* pDocument)
{
    DestroyFrame();
    std::unique_ptr<CFrameWnd> pFrame = m_createFrame();
    CCreateContext context{pDocument, m_createView};
    if (!pFrame || !pFrame->LoadFrame(m_nIDResource, &context))
        return false;
    m_pFrame = std::move(pFrame);
    if (CWinApp* pApp = AfxGetApp(); pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = m_pFrame.get();
    return true;
}

void CTemplateFrameHost::DestroyFrame()
{
    if (!m_pFrame)
        return;
    // Cleared before the reset, as the application's pointer does not own the frame and would
    // otherwise dangle.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == m_pFrame.get())
        pApp->m_pMainWnd = nullptr;
    m_pFrame.reset();
}

void CTemplateFrameHost::ActivateFrame(bool bMakeVisible)
{
    if (m_pFrame && bMakeVisible)
        m_pFrame->ActivateFrame();
}

void CTemplateFrameHost::UpdateFrameTitle(CDocument*)
{
    if (m_pFrame)
        m_pFrame->OnUpdateFrameTitle();
}
