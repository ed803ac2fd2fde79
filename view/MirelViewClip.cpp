// A clip's frames in the view: the frame shown trades its session for another's, the clip's
// live colours shown as a frame's result, a keyframe's mask as opened.

#include "engine/SeamlessSeeds.h"
#include "view/ChangeScope.h"
#include "view/MirelView.h"

void CMirelView::ExchangeSession(CImageSession& other)
{
    const CChangeScope scope(*this);
    // Nothing of the frame left, a half-painted stroke or a run, reaches the frame shown.
    EndDrag();
    EndSolves();
    m_session.SwapWith(other);
    // What the frame held when it was left is what it shows: no live preview of it starts.
    m_nRequestedEdit = m_session.EditCount();
    // The grey picture again, at the same zoom about the same point.
    RenderCanvasAround(m_viewport.Centre());
    ShowOriginal();
    if (m_session.HasResult())
        ShowResult();
    else
        emit ResultChanged(QImage());
}

void CMirelView::ShowFramePreview(const cv::Mat& colours, bool full)
{
    const CChangeScope scope(*this);
    if (!m_session.IsOpen() || colours.size() != m_session.Size() || colours.type() != CV_8UC3)
        return;
    const bool firstResult = !m_session.HasResult();
    m_session.TakeResult(colours.clone(), ChromaOfColours(colours, m_session.Grey()),
                         m_session.EditCount(), full ? 1 : 4, true);
    ShowResult();
    if (firstResult)
        emit PaneWanted(Pane::Result);
}

void CMirelView::TakeFrameMask(const cv::Mat& mask)
{
    const CChangeScope scope(*this);
    if (!CanLoadMask(mask, nullptr))
        return;
    mask.copyTo(m_session.Scribble());
    m_session.NoteEdit();
    m_session.MarkClean();
    ComposeCanvas(true);
}

void CMirelView::MarkScribblesSaved()
{
    const CChangeScope scope(*this);
    m_session.MarkClean();
}

void CMirelView::CloseFrames()
{
    const CChangeScope scope(*this);
    if (!m_session.IsOpen())
        return;
    CloseSession();
    EndRectangleTool();
    if (m_fnImageClosed)
        m_fnImageClosed();
}
