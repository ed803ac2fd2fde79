#include "operations/ReplaceOp.h"

#include <opencv2/imgproc.hpp>

#include "operations/Footprint.h"

CReplaceOp::CReplaceOp(const cv::Mat& source, const char* name) : m_pSource(&source), m_pName(name)
{
}

int CReplaceOp::Apply(cv::Mat& target)
{
    if (m_pSource == nullptr || !footprint::IsBgrImage(target) ||
        !footprint::IsBgrImage(*m_pSource) || m_pSource->size() != target.size())
        return 0;
    const cv::Mat& source = *m_pSource;
    m_pSource = nullptr;
    // Only the changed rectangle is kept: a loaded mask mostly differs in a few strokes.
    cv::Mat difference;
    cv::absdiff(target, source, difference);
    cv::Mat changed;
    cv::transform(difference, changed, cv::Matx13f(1, 1, 1));
    m_rcChanged = cv::boundingRect(changed);
    if (!m_rcChanged.empty())
    {
        m_before = target(m_rcChanged).clone();
        m_after = source(m_rcChanged).clone();
    }
    Put(m_after, target);
    m_nResult = 1;
    return 1;
}

void CReplaceOp::Put(const cv::Mat& part, cv::Mat& target) const
{
    if (!m_rcChanged.empty())
        part.copyTo(target(m_rcChanged));
}

bool CReplaceOp::Fits(const cv::Mat& target) const
{
    return m_nResult != 0 && footprint::IsBgrImage(target) &&
           (cv::Rect(0, 0, target.cols, target.rows) & m_rcChanged) == m_rcChanged;
}

int CReplaceOp::Undo(cv::Mat& target)
{
    if (!Fits(target))
        return 0;
    Put(m_before, target);
    return 1;
}

int CReplaceOp::Redo(cv::Mat& target)
{
    if (!Fits(target))
        return 0;
    Put(m_after, target);
    return 1;
}
