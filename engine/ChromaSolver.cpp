#include "engine/ChromaSolver.h"

#include <opencv2/imgproc.hpp>

#include <vector>

bool CChromaSolver::AcceptsInputs(const cv::Mat& result, const cv::Mat& grey,
                                  const cv::Mat& scribble, int scale)
{
    if (scale < 1 || result.empty() || grey.empty() || scribble.empty())
        return false;
    if (result.type() != CV_8UC3 || grey.type() != CV_8UC1 || scribble.type() != CV_8UC3)
        return false;
    return result.dims == 2 && grey.size() == result.size() && scribble.size() == result.size();
}

SolveOutcome CChromaSolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                                int scale, SolveRegion /*region*/)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return SolveOutcome::Refused;
    m_pResultImage = &result;
    m_pGreyImage = &grey;
    m_pScribbleImage = &scribble;
    m_nImageWidth = result.cols;
    m_nImageHeight = result.rows;

    m_pPlaneY.create(m_nImageHeight, m_nImageWidth, CV_8UC1);
    m_pPlaneCb.create(m_nImageHeight, m_nImageWidth, CV_8UC1);
    m_pPlaneCr.create(m_nImageHeight, m_nImageWidth, CV_8UC1);

    // The result serves as scratch space for the mask's YCrCb form.
    cv::cvtColor(*m_pScribbleImage, *m_pResultImage, cv::COLOR_BGR2YCrCb);
    std::vector<cv::Mat> channels = {m_pPlaneY, m_pPlaneCr, m_pPlaneCb};
    cv::split(*m_pResultImage, channels);
    const std::vector<cv::Mat> merged = {*m_pGreyImage, m_pPlaneCr, m_pPlaneCb};
    cv::merge(merged, *m_pResultImage);

    ReleaseBuffers();
    cv::cvtColor(*m_pResultImage, *m_pResultImage, cv::COLOR_YCrCb2BGR);
    return SolveOutcome::Solved;
}

void CChromaSolver::ReleaseBuffers()
{
    m_pPlaneY.release();
    m_pPlaneCb.release();
    m_pPlaneCr.release();
}

CChromaSolver::~CChromaSolver()
{
    CChromaSolver::ReleaseBuffers();
}
