#include "engine/AffinitySolver.h"

#include "engine/BandRunner.h"
#include "engine/GridPlace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A data weight below this counts as none: such a cell takes its neighbours' chroma, and the
// system stays definite where no cell of a region has a weight.
constexpr float kLeastWeight = 1e-4f;

// Sum of per-row partial sums in row order, so that the total does not depend on the bands.
double SumInOrder(const std::vector<double>& rows)
{
    double total = 0.0;
    for (double v : rows)
        total += v;
    return total;
}
} // namespace

int CAffinitySolver::CellSideFor(cv::Size working)
{
    const double pixels = static_cast<double>(working.width) * working.height;
    return std::max(kLeastCellSide,
                    static_cast<int>(std::lround(std::sqrt(pixels / kTargetCells))));
}

void CAffinitySolver::Start(cv::Size working, int cellSide)
{
    CV_Assert(working.width > 0 && working.height > 0 && cellSide >= 1);
    m_working = working;
    m_nCellSide = cellSide;
    m_grid = cv::Size((working.width + cellSide - 1) / cellSide,
                      (working.height + cellSide - 1) / cellSide);
    m_pSums.create(m_grid.height, kSums * m_grid.width, CV_32FC1);
    m_pSums.setTo(0.0f);
    for (cv::Mat* plane : {&m_pGrey, &m_pWeight, &m_pTarget[0], &m_pTarget[1], &m_pSolution[0],
                           &m_pSolution[1], &m_pRight, &m_pDown, &m_pResidual, &m_pDirection,
                           &m_pProduct, &m_pDiagonal, &m_pSeedDistance, &m_pPrior[0], &m_pPrior[1]})
        plane->create(m_grid, CV_32FC1);
    m_nIterations = 0;
}

void CAffinitySolver::AddRow(int y, const std::uint8_t* cb, const std::uint8_t* cr,
                             const float* confidence, const std::uint8_t* seed)
{
    float* sums = m_pSums.ptr<float>(y / m_nCellSide);
    const int side = m_nCellSide;
    for (int x0 = 0, cell = 0; x0 < m_working.width; x0 += side, ++cell)
    {
        float* a = sums + kSums * static_cast<std::ptrdiff_t>(cell);
        const int x1 = std::min(m_working.width, x0 + side);
        for (int x = x0; x < x1; ++x)
        {
            const float c = confidence[x];
            a[0] += c;
            a[1] += c * cb[x];
            a[2] += c * cr[x];
            a[3] += cb[x];
            a[4] += cr[x];
            a[5] += seed[x] != 0;
            a[6] += seed[x] ? cb[x] : 0;
            a[7] += seed[x] ? cr[x] : 0;
        }
    }
}

void CAffinitySolver::SetGuide(const cv::Mat& guide, int guideScale, CBandRunner& loops)
{
    CV_Assert(guide.type() == CV_8UC1 && guideScale >= 1 &&
              guide.cols >= m_working.width * guideScale &&
              guide.rows >= m_working.height * guideScale);
    // One guide pixel for every working pixel (the first of the image pixels it stands for):
    // the guide is smoothed already, and a reduced run need not read the whole photograph.
    const int side = m_nCellSide;
    const int s = guideScale;
    loops.ForEachBand(m_grid.height, 4,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const int y0 = j * side;
                              const int y1 = std::min(m_working.height, y0 + side);
                              float* out = m_pGrey.ptr<float>(j);
                              for (int i = 0; i < m_grid.width; ++i)
                              {
                                  const int x0 = i * side;
                                  const int x1 = std::min(m_working.width, x0 + side);
                                  std::uint32_t sum = 0;
                                  for (int y = y0; y < y1; ++y)
                                  {
                                      const std::uint8_t* row = guide.ptr<std::uint8_t>(y * s);
                                      for (int x = x0; x < x1; ++x)
                                          sum += row[static_cast<std::ptrdiff_t>(x) * s];
                                  }
                                  out[i] = static_cast<float>(sum) /
                                           static_cast<float>((x1 - x0) * (y1 - y0));
                              }
                          }
                      });
}

bool CAffinitySolver::Solve(cv::Mat& cb, cv::Mat& cr, CBandRunner& loops, CBandRunner& gridLoops)
{
    CV_Assert(cb.type() == CV_8UC1 && cr.type() == CV_8UC1 && cb.size() == m_working &&
              cr.size() == m_working);
    const int cols = m_grid.width;
    const int rows = m_grid.height;
    const int side = m_nCellSide;
    const float smoothness = static_cast<float>(kSmoothness);
    const float inverseTwoSigma2 = static_cast<float>(1.0 / (2.0 * kGreySigma * kGreySigma));
    MeasureSeedDistances();
    // The chroma that unsure cells fade towards: the mean of the seeds' (neutral without any),
    // the best guess of a colour before anything else is known of it.
    double seedSum[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < rows; ++j)
    {
        const float* a = m_pSums.ptr<float>(j);
        for (int i = 0; i < cols; ++i)
        {
            seedSum[0] += a[kSums * i + 5];
            seedSum[1] += a[kSums * i + 6];
            seedSum[2] += a[kSums * i + 7];
        }
    }
    const bool seeded = seedSum[0] > 0.0;
    const float fadeCb = seeded ? static_cast<float>(seedSum[1] / seedSum[0]) : 128.0f;
    const float fadeCr = seeded ? static_cast<float>(seedSum[2] / seedSum[0]) : 128.0f;
    const float leastKept = static_cast<float>(kLeastKept);
    const float halfKept = static_cast<float>(kHalfKeptWeight);
    const float reach = static_cast<float>(kSeedReach);
    // Data terms and affinities.
    loops.ForEachBand(
        rows, 4,
        [&](int begin, int end)
        {
            for (int j = begin; j < end; ++j)
            {
                const float* sums = m_pSums.ptr<float>(j);
                const float* seedDistance = m_pSeedDistance.ptr<float>(j);
                const float* grey = m_pGrey.ptr<float>(j);
                const float* below = m_pGrey.ptr<float>(std::min(j + 1, rows - 1));
                float* weight = m_pWeight.ptr<float>(j);
                float* targetCb = m_pTarget[0].ptr<float>(j);
                float* targetCr = m_pTarget[1].ptr<float>(j);
                float* priorCb = m_pPrior[0].ptr<float>(j);
                float* priorCr = m_pPrior[1].ptr<float>(j);
                float* right = m_pRight.ptr<float>(j);
                float* down = m_pDown.ptr<float>(j);
                const int cellRows = std::min(m_working.height, (j + 1) * side) - j * side;
                for (int i = 0; i < cols; ++i)
                {
                    const float* a = sums + kSums * static_cast<std::ptrdiff_t>(i);
                    const int cellColumns = std::min(m_working.width, (i + 1) * side) - i * side;
                    const float count = static_cast<float>(cellRows * cellColumns);
                    const float far = seedDistance[i] / reach;
                    const float mean = a[0] / count / (1.0f + far * far);
                    weight[i] = std::max(mean, kLeastWeight);
                    // A cell without confidence still starts from its plain mean.
                    const bool weighed = mean >= kLeastWeight;
                    targetCb[i] = weighed ? a[1] / a[0] : a[3] / count;
                    targetCr[i] = weighed ? a[2] / a[0] : a[4] / count;
                    const float w = weight[i];
                    const float kept = leastKept + (1.0f - leastKept) * w / (w + halfKept);
                    priorCb[i] = fadeCb + (targetCb[i] - fadeCb) * kept;
                    priorCr[i] = fadeCr + (targetCr[i] - fadeCr) * kept;
                    const float dx = i + 1 < cols ? grey[i + 1] - grey[i] : 0.0f;
                    const float dy = below[i] - grey[i];
                    right[i] =
                        i + 1 < cols ? smoothness * std::exp(-dx * dx * inverseTwoSigma2) : 0.0f;
                    down[i] =
                        j + 1 < rows ? smoothness * std::exp(-dy * dy * inverseTwoSigma2) : 0.0f;
                }
            }
        });
    loops.ForEachBand(rows, 4,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* weight = m_pWeight.ptr<float>(j);
                              const float* right = m_pRight.ptr<float>(j);
                              const float* down = m_pDown.ptr<float>(j);
                              const float* up = j > 0 ? m_pDown.ptr<float>(j - 1) : nullptr;
                              float* diagonal = m_pDiagonal.ptr<float>(j);
                              for (int i = 0; i < cols; ++i)
                              {
                                  float d = weight[i] + right[i] + down[i];
                                  if (i > 0)
                                      d += right[i - 1];
                                  if (up)
                                      d += up[i];
                                  diagonal[i] = d;
                              }
                          }
                      });
    if (loops.Cancelled())
        return false;
    m_nIterations = 0;
    for (int channel = 0; channel < 2; ++channel)
        if (!SolveChannel(channel, gridLoops))
            return false;

    // The change the solve made, spread to the working pixels between the cells' centres.
    std::vector<GridPlace> columns(static_cast<std::size_t>(m_working.width));
    for (int x = 0; x < m_working.width; ++x)
        columns[static_cast<std::size_t>(x)] = PlaceOnGrid(x, side, cols);
    cv::Mat* planes[2] = {&cb, &cr};
    loops.ForEachBand(
        m_working.height, 16,
        [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
            {
                const GridPlace row = PlaceOnGrid(y, side, rows);
                for (int c = 0; c < 2; ++c)
                {
                    const float* x0 = m_pSolution[c].ptr<float>(row.first);
                    const float* x1 = m_pSolution[c].ptr<float>(row.second);
                    const float* u0 = m_pTarget[c].ptr<float>(row.first);
                    const float* u1 = m_pTarget[c].ptr<float>(row.second);
                    std::uint8_t* out = planes[c]->ptr<std::uint8_t>(y);
                    for (int x = 0; x < m_working.width; ++x)
                    {
                        const GridPlace& at = columns[static_cast<std::size_t>(x)];
                        const float top = (x0[at.first] - u0[at.first]) * (1.0f - at.weight) +
                                          (x0[at.second] - u0[at.second]) * at.weight;
                        const float bottom = (x1[at.first] - u1[at.first]) * (1.0f - at.weight) +
                                             (x1[at.second] - u1[at.second]) * at.weight;
                        const float change = top * (1.0f - row.weight) + bottom * row.weight;
                        const float v = out[x] + change;
                        out[x] = static_cast<std::uint8_t>(
                            static_cast<int>(std::min(std::max(v, 0.0f), 255.0f) + 0.5f));
                    }
                }
            }
        });
    return !loops.Cancelled();
}

void CAffinitySolver::MeasureSeedDistances()
{
    // Two chamfer passes (steps 1 and sqrt 2) from the cells that hold a seed: linear in the
    // cells, and the cells are few.
    const int cols = m_grid.width;
    const int rows = m_grid.height;
    constexpr float kNone = 1e9f;
    constexpr float kDiagonal = 1.41421356f;
    for (int j = 0; j < rows; ++j)
    {
        const float* sums = m_pSums.ptr<float>(j);
        float* d = m_pSeedDistance.ptr<float>(j);
        const float* above = j > 0 ? m_pSeedDistance.ptr<float>(j - 1) : nullptr;
        for (int i = 0; i < cols; ++i)
        {
            float v = sums[kSums * i + 5] > 0.0f ? 0.0f : kNone;
            if (i > 0)
                v = std::min(v, d[i - 1] + 1.0f);
            if (above)
            {
                v = std::min(v, above[i] + 1.0f);
                if (i > 0)
                    v = std::min(v, above[i - 1] + kDiagonal);
                if (i + 1 < cols)
                    v = std::min(v, above[i + 1] + kDiagonal);
            }
            d[i] = v;
        }
    }
    for (int j = rows - 1; j >= 0; --j)
    {
        float* d = m_pSeedDistance.ptr<float>(j);
        const float* below = j + 1 < rows ? m_pSeedDistance.ptr<float>(j + 1) : nullptr;
        for (int i = cols - 1; i >= 0; --i)
        {
            float v = d[i];
            if (i + 1 < cols)
                v = std::min(v, d[i + 1] + 1.0f);
            if (below)
            {
                v = std::min(v, below[i] + 1.0f);
                if (i + 1 < cols)
                    v = std::min(v, below[i + 1] + kDiagonal);
                if (i > 0)
                    v = std::min(v, below[i - 1] + kDiagonal);
            }
            d[i] = v;
        }
    }
}

bool CAffinitySolver::SolveChannel(int channel, CBandRunner& loops)
{
    const int cols = m_grid.width;
    const int rows = m_grid.height;
    cv::Mat& x = m_pSolution[channel];
    const cv::Mat& target = m_pPrior[channel];
    std::vector<double> rowSums(static_cast<std::size_t>(rows));
    std::vector<double> rowSums2(static_cast<std::size_t>(rows));
    // A times v into out, row by row, and the row sums of v . out.
    auto multiply = [&](const cv::Mat& v, cv::Mat& out, std::vector<double>& dots)
    {
        loops.ForEachBand(rows, 4,
                          [&](int begin, int end)
                          {
                              for (int j = begin; j < end; ++j)
                              {
                                  const float* vr = v.ptr<float>(j);
                                  const float* vu = j > 0 ? v.ptr<float>(j - 1) : nullptr;
                                  const float* vd = j + 1 < rows ? v.ptr<float>(j + 1) : nullptr;
                                  const float* weight = m_pWeight.ptr<float>(j);
                                  const float* right = m_pRight.ptr<float>(j);
                                  const float* down = m_pDown.ptr<float>(j);
                                  const float* up = j > 0 ? m_pDown.ptr<float>(j - 1) : nullptr;
                                  float* o = out.ptr<float>(j);
                                  double dot = 0.0;
                                  for (int i = 0; i < cols; ++i)
                                  {
                                      const float centre = vr[i];
                                      float sum = weight[i] * centre;
                                      if (i + 1 < cols)
                                          sum += right[i] * (centre - vr[i + 1]);
                                      if (i > 0)
                                          sum += right[i - 1] * (centre - vr[i - 1]);
                                      if (vd)
                                          sum += down[i] * (centre - vd[i]);
                                      if (vu)
                                          sum += up[i] * (centre - vu[i]);
                                      o[i] = sum;
                                      dot += static_cast<double>(centre) * sum;
                                  }
                                  dots[static_cast<std::size_t>(j)] = dot;
                              }
                          });
    };

    target.copyTo(x);
    // r = b - A x with b = weight * target; z = r / diagonal; p = z.
    multiply(x, m_pProduct, rowSums);
    loops.ForEachBand(rows, 4,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* weight = m_pWeight.ptr<float>(j);
                              const float* u = target.ptr<float>(j);
                              const float* ax = m_pProduct.ptr<float>(j);
                              const float* diagonal = m_pDiagonal.ptr<float>(j);
                              float* r = m_pResidual.ptr<float>(j);
                              float* p = m_pDirection.ptr<float>(j);
                              double rz = 0.0;
                              double bb = 0.0;
                              for (int i = 0; i < cols; ++i)
                              {
                                  const float b = weight[i] * u[i];
                                  r[i] = b - ax[i];
                                  p[i] = r[i] / diagonal[i];
                                  rz += static_cast<double>(r[i]) * p[i];
                                  bb += static_cast<double>(b) * b;
                              }
                              rowSums[static_cast<std::size_t>(j)] = rz;
                              rowSums2[static_cast<std::size_t>(j)] = bb;
                          }
                      });
    double rz = SumInOrder(rowSums);
    const double bNorm2 = SumInOrder(rowSums2);
    const double stop = kTolerance * kTolerance * bNorm2;
    for (int iteration = 0; iteration < kMaxIterations && rz > 0.0; ++iteration)
    {
        multiply(m_pDirection, m_pProduct, rowSums);
        const double pq = SumInOrder(rowSums);
        if (loops.Cancelled())
            return false;
        if (pq <= 0.0)
            break;
        const float alpha = static_cast<float>(rz / pq);
        loops.ForEachBand(rows, 4,
                          [&](int begin, int end)
                          {
                              for (int j = begin; j < end; ++j)
                              {
                                  const float* p = m_pDirection.ptr<float>(j);
                                  const float* q = m_pProduct.ptr<float>(j);
                                  const float* diagonal = m_pDiagonal.ptr<float>(j);
                                  float* xr = x.ptr<float>(j);
                                  float* r = m_pResidual.ptr<float>(j);
                                  double rzRow = 0.0;
                                  double rrRow = 0.0;
                                  for (int i = 0; i < cols; ++i)
                                  {
                                      xr[i] += alpha * p[i];
                                      r[i] -= alpha * q[i];
                                      rzRow += static_cast<double>(r[i]) * (r[i] / diagonal[i]);
                                      rrRow += static_cast<double>(r[i]) * r[i];
                                  }
                                  rowSums[static_cast<std::size_t>(j)] = rzRow;
                                  rowSums2[static_cast<std::size_t>(j)] = rrRow;
                              }
                          });
        ++m_nIterations;
        const double rzNext = SumInOrder(rowSums);
        if (SumInOrder(rowSums2) <= stop)
            break;
        const float beta = static_cast<float>(rzNext / rz);
        rz = rzNext;
        loops.ForEachBand(rows, 4,
                          [&](int begin, int end)
                          {
                              for (int j = begin; j < end; ++j)
                              {
                                  const float* r = m_pResidual.ptr<float>(j);
                                  const float* diagonal = m_pDiagonal.ptr<float>(j);
                                  float* p = m_pDirection.ptr<float>(j);
                                  for (int i = 0; i < cols; ++i)
                                      p[i] = r[i] / diagonal[i] + beta * p[i];
                              }
                          });
    }
    return !loops.Cancelled();
}

void CAffinitySolver::Release()
{
    for (cv::Mat* plane :
         {&m_pSums, &m_pGrey, &m_pWeight, &m_pTarget[0], &m_pTarget[1], &m_pSolution[0],
          &m_pSolution[1], &m_pRight, &m_pDown, &m_pResidual, &m_pDirection, &m_pProduct,
          &m_pDiagonal, &m_pSeedDistance, &m_pPrior[0], &m_pPrior[1]})
        plane->release();
}

std::size_t CAffinitySolver::GetMemoryBytes() const
{
    std::size_t bytes = 0;
    for (const cv::Mat* plane :
         {&m_pSums, &m_pGrey, &m_pWeight, &m_pTarget[0], &m_pTarget[1], &m_pSolution[0],
          &m_pSolution[1], &m_pRight, &m_pDown, &m_pResidual, &m_pDirection, &m_pProduct,
          &m_pDiagonal, &m_pSeedDistance, &m_pPrior[0], &m_pPrior[1]})
        bytes += plane->total() * plane->elemSize();
    return bytes;
}
