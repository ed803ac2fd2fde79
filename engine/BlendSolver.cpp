#include "engine/BlendSolver.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
inline unsigned char ClampToByte(double v)
{
    if (v < 0.0)
        return 0;
    if (v > 255.0)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// Terms of the YCbCr to BGR conversion. Each double entry is the very product the per-pixel
// formula computes, and red and blue, which depend on one chroma byte and the luminance only,
// are tabulated as the finished bytes; looking them up changes no bit of the result.
struct ChromaTerms
{
    double greenFromCr[256];      // (Cr - 128) * 0.714
    double greenFromCb[256];      // (Cb - 128) * 0.344
    unsigned char red[256][256];  // [Cr][Y]: (Cr - 128) * 1.403 + Y, clamped and truncated
    unsigned char blue[256][256]; // [Cb][Y]: (Cb - 128) * 1.773 + Y, clamped and truncated

    ChromaTerms()
    {
        for (int v = 0; v < 256; ++v)
        {
            const double c = v - 128;
            greenFromCr[v] = c * 0.714;
            greenFromCb[v] = c * 0.344;
            const double redTerm = c * 1.403;
            const double blueTerm = c * 1.773;
            for (int lum = 0; lum < 256; ++lum)
            {
                red[v][lum] = ClampToByte(redTerm + lum);
                blue[v][lum] = ClampToByte(blueTerm + lum);
            }
        }
    }
};

const ChromaTerms& Terms()
{
    static const ChromaTerms terms;
    return terms;
}

inline unsigned AbsDiff(unsigned a, unsigned b)
{
    return a > b ? a - b : b - a;
}

// Makes every pixel of the one-channel plane an s x s block of dest. cv::resize's nearest
// neighbour steps by a rounded 1/s, which for some s (49, 98, 103, ...) shifts a block's first
// column or row onto its left or upper neighbour.
void EnlargeToBlocks(const cv::Mat& plane, int s, cv::Mat& dest)
{
    dest.create(plane.rows * s, plane.cols * s, CV_8UC1);
    for (int y = 0; y < plane.rows; ++y)
    {
        const unsigned char* src = plane.ptr<unsigned char>(y);
        unsigned char* first = dest.ptr<unsigned char>(y * s);
        for (int x = 0; x < plane.cols; ++x)
            std::memset(first + static_cast<std::size_t>(x) * s, src[x],
                        static_cast<std::size_t>(s));
        for (int r = 1; r < s; ++r)
            std::memcpy(dest.ptr<unsigned char>(y * s + r), first, dest.cols);
    }
}

// Clips the rectangle to [0, width) x [0, height); an empty result has width or height 0.
SolveRegion ClipToImage(const SolveRegion& r, int width, int height)
{
    const long long x0 = std::max<long long>(r.x, 0);
    const long long y0 = std::max<long long>(r.y, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(r.x) + r.width, width);
    const long long y1 = std::min<long long>(static_cast<long long>(r.y) + r.height, height);
    if (x1 <= x0 || y1 <= y0)
        return {0, 0, 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}
} // namespace

int CBlendSolver::Run(cv::Mat& result, const cv::Mat& grey, const cv::Mat& scribble, int scale,
                      SolveRegion region)
{
    if (!AcceptsInputs(result, grey, scribble, scale))
        return 0;
    SolveChroma(grey, scribble, scale, region);
    if (m_region.width == 0 || m_region.height == 0)
        return 1;
    if (m_nScale == 1)
    {
        m_pResultImage = &result;
        ComposeResult(*m_pResultImage, *m_pGreyImage, m_pPlaneCb, m_pPlaneCr);
    }
    else
    {
        ExpandResult(result, grey);
    }
    return 1;
}

int CBlendSolver::SolveChroma(const cv::Mat& grey, const cv::Mat& scribble, int scale,
                              SolveRegion region)
{
    if (scale < 1 || grey.empty() || scribble.empty() || grey.type() != CV_8UC1 ||
        scribble.type() != CV_8UC3 || grey.dims != 2 || scribble.size() != grey.size())
        return 0;
    m_region = region;
    m_nScale = scale;
    m_pResultImage = nullptr;
    if (m_region.width == 0)
        m_region.width = grey.cols;
    if (m_region.height == 0)
        m_region.height = grey.rows;
    m_region = ClipToImage(m_region, grey.cols, grey.rows);
    if (m_region.width == 0)
        return 1;
    // An image smaller than one reduction block cannot be reduced; solve it at full size.
    if (m_nScale > 1 && (grey.cols / m_nScale == 0 || grey.rows / m_nScale == 0))
        m_nScale = 1;

    if (m_nScale == 1)
    {
        m_pGreyImage = &grey;
        m_pScribbleImage = &scribble;
    }
    else
    {
        ReduceInputs(grey, scribble);
        if (m_region.width == 0 || m_region.height == 0)
        {
            m_pReducedGrey.release();
            m_pReducedScribble.release();
            m_pGreyImage = nullptr;
            m_pScribbleImage = nullptr;
            m_region = {0, 0, 0, 0};
            return 1;
        }
    }

    if (m_bBuffersReady && (m_pPlaneY.cols != m_region.width || m_pPlaneY.rows != m_region.height))
        ReleaseBuffers();
    if (!m_bBuffersReady)
        AllocateBuffers();

    ConvertToPlanes();
    m_frontier.Clear();
    PlantSeeds();
    Propagate();
    BlendChroma();
    m_frontier.Clear();

    if (m_nScale > 1)
    {
        // The chroma planes are all a reduced run still needs of its reduced inputs.
        m_pReducedScribble.release();
        m_pReducedGrey.release();
        m_pGreyImage = nullptr;
        m_pScribbleImage = nullptr;
    }
    return 1;
}

void CBlendSolver::ReleaseBuffers()
{
    CChromaSolver::ReleaseBuffers();
    m_pCells.reset();
    m_frontier.Release();
    m_bBuffersReady = 0;
}

CBlendSolver::~CBlendSolver()
{
    CBlendSolver::ReleaseBuffers();
}

std::size_t CBlendSolver::GetWorkingMemoryBytes() const
{
    if (!m_bBuffersReady)
        return 0;
    const std::size_t cells = m_frontier.Capacity();
    return 3 * cells + cells * sizeof(BlendCell) + m_frontier.MemoryBytes();
}

void CBlendSolver::AllocateBuffers()
{
    const int w = m_region.width;
    const int h = m_region.height;
    const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    m_pPlaneY.create(h, w, CV_8UC1);
    m_pPlaneCb.create(h, w, CV_8UC1);
    m_pPlaneCr.create(h, w, CV_8UC1);
    // Left unset here: seeding puts every cell into its starting state on each run.
    m_pCells.reset(new BlendCell[cells]);
    m_frontier.Reset(cells);
    m_bBuffersReady = 1;
}

void CBlendSolver::ConvertToPlanes()
{
    const cv::Mat& mask = *m_pScribbleImage;
    for (int y = 0; y < m_region.height; ++y)
    {
        const unsigned char* src = mask.ptr<unsigned char>(m_region.y + y) + 3 * m_region.x;
        unsigned char* py = m_pPlaneY.ptr<unsigned char>(y);
        unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(y);
        unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(y);
        for (int x = 0; x < m_region.width; ++x, src += 3)
        {
            const int b = src[0];
            const int g = src[1];
            const int r = src[2];
            if ((b | g | r) == 0)
            {
                // Black, the unscribbled mask, converts to exactly (0, 128, 128).
                py[x] = 0;
                pcb[x] = 128;
                pcr[x] = 128;
                continue;
            }
            double lum = 0.587 * g + 0.299 * r;
            lum = lum + 0.114 * b;
            const double cr = (r - lum) * 0.713 + 128;
            const double cb = (b - lum) * 0.564 + 128;
            py[x] = static_cast<unsigned char>(static_cast<int>(lum));
            pcb[x] = static_cast<unsigned char>(static_cast<int>(cb));
            pcr[x] = static_cast<unsigned char>(static_cast<int>(cr));
        }
    }
}

bool CBlendSolver::IsInteriorSeed(int x, int y) const
{
    const int x0 = std::max(x - 1, 0);
    const int x1 = std::min(x + 1, m_region.width - 1);
    const int y0 = std::max(y - 1, 0);
    const int y1 = std::min(y + 1, m_region.height - 1);
    for (int ny = y0; ny <= y1; ++ny)
    {
        const unsigned char* row = m_pPlaneY.ptr<unsigned char>(ny);
        for (int nx = x0; nx <= x1; ++nx)
        {
            if (row[nx] == 0)
                return false;
        }
    }
    return true;
}

void CBlendSolver::PlantSeeds()
{
    m_nSeedCount = 0;
    const int w = m_region.width;
    BlendCell* cells = m_pCells.get();
    std::size_t index = 0;
    for (int y = 0; y < m_region.height; ++y)
    {
        unsigned char* py = m_pPlaneY.ptr<unsigned char>(y);
        const unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>(y);
        const unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>(y);
        for (int x = 0; x < w; ++x, ++index)
        {
            BlendCell& cell = cells[index];
            cell = kNewCell;
            if (py[x] == 0)
                continue;
            py[x] = 1;
            // All three slots hold the seed's own key at distance 0: every offer then fails the
            // slot scan, so a seed never changes, and as a source the copies in slots 1 and 2
            // stop at once where slot 0 arrived, as empty slots would.
            const std::uint16_t key = static_cast<std::uint16_t>((pcr[x] << 8) | pcb[x]);
            cell = BlendCell{{key, key, key}, {0, 0, 0}};
            if (!IsInteriorSeed(x, y))
                m_frontier.Insert(index);
            ++m_nSeedCount;
        }
    }
    ReportStatus();
}

void CBlendSolver::ReportStatus() const
{
    if (!m_pfnProgress)
        return;
    const double percent =
        100.0 * m_nSeedCount / (static_cast<double>(m_region.width) * m_region.height);
    char text[160];
    if (m_nScale == 1)
        std::snprintf(text, sizeof text, "%4d pixels are colored %3.2f percent in %3d X %3d image",
                      m_nSeedCount, percent, m_region.width, m_region.height);
    else
        std::snprintf(text, sizeof text,
                      "Fast process %3.2f percent of pixels are colored in %3d X %3d image",
                      percent, m_nScale * m_region.width, m_nScale * m_region.height);
    m_pfnProgress(0, text);
}

void CBlendSolver::Propagate()
{
    const std::size_t w = static_cast<std::size_t>(m_region.width);
    const std::size_t h = static_cast<std::size_t>(m_region.height);
    const cv::Mat& greyImage = *m_pGreyImage;
    const unsigned char* greyOrigin = greyImage.ptr<unsigned char>(m_region.y) + m_region.x;
    const std::size_t greyStep = greyImage.step[0];
    BlendCell* cells = m_pCells.get();

    // Each pass visits the members in index order, including those inserted ahead of the
    // current cell during the pass; members inserted behind it wait for the next pass. A cell
    // is never its own neighbour, so taking it out before its visit equals taking it out after.
    while (!m_frontier.IsEmpty())
    {
        std::size_t index = m_frontier.First();
        std::size_t y = index / w;
        std::size_t rowStart = y * w;
        while (index != CFrontierSet::kNone)
        {
            if (index - rowStart >= w)
            {
                if (index - rowStart < 2 * w)
                {
                    ++y;
                    rowStart += w;
                }
                else
                {
                    y = index / w;
                    rowStart = y * w;
                }
            }
            const std::size_t x = index - rowStart;
            m_frontier.Erase(index);

            const BlendCell& source = cells[index];
            const unsigned char* greyRow = greyOrigin + y * greyStep;
            const unsigned level = greyRow[x];
            if (y > 0)
            {
                const std::size_t n = index - w;
                if (Relax(cells[n], source, AbsDiff(level, (greyRow - greyStep)[x])))
                    m_frontier.Insert(n);
            }
            if (x > 0)
            {
                const std::size_t n = index - 1;
                if (Relax(cells[n], source, AbsDiff(level, greyRow[x - 1])))
                    m_frontier.Insert(n);
            }
            if (x + 1 < w)
            {
                const std::size_t n = index + 1;
                if (Relax(cells[n], source, AbsDiff(level, greyRow[x + 1])))
                    m_frontier.Insert(n);
            }
            if (y + 1 < h)
            {
                const std::size_t n = index + w;
                if (Relax(cells[n], source, AbsDiff(level, (greyRow + greyStep)[x])))
                    m_frontier.Insert(n);
            }
            index = m_frontier.NextAfter(index);
        }
    }
}

void CBlendSolver::BlendChroma()
{
    const std::size_t cells = static_cast<std::size_t>(m_region.width) * m_region.height;
    const unsigned char* seed = m_pPlaneY.ptr<unsigned char>();
    unsigned char* pcb = m_pPlaneCb.ptr<unsigned char>();
    unsigned char* pcr = m_pPlaneCr.ptr<unsigned char>();
    const BlendCell* cell = m_pCells.get();
    for (std::size_t i = 0; i < cells; ++i)
    {
        if (seed[i])
            continue;
        const BlendCell& c = cell[i];
        double total = 0.0;
        double sumCb = 0.0;
        double sumCr = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            if (c.dist[k] == BlendCell::kEmptyDistance)
                continue;
            const double d = c.dist[k] == 0 ? 0.5 : static_cast<double>(c.dist[k]);
            const double weight = 1.0 / (((d * d) * d) * d);
            total += weight;
            sumCb += weight * (c.key[k] & 0xFF);
            sumCr += weight * (c.key[k] >> 8);
        }
        if (total == 0.0)
        {
            // Reached by no candidate: neutral chrominance, the pixel stays grey.
            pcb[i] = 128;
            pcr[i] = 128;
            continue;
        }
        pcb[i] = static_cast<unsigned char>(static_cast<int>(sumCb / total + 0.5));
        pcr[i] = static_cast<unsigned char>(static_cast<int>(sumCr / total + 0.5));
    }
}

void CBlendSolver::ComposeResult(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& cb,
                                 const cv::Mat& cr) const
{
    const ChromaTerms& t = Terms();
    for (int j = 0; j < m_region.height; ++j)
    {
        const unsigned char* py = grey.ptr<unsigned char>(m_region.y + j) + m_region.x;
        const unsigned char* pcb = cb.ptr<unsigned char>(j);
        const unsigned char* pcr = cr.ptr<unsigned char>(j);
        unsigned char* out = dest.ptr<unsigned char>(m_region.y + j) + 3 * m_region.x;
        for (int i = 0; i < m_region.width; ++i, out += 3)
        {
            const unsigned lum = py[i];
            const double g = lum - t.greenFromCr[pcr[i]] - t.greenFromCb[pcb[i]];
            out[0] = t.blue[pcb[i]][lum];
            out[1] = ClampToByte(g);
            out[2] = t.red[pcr[i]][lum];
        }
    }
}

void CBlendSolver::ReduceInputs(const cv::Mat& grey, const cv::Mat& scribble)
{
    m_region.x /= m_nScale;
    m_region.y /= m_nScale;
    m_region.width /= m_nScale;
    m_region.height /= m_nScale;
    const cv::Size reduced(grey.cols / m_nScale, grey.rows / m_nScale);
    cv::resize(scribble, m_pReducedScribble, reduced, 0, 0, cv::INTER_NEAREST);
    cv::resize(grey, m_pReducedGrey, reduced, 0, 0, cv::INTER_NEAREST);
    m_pGreyImage = &m_pReducedGrey;
    m_pScribbleImage = &m_pReducedScribble;
}

void CBlendSolver::ExpandResult(cv::Mat& result, const cv::Mat& grey)
{
    m_region.x *= m_nScale;
    m_region.y *= m_nScale;
    m_region.width *= m_nScale;
    m_region.height *= m_nScale;
    cv::Mat enlargedCb;
    cv::Mat enlargedCr;
    EnlargeToBlocks(m_pPlaneCb, m_nScale, enlargedCb);
    EnlargeToBlocks(m_pPlaneCr, m_nScale, enlargedCr);
    ComposeResult(result, grey, enlargedCb, enlargedCr);
}
