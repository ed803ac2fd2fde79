#include "view/ImageSession.h"

#include <cstring>
#include <utility>

#include <opencv2/imgproc.hpp>

namespace
{
// Whether any byte of an 8-bit image is not 0, a row at a time; words of eight bytes, so that a
// blank 24-megapixel mask is read in a few milliseconds.
bool AnyNonZero(const cv::Mat& image)
{
    const std::size_t rowBytes = image.cols * image.elemSize();
    for (int y = 0; y < image.rows; ++y)
    {
        const unsigned char* row = image.ptr<unsigned char>(y);
        std::size_t i = 0;
        for (; i + 64 <= rowBytes; i += 64)
        {
            std::uint64_t any = 0;
            for (std::size_t k = 0; k < 64; k += 8)
            {
                std::uint64_t word;
                std::memcpy(&word, row + i + k, sizeof word);
                any |= word;
            }
            if (any != 0)
                return true;
        }
        for (; i < rowBytes; ++i)
            if (row[i] != 0)
                return true;
    }
    return false;
}
} // namespace

void CImageSession::Open(const cv::Mat& photo, std::string path, std::string folder)
{
    Close();
    m_original = photo;
    m_strPath = std::move(path);
    m_strFolder = std::move(folder);
    const cv::Size size = photo.size();
    m_grey.create(size, CV_8UC1);
    m_grey3.create(size, CV_8UC3);
    m_scribble = cv::Mat::zeros(size, CV_8UC3);
    m_result = cv::Mat::zeros(size, CV_8UC3);
    m_workMask.create(size, CV_8UC1);
    // Written in place: the edits and the renderer work on these very buffers.
    cv::cvtColor(m_original, m_grey, cv::COLOR_BGR2GRAY);
    const cv::Mat planes[] = {m_grey, m_grey, m_grey};
    cv::merge(planes, 3, m_grey3);
    m_bOpen = true;
    // The empty mask of a new image is its clean state.
    m_history.MarkClean();
    m_bCleanMaskBlank = true;
    m_scribblesCheckedAt.reset();
}

void CImageSession::Close()
{
    ClearHistory();
    for (cv::Mat* image :
         {&m_original, &m_grey, &m_grey3, &m_scribble, &m_workMask, &m_result, &m_resultChroma})
        image->release();
    m_strPath.clear();
    m_strFolder.clear();
    m_bOpen = false;
    m_bHasResult = false;
    m_bPreviewResult = false;
    m_nSolveScale = 0;
}

void CImageSession::SwapWith(CImageSession& other)
{
    std::swap(m_bOpen, other.m_bOpen);
    m_strPath.swap(other.m_strPath);
    m_strFolder.swap(other.m_strFolder);
    for (auto [mine, theirs] : {std::pair{&m_original, &other.m_original},
                                {&m_grey, &other.m_grey},
                                {&m_grey3, &other.m_grey3},
                                {&m_scribble, &other.m_scribble},
                                {&m_workMask, &other.m_workMask},
                                {&m_result, &other.m_result},
                                {&m_resultChroma, &other.m_resultChroma}})
        std::swap(*mine, *theirs);
    m_history.SwapSteps(other.m_history);
    std::swap(m_bCleanMaskBlank, other.m_bCleanMaskBlank);
    std::swap(m_scribblesCheckedAt, other.m_scribblesCheckedAt);
    std::swap(m_bHasScribbles, other.m_bHasScribbles);
    std::swap(m_nEdit, other.m_nEdit);
    std::swap(m_nResultEdit, other.m_nResultEdit);
    std::swap(m_bHasResult, other.m_bHasResult);
    std::swap(m_bPreviewResult, other.m_bPreviewResult);
    std::swap(m_nSolveScale, other.m_nSolveScale);
}

void CImageSession::ApplyOperation(std::unique_ptr<CImageOp> op)
{
    EndOpenStep();
    m_history.ApplyOperation(std::move(op), m_scribble);
    NoteEdit();
}

bool CImageSession::CanUndo() const
{
    return m_bOpen && m_history.CanUndo() && !HasOpenStep();
}

bool CImageSession::CanRedo() const
{
    return m_bOpen && m_history.CanRedo() && !HasOpenStep();
}

void CImageSession::Undo()
{
    if (!CanUndo())
        return;
    m_history.OnUndo(m_scribble);
    NoteEdit();
}

void CImageSession::Redo()
{
    if (!CanRedo())
        return;
    m_history.OnRedo(m_scribble);
    NoteEdit();
}

std::string CImageSession::UndoText() const
{
    return CanUndo() ? m_history.GetUndoText() : "Undo";
}

std::string CImageSession::RedoText() const
{
    return CanRedo() ? m_history.GetRedoText() : "Redo";
}

void CImageSession::ClearHistory()
{
    m_pOpenStroke.reset();
    m_pOpenErase.reset();
    m_history.ClearHistory();
}

void CImageSession::MarkClean()
{
    m_history.MarkClean();
    m_bCleanMaskBlank = cv::countNonZero(m_scribble.reshape(1)) == 0;
}

void CImageSession::MarkCleanIfCleanWasBlank()
{
    if (m_bCleanMaskBlank)
        m_history.MarkClean();
}

bool CImageSession::HasScribbles() const
{
    if (!m_bOpen)
        return false;
    // A drag paints (or has just erased) in the mask; it is looked at again once the drag ends.
    if (HasOpenStep())
        return true;
    if (m_scribblesCheckedAt != m_nEdit)
    {
        m_bHasScribbles = AnyNonZero(m_scribble);
        m_scribblesCheckedAt = m_nEdit;
    }
    return m_bHasScribbles;
}

bool CImageSession::BeginStroke(std::unique_ptr<CStrokeOp> first)
{
    EndOpenStep();
    if (!first->Apply(m_scribble))
        return false;
    m_pOpenStroke = std::move(first);
    return true;
}

bool CImageSession::BeginErase(std::unique_ptr<CEraseOp> first)
{
    EndOpenStep();
    if (!first->Apply(m_scribble))
        return false;
    m_pOpenErase = std::move(first);
    return true;
}

void CImageSession::EndOpenStep()
{
    std::unique_ptr<CPaintOp> step;
    if (m_pOpenStroke)
        step = std::move(m_pOpenStroke);
    else
        step = std::move(m_pOpenErase);
    if (!step)
        return;
    step->EndGesture();
    m_history.RecordApplied(std::move(step));
}

void CImageSession::TakeResult(cv::Mat result, cv::Mat chroma, std::uint64_t edit, int scale,
                               bool preview)
{
    m_result = std::move(result);
    m_resultChroma = std::move(chroma);
    m_nResultEdit = edit;
    m_bHasResult = true;
    if (scale != 0)
    {
        m_nSolveScale = scale;
        m_bPreviewResult = preview;
    }
}
