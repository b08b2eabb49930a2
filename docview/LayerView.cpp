/*
 * Defines the pointer through which the document reaches its view.
 */
#include "docview/LayerView.h"

CLayerView* g_pView = nullptr;
