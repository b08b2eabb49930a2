#pragma once

#include "base/Types.h"

// What the document's layer commands ask of the one map view: to end the enhanced view, to
// build the picture of the new selection and to be repainted. The view window implements it;
// the document knows no more of the window than this.
class CLayerView
{
public:
    virtual void CreateLayerBitmap() = 0;
    // The whole client area, erased first only with bErase.
    virtual void Invalidate(BOOL bErase = TRUE) = 0;

    bool m_bEnhanced = false;

protected:
    ~CLayerView() = default;
};

// The one view, for the document's layer commands; null while there is none.
extern CLayerView* g_pView;
