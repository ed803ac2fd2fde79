#include "operations/PaintOp.h"

CPaintOp::CPaintOp(cv::Mat* workMask) : m_pWorkMask(workMask) {}

bool CPaintOp::CanPaint(const cv::Mat& target) const
{
    return m_pWorkMask != nullptr && footprint::IsBgrImage(target);
}

int CPaintOp::Undo(cv::Mat& target)
{
    EndGesture();
    if (m_nResult != 0)
        footprint::Restore(target, m_backups);
    return 1;
}

int CPaintOp::Redo(cv::Mat& target)
{
    if (m_nResult == 0 || !CanPaint(target))
        return 0;
    // The stored points are image points, valid whatever the zoom was; the pixels are saved
    // again from the target as it is now, so that a later Undo restores what this Redo covered.
    m_backups.clear();
    m_saved.Clear();
    for (std::size_t i = 0; i < ShapeCount(); ++i)
        PaintShape(target, i);
    EndGesture();
    return 1;
}

void CPaintOp::EndGesture()
{
    m_bGestureOpen = false;
    m_saved.Clear();
    // The history keeps up to a thousand steps: no slack from the growing.
    m_backups.shrink_to_fit();
}

void CPaintOp::PaintNewestShape(cv::Mat& target)
{
    PaintShape(target, ShapeCount() - 1);
    m_nResult = 1;
}

void CPaintOp::PaintShape(cv::Mat& target, std::size_t index)
{
    const cv::Rect box = ShapeBox(index, target.size());
    footprint::PrepareMask(*m_pWorkMask, target.size(), box);
    if (box.empty())
        return;
    DrawShape(index, *m_pWorkMask, cv::Scalar(255, 255, 255, 0));
    footprint::Record(target, *m_pWorkMask, box, m_saved, m_backups);
    DrawShape(index, target, ShapePaint(index));
}
