#pragma once

#include <memory>

class CDocument;
class CView;

// Makes a view object of the view class that a document template names.
using ViewFactory = std::unique_ptr<CView> (*)();

template <class TView> std::unique_ptr<CView> CreateViewObject()
{
    return std::make_unique<TView>();
}

// What a frame is created with: the document that its view shows and the view's class.
struct CCreateContext
{
    CDocument* m_pCurrentDoc = nullptr;
    ViewFactory m_pNewViewClass = nullptr;
};
