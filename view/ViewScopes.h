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

// The view whose solve is running on this thread. The solver's progress callback carries no
// context of its own; it reaches the view only while that view's solve runs.
extern thread_local CMirelView* t_pSolvingView;

// Points the solver's progress callback at the view for the length of one solve.
class CSolveProgressScope
{
public:
    explicit CSolveProgressScope(CMirelView& view) : m_pPrevious(t_pSolvingView)
    {
        t_pSolvingView = &view;
    }
    ~CSolveProgressScope()
    {
        t_pSolvingView->m_strProgress.clear();
        t_pSolvingView = m_pPrevious;
    }
    CSolveProgressScope(const CSolveProgressScope&) = delete;
    CSolveProgressScope& operator=(const CSolveProgressScope&) = delete;

private:
    CMirelView* m_pPrevious;
};
