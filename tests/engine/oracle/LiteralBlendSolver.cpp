#include "LiteralBlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace
{
const float kEmpty = 65535.0f;

unsigned char ToByte(double v)
{
    if (v < 0)
        v = 0;
    if (v > 255)
        v = 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}
} // namespace

SolveOutcome CLiteralBlendSolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble,
                                      int scale, SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return SolveOutcome::Refused;
    m_region = region;
    m_nScale = scale;
    if (m_region.width == 0)
        m_region.width = result.cols;
    if (m_region.height == 0)
        m_region.height = result.rows;
    const cv::Rect clipped = cv::Rect(m_region.x, m_region.y, m_region.width, m_region.height) &
                             cv::Rect(0, 0, result.cols, result.rows);
    if (clipped.empty())
        return SolveOutcome::Solved;
    m_region = {clipped.x, clipped.y, clipped.width, clipped.height};
    if (m_nScale > 1 && (result.cols < m_nScale || result.rows < m_nScale))
        m_nScale = 1;

    if (m_nScale == 1)
    {
        m_pResultImage = &result;
        m_pGreyImage = &grey;
        m_pScribbleImage = &scribble;
    }
    else
    {
        m_region.x /= m_nScale;
        m_region.y /= m_nScale;
        m_region.width /= m_nScale;
        m_region.height /= m_nScale;
        const cv::Size reduced(result.cols / m_nScale, result.rows / m_nScale);
        m_pResultImage = nullptr;
        m_pReducedGrey.create(reduced, CV_8UC1);
        m_pReducedScribble.create(reduced, CV_8UC3);
        cv::resize(scribble, m_pReducedScribble, reduced, 0, 0, cv::INTER_NEAREST);
        cv::resize(grey, m_pReducedGrey, reduced, 0, 0, cv::INTER_NEAREST);
        m_pGreyImage = &m_pReducedGrey;
        m_pScribbleImage = &m_pReducedScribble;
        if (m_region.width == 0 || m_region.height == 0)
            return SolveOutcome::Solved;
    }

    if (m_bBuffersReady && (m_pPlaneY.cols != m_region.width || m_pPlaneY.rows != m_region.height))
        ReleaseBuffers();
    if (!m_bBuffersReady)
        AllocateBuffers();
    for (Cell& c : m_pCells)
        c = Cell{0, 0, {0, 0, 0}, {kEmpty, kEmpty, kEmpty}};

    ConvertToPlanes();
    m_frontier.clear();
    PlantSeeds();
    Propagate();
    BlendChroma();
    m_frontier.clear();

    if (m_nScale == 1)
    {
        ComposeResult(*m_pResultImage, *m_pGreyImage, m_pPlaneCb, m_pPlaneCr);
        return SolveOutcome::Solved;
    }
    m_region.x *= m_nScale;
    m_region.y *= m_nScale;
    m_region.width *= m_nScale;
    m_region.height *= m_nScale;
    cv::Mat enlargedCb(m_region.height, m_region.width, CV_8UC1);
    cv::Mat enlargedCr(m_region.height, m_region.width, CV_8UC1);
    cv::resize(m_pPlaneCb, enlargedCb, enlargedCb.size(), 0, 0, cv::INTER_NEAREST);
    cv::resize(m_pPlaneCr, enlargedCr, enlargedCr.size(), 0, 0, cv::INTER_NEAREST);
    ComposeResult(result, grey, enlargedCb, enlargedCr);
    m_pReducedScribble.release();
    m_pReducedGrey.release();
    return SolveOutcome::Solved;
}

void CLiteralBlendSolver::ReleaseBuffers()
{
    CChromaSolver::ReleaseBuffers();
    std::vector<Cell>().swap(m_pCells);
    m_bBuffersReady = 0;
}

CLiteralBlendSolver::~CLiteralBlendSolver()
{
    m_frontier.clear();
    CLiteralBlendSolver::ReleaseBuffers();
}

void CLiteralBlendSolver::AllocateBuffers()
{
    m_pPlaneY.create(m_region.height, m_region.width, CV_8UC1);
    m_pPlaneCb.create(m_region.height, m_region.width, CV_8UC1);
    m_pPlaneCr.create(m_region.height, m_region.width, CV_8UC1);
    m_pCells.assign(static_cast<std::size_t>(m_region.width) * m_region.height,
                    Cell{0, 0, {0, 0, 0}, {kEmpty, kEmpty, kEmpty}});
    m_bBuffersReady = 1;
}

void CLiteralBlendSolver::ConvertToPlanes()
{
    for (int y = 0; y < m_region.height; ++y)
    {
        for (int x = 0; x < m_region.width; ++x)
        {
            const cv::Vec3b bgr = m_pScribbleImage->at<cv::Vec3b>(m_region.y + y, m_region.x + x);
            const double b = bgr[0];
            const double g = bgr[1];
            const double r = bgr[2];
            double lum = 0.587 * g + 0.299 * r;
            lum = lum + 0.114 * b;
            const double cr = (r - lum) * 0.713 + 128;
            const double cb = (b - lum) * 0.564 + 128;
            m_pPlaneY.at<unsigned char>(y, x) = static_cast<unsigned char>(static_cast<int>(lum));
            m_pPlaneCb.at<unsigned char>(y, x) = static_cast<unsigned char>(static_cast<int>(cb));
            m_pPlaneCr.at<unsigned char>(y, x) = static_cast<unsigned char>(static_cast<int>(cr));
        }
    }
}

bool CLiteralBlendSolver::IsInteriorSeed(int x, int y) const
{
    for (int dy = -1; dy <= 1; ++dy)
    {
        for (int dx = -1; dx <= 1; ++dx)
        {
            if (dx == 0 && dy == 0)
                continue;
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= m_region.width || ny >= m_region.height)
                continue;
            if (m_pPlaneY.at<unsigned char>(ny, nx) == 0)
                return false;
        }
    }
    return true;
}

void CLiteralBlendSolver::PlantSeeds()
{
    m_nSeedCount = 0;
    for (int y = 0; y < m_region.height; ++y)
    {
        for (int x = 0; x < m_region.width; ++x)
        {
            const int index = y * m_region.width + x;
            Cell& c = m_pCells[index];
            c.x = x;
            c.y = y;
            if (m_pPlaneY.at<unsigned char>(y, x) == 0)
                continue;
            m_pPlaneY.at<unsigned char>(y, x) = 1;
            c.key[0] = (static_cast<std::uint32_t>(m_pPlaneCr.at<unsigned char>(y, x)) << 8) |
                       m_pPlaneCb.at<unsigned char>(y, x);
            c.dist[0] = 0;
            if (!IsInteriorSeed(x, y))
                m_frontier.insert(index);
            ++m_nSeedCount;
        }
    }
    if (!Reports().status)
        return;
    const int w = m_region.width;
    const int h = m_region.height;
    const double percent = 100.0 * m_nSeedCount / (static_cast<double>(w) * h);
    char text[200];
    if (m_nScale == 1)
        std::snprintf(text, sizeof text, "%4d pixels are colored %3.2f percent in %3d X %3d image",
                      m_nSeedCount, percent, w, h);
    else
        std::snprintf(text, sizeof text,
                      "Fast process %3.2f percent of pixels are colored in %3d X %3d image",
                      percent, m_nScale * w, m_nScale * h);
    Reports().status(text);
}

int CLiteralBlendSolver::Grey(const Cell& c) const
{
    return m_pGreyImage->at<unsigned char>(m_region.y + c.y, m_region.x + c.x);
}

bool CLiteralBlendSolver::Relax(Cell& target, const Cell& source)
{
    if (m_pPlaneY.at<unsigned char>(target.y, target.x) == 1)
        return false;
    const float step = static_cast<float>(std::abs(Grey(source) - Grey(target)));
    bool changed = false;
    for (int k = 0; k < 3; ++k)
    {
        if (!(source.dist[k] < kEmpty))
            continue;
        const std::uint32_t key = source.key[k];
        const float cand = source.dist[k] + step;
        int slot = -1;
        for (int j = 0; j < 3; ++j)
        {
            if (cand < target.dist[j])
            {
                slot = j;
                break;
            }
            if (target.key[j] == key)
                return changed;
        }
        if (slot < 0)
            return changed;
        if (target.key[slot] != key && slot < 2)
        {
            for (int p = 1; p >= slot; --p)
            {
                if (target.key[p] != key)
                {
                    target.key[p + 1] = target.key[p];
                    target.dist[p + 1] = target.dist[p];
                }
            }
        }
        target.key[slot] = key;
        target.dist[slot] = cand;
        changed = true;
    }
    return changed;
}

void CLiteralBlendSolver::Propagate()
{
    const int w = m_region.width;
    const int h = m_region.height;
    while (!m_frontier.empty())
    {
        auto current = m_frontier.begin();
        while (current != m_frontier.end())
        {
            const int index = *current;
            Cell& c = m_pCells[index];
            if (c.y > 0 && Relax(m_pCells[index - w], c))
                m_frontier.insert(index - w);
            if (c.x > 0 && Relax(m_pCells[index - 1], c))
                m_frontier.insert(index - 1);
            if (c.x < w - 1 && Relax(m_pCells[index + 1], c))
                m_frontier.insert(index + 1);
            if (c.y < h - 1 && Relax(m_pCells[index + w], c))
                m_frontier.insert(index + w);
            const auto next = std::next(current);
            m_frontier.erase(current);
            current = next;
        }
    }
}

void CLiteralBlendSolver::BlendChroma()
{
    for (int y = 0; y < m_region.height; ++y)
    {
        for (int x = 0; x < m_region.width; ++x)
        {
            if (m_pPlaneY.at<unsigned char>(y, x) != 0)
                continue;
            const Cell& c = m_pCells[y * m_region.width + x];
            double total = 0;
            double sumCb = 0;
            double sumCr = 0;
            for (int k = 0; k < 3; ++k)
            {
                double d = c.dist[k];
                double weight = 0;
                if (d != 65535.0)
                {
                    if (d == 0)
                        d = 0.5;
                    weight = 1 / (((d * d) * d) * d);
                }
                total += weight;
                sumCb += weight * (c.key[k] & 0xFF);
                sumCr += weight * ((c.key[k] >> 8) & 0xFF);
            }
            if (total == 0)
            {
                m_pPlaneCb.at<unsigned char>(y, x) = 128;
                m_pPlaneCr.at<unsigned char>(y, x) = 128;
                continue;
            }
            m_pPlaneCb.at<unsigned char>(y, x) =
                static_cast<unsigned char>(static_cast<int>(sumCb / total + 0.5));
            m_pPlaneCr.at<unsigned char>(y, x) =
                static_cast<unsigned char>(static_cast<int>(sumCr / total + 0.5));
        }
    }
}

void CLiteralBlendSolver::ComposeResult(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& cb,
                                        const cv::Mat& cr) const
{
    for (int j = 0; j < m_region.height; ++j)
    {
        for (int i = 0; i < m_region.width; ++i)
        {
            const double lum = grey.at<unsigned char>(m_region.y + j, m_region.x + i);
            const double vcb = cb.at<unsigned char>(j, i);
            const double vcr = cr.at<unsigned char>(j, i);
            const double r = (vcr - 128) * 1.403 + lum;
            const double g = lum - (vcr - 128) * 0.714 - (vcb - 128) * 0.344;
            const double b = (vcb - 128) * 1.773 + lum;
            dest.at<cv::Vec3b>(m_region.y + j, m_region.x + i) =
                cv::Vec3b(ToByte(b), ToByte(g), ToByte(r));
        }
    }
}
