#pragma once
// The view's own helpers around its entry points; for the view's source files only.

#include "view/MirelView.h"

// Announces what changed once the outermost entry into the view returns, so that a command
// that changes many things sends each signal once, and only for what did change.
class CChangeScope
{
public:
    explicit CChangeScope(CMirelView& view) : m_view(view) { ++m_view.m_nChangeDepth; }
    ~CChangeScope()
    {
        if (--m_view.m_nChangeDepth == 0)
            m_view.AnnounceChanges();
    }
    CChangeScope(const CChangeScope&) = delete;
    CChangeScope& operator=(const CChangeScope&) = delete;

private:
    CMirelView& m_view;
};
