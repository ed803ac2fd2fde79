#include "engine/ChromaRefiner.h"

#include "engine/BandRunner.h"
#include "engine/ColourModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Where the grid coordinate of an image column or row falls: between cells first and second
// (equal at the grid's ends), weight of second.
struct GridPlace
{
    int first;
    int second;
    float weight;
};

// Cell centres sit at cell * size + (size - 1) / 2; outside the first and last centres the
// nearest cell holds.
GridPlace PlaceOnGrid(int pixel, int cellSize, int cells)
{
    const double g = (pixel + 0.5) / cellSize - 0.5;
    if (g <= 0.0)
        return {0, 0, 0.0f};
    const int first = static_cast<int>(g);
    if (first >= cells - 1)
        return {cells - 1, cells - 1, 0.0f};
    return {first, first + 1, static_cast<float>(g - first)};
}

// The colour model's composition in single precision.
constexpr float kBlueFromCb = static_cast<float>(colour_model::kBlueFromCb);
constexpr float kRedFromCr = static_cast<float>(colour_model::kRedFromCr);
constexpr float kGreenFromCr = -static_cast<float>(colour_model::kGreenFromCr);
constexpr float kGreenFromCb = -static_cast<float>(colour_model::kGreenFromCb);

// dest = a * b, cell by cell.
void Multiply(const cv::Mat& a, const cv::Mat& b, cv::Mat& dest, CBandRunner& loops)
{
    loops.ForEachBand(a.rows, 16,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* pa = a.ptr<float>(j);
                              const float* pb = b.ptr<float>(j);
                              float* out = dest.ptr<float>(j);
                              for (int i = 0; i < a.cols; ++i)
                                  out[i] = pa[i] * pb[i];
                          }
                      });
}

// The forms of min and max that the processor's own instructions compute.
inline float Min(float a, float b)
{
    return a < b ? a : b;
}

inline float Max(float a, float b)
{
    return a > b ? a : b;
}

// The largest share, up to keep, of a channel's chroma offset that fits between lum and the
// cube's face on the side the offset points to.
inline float ShareThatFits(float offset, float lum, float keep)
{
    const float room = offset > 0.0f ? 255.0f - lum : lum;
    const float size = offset > 0.0f ? offset : -offset;
    // Divided whether needed or not, so that the division needs no branch.
    const float share = room / Max(size, 1e-6f);
    return size > room ? Min(keep, share) : keep;
}

inline std::uint8_t RoundChannel(float v)
{
    // v lies in [0, 255] but for the last bits of the fit to the cube; +0.5 then truncation
    // rounds to nearest.
    return static_cast<std::uint8_t>(static_cast<int>(Min(Max(v, 0.0f), 255.0f) + 0.5f));
}
// A grid row's coefficients interpolated along the row to every image column, one plane each.
struct SpreadRow
{
    int gridRow = -1;
    std::vector<float> slopeCb;
    std::vector<float> offsetCb;
    std::vector<float> slopeCr;
    std::vector<float> offsetCr;

    void Fill(const cv::Vec4f* cells, int row, const std::vector<GridPlace>& columns)
    {
        gridRow = row;
        const std::size_t width = columns.size();
        for (std::vector<float>* plane : {&slopeCb, &offsetCb, &slopeCr, &offsetCr})
            plane->resize(width);
        for (std::size_t x = 0; x < width; ++x)
        {
            const GridPlace& at = columns[x];
            const cv::Vec4f c = cells[at.first] * (1.0f - at.weight) + cells[at.second] * at.weight;
            slopeCb[x] = c[0];
            offsetCb[x] = c[1];
            slopeCr[x] = c[2];
            offsetCr[x] = c[3];
        }
    }
};

// The refined chroma of one image row, counted from 128: the coefficients interpolated between
// the spread grid rows above and below (weight of the lower), applied to the guide's grey levels.
void ChromaRow(const SpreadRow& upper, const SpreadRow& lower, float weight,
               const std::uint8_t* level, int width, float* cbRow, float* crRow)
{
    const float keep = 1.0f - weight;
    const float* slopeCb0 = upper.slopeCb.data();
    const float* offsetCb0 = upper.offsetCb.data();
    const float* slopeCr0 = upper.slopeCr.data();
    const float* offsetCr0 = upper.offsetCr.data();
    const float* slopeCb1 = lower.slopeCb.data();
    const float* offsetCb1 = lower.offsetCb.data();
    const float* slopeCr1 = lower.slopeCr.data();
    const float* offsetCr1 = lower.offsetCr.data();
    for (int x = 0; x < width; ++x)
    {
        const float g = level[x] - 128.0f;
        cbRow[x] = (slopeCb0[x] * keep + slopeCb1[x] * weight) * g +
                   (offsetCb0[x] * keep + offsetCb1[x] * weight);
        crRow[x] = (slopeCr0[x] * keep + slopeCr1[x] * weight) * g +
                   (offsetCr0[x] * keep + offsetCr1[x] * weight);
    }
}

// The painted pixels of a mask row take their own chroma again, whatever the filter made of it.
void KeepScribbledChroma(const std::uint8_t* scribble, int width, float* cbRow, float* crRow)
{
    for (int x = 0; x < width; ++x)
    {
        int cb = 0;
        int cr = 0;
        if (colour_model::SeedChroma(scribble + 3 * x, &cb, &cr))
        {
            cbRow[x] = static_cast<float>(cb - 128);
            crRow[x] = static_cast<float>(cr - 128);
        }
    }
}

// One row of the composition, into three planes: chroma cb, cr counted from 128, luminance lum.
// Written without branches (and compiled without trapping floating-point exceptions) so that the
// compiler takes several pixels at once.
void ComposeRow(const float* cbRow, const float* crRow, const std::uint8_t* lum, int width,
                float shift, std::uint8_t* blue, std::uint8_t* green, std::uint8_t* red)
{
    for (int x = 0; x < width; ++x)
    {
        const float cb = cbRow[x];
        const float cr = crRow[x];
        const float offsetB = kBlueFromCb * cb;
        const float offsetG = kGreenFromCr * cr + kGreenFromCb * cb;
        const float offsetR = kRedFromCr * cr;
        const float y0 = lum[x];
        // Luminances at which the chroma fits the cube: [low, high], empty when the chroma is too
        // strong for any.
        const float low = Max(Max(0.0f, -offsetB), Max(-offsetG, -offsetR));
        const float high =
            Min(Min(255.0f, 255.0f - offsetB), Min(255.0f - offsetG, 255.0f - offsetR));
        const float moved = y0 + Min(Max(Min(Max(y0, low), high) - y0, -shift), shift);
        const float lumOut = low <= high ? moved : y0;
        const float keep = ShareThatFits(
            offsetR, lumOut, ShareThatFits(offsetG, lumOut, ShareThatFits(offsetB, lumOut, 1.0f)));
        blue[x] = RoundChannel(lumOut + keep * offsetB);
        green[x] = RoundChannel(lumOut + keep * offsetG);
        red[x] = RoundChannel(lumOut + keep * offsetR);
    }
}
} // namespace

int CChromaRefiner::PlaneCellFor(int planeScale)
{
    // So that a cell is at least kMinCellSize image pixels wide.
    return (kMinCellSize + planeScale - 1) / planeScale;
}

int CChromaRefiner::RadiusFor(cv::Size image)
{
    const double pixels = static_cast<double>(image.width) * image.height;
    return static_cast<int>(
        std::lround(kRadius * std::max(1.0, std::sqrt(pixels / kRadiusPixels))));
}

int CChromaRefiner::CellRadiusFor(int cellSize, int radius)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(radius) / cellSize)));
}

int CChromaRefiner::Reach(int planeScale, int radius)
{
    const int cellSize = PlaneCellFor(planeScale) * planeScale;
    return cellSize * (2 * CellRadiusFor(cellSize, radius) + 1);
}

void CChromaRefiner::Fit(const cv::Mat& guide, const cv::Mat& cb, const cv::Mat& cr, int planeScale,
                         int radius, CBandRunner& loops)
{
    CV_Assert(guide.type() == CV_8UC1 && cb.type() == CV_8UC1 && cr.type() == CV_8UC1 &&
              planeScale >= 1 && radius >= 1 && !cb.empty() && cb.size() == cr.size() &&
              guide.cols == cb.cols * planeScale && guide.rows == cb.rows * planeScale);
    m_fittedSize = guide.size();
    const int planeCell = PlaneCellFor(planeScale);
    m_nCellSize = planeCell * planeScale;
    m_nCellRadius = CellRadiusFor(m_nCellSize, radius);
    const int gridCols = (cb.cols + planeCell - 1) / planeCell;
    const int gridRows = (cb.rows + planeCell - 1) / planeCell;
    for (cv::Mat* plane : {&m_pCellGuide, &m_pCellCb, &m_pCellCr, &m_pProduct, &m_pMeanGuide,
                           &m_pGuideVariance, &m_pRowSums})
        plane->create(gridRows, gridCols, CV_32FC1);
    m_pCoefficients.create(gridRows, gridCols, CV_32FC4);

    // Cell means, counted from 128 so that squares and products keep their float precision.
    const int cellSize = m_nCellSize;
    loops.ForEachBand(gridRows, 4,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const int gy0 = j * cellSize;
                              const int gy1 = std::min(guide.rows, gy0 + cellSize);
                              const int py0 = j * planeCell;
                              const int py1 = std::min(cb.rows, py0 + planeCell);
                              float* outGuide = m_pCellGuide.ptr<float>(j);
                              float* outCb = m_pCellCb.ptr<float>(j);
                              float* outCr = m_pCellCr.ptr<float>(j);
                              for (int i = 0; i < gridCols; ++i)
                              {
                                  const int gx0 = i * cellSize;
                                  const int gx1 = std::min(guide.cols, gx0 + cellSize);
                                  // 64 bits: a cell of a reduced run at a large scale holds
                                  // millions of pixels.
                                  std::uint64_t sum = 0;
                                  for (int y = gy0; y < gy1; ++y)
                                  {
                                      const std::uint8_t* row = guide.ptr<std::uint8_t>(y);
                                      for (int x = gx0; x < gx1; ++x)
                                          sum += row[x];
                                  }
                                  const double pixels =
                                      static_cast<double>(gy1 - gy0) * (gx1 - gx0);
                                  outGuide[i] =
                                      static_cast<float>(static_cast<double>(sum) / pixels - 128.0);
                                  const int px0 = i * planeCell;
                                  const int px1 = std::min(cb.cols, px0 + planeCell);
                                  std::uint32_t sumCb = 0;
                                  std::uint32_t sumCr = 0;
                                  for (int y = py0; y < py1; ++y)
                                  {
                                      const std::uint8_t* rowCb = cb.ptr<std::uint8_t>(y);
                                      const std::uint8_t* rowCr = cr.ptr<std::uint8_t>(y);
                                      for (int x = px0; x < px1; ++x)
                                      {
                                          sumCb += rowCb[x];
                                          sumCr += rowCr[x];
                                      }
                                  }
                                  const float count = static_cast<float>((py1 - py0) * (px1 - px0));
                                  outCb[i] = sumCb / count - 128.0f;
                                  outCr[i] = sumCr / count - 128.0f;
                              }
                          }
                      });

    BoxMean(m_pCellGuide, m_pMeanGuide, loops);
    Multiply(m_pCellGuide, m_pCellGuide, m_pProduct, loops);
    BoxMean(m_pProduct, m_pGuideVariance, loops);
    loops.ForEachBand(gridRows, 16,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* mean = m_pMeanGuide.ptr<float>(j);
                              float* variance = m_pGuideVariance.ptr<float>(j);
                              for (int i = 0; i < gridCols; ++i)
                                  variance[i] = std::max(0.0f, variance[i] - mean[i] * mean[i]);
                          }
                      });
    FitChannel(m_pCellCb, 0, loops);
    FitChannel(m_pCellCr, 2, loops);
}

void CChromaRefiner::FitChannel(cv::Mat& cells, int channel, CBandRunner& loops)
{
    const int gridRows = cells.rows;
    const int gridCols = cells.cols;
    const float regularisation = static_cast<float>(kRegularisation);
    Multiply(m_pCellGuide, cells, m_pProduct, loops);
    BoxMean(m_pProduct, m_pProduct, loops);
    BoxMean(cells, cells, loops);
    // Least squares in every window: slope a = cov(guide, chroma) / (var(guide) + eps),
    // offset b = mean chroma - a * mean guide; the slopes replace the products, the offsets the
    // chroma means.
    loops.ForEachBand(gridRows, 16,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* meanGuide = m_pMeanGuide.ptr<float>(j);
                              const float* variance = m_pGuideVariance.ptr<float>(j);
                              float* product = m_pProduct.ptr<float>(j);
                              float* chroma = cells.ptr<float>(j);
                              for (int i = 0; i < gridCols; ++i)
                              {
                                  const float a = (product[i] - meanGuide[i] * chroma[i]) /
                                                  (variance[i] + regularisation);
                                  product[i] = a;
                                  chroma[i] = chroma[i] - a * meanGuide[i];
                              }
                          }
                      });
    BoxMean(m_pProduct, m_pProduct, loops);
    BoxMean(cells, cells, loops);
    loops.ForEachBand(gridRows, 16,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* slope = m_pProduct.ptr<float>(j);
                              const float* offset = cells.ptr<float>(j);
                              cv::Vec4f* out = m_pCoefficients.ptr<cv::Vec4f>(j);
                              for (int i = 0; i < gridCols; ++i)
                              {
                                  out[i][channel] = slope[i];
                                  out[i][channel + 1] = offset[i];
                              }
                          }
                      });
}

void CChromaRefiner::BoxMean(const cv::Mat& src, cv::Mat& dest, CBandRunner& loops)
{
    const int rows = src.rows;
    const int cols = src.cols;
    const int r = m_nCellRadius;
    // Running sums in double, each row (then each column) summed in one fixed order, so the
    // result does not depend on how the rows or columns are shared among threads.
    loops.ForEachBand(rows, 16,
                      [&](int begin, int end)
                      {
                          for (int j = begin; j < end; ++j)
                          {
                              const float* in = src.ptr<float>(j);
                              float* out = m_pRowSums.ptr<float>(j);
                              double sum = 0.0;
                              for (int i = 0; i <= std::min(r, cols - 1); ++i)
                                  sum += in[i];
                              for (int i = 0; i < cols; ++i)
                              {
                                  const int count =
                                      std::min(cols - 1, i + r) - std::max(0, i - r) + 1;
                                  out[i] = static_cast<float>(sum / count);
                                  if (i + r + 1 < cols)
                                      sum += in[i + r + 1];
                                  if (i - r >= 0)
                                      sum -= in[i - r];
                              }
                          }
                      });
    loops.ForEachBand(cols, 64,
                      [&](int begin, int end)
                      {
                          std::vector<double> sums(static_cast<std::size_t>(end - begin), 0.0);
                          for (int j = 0; j <= std::min(r, rows - 1); ++j)
                          {
                              const float* in = m_pRowSums.ptr<float>(j);
                              for (int i = begin; i < end; ++i)
                                  sums[i - begin] += in[i];
                          }
                          for (int j = 0; j < rows; ++j)
                          {
                              const double count =
                                  std::min(rows - 1, j + r) - std::max(0, j - r) + 1;
                              float* out = dest.ptr<float>(j);
                              for (int i = begin; i < end; ++i)
                                  out[i] = static_cast<float>(sums[i - begin] / count);
                              if (j + r + 1 < rows)
                              {
                                  const float* in = m_pRowSums.ptr<float>(j + r + 1);
                                  for (int i = begin; i < end; ++i)
                                      sums[i - begin] += in[i];
                              }
                              if (j - r >= 0)
                              {
                                  const float* in = m_pRowSums.ptr<float>(j - r);
                                  for (int i = begin; i < end; ++i)
                                      sums[i - begin] -= in[i];
                              }
                          }
                      });
}

void CChromaRefiner::Compose(cv::Mat& dest, const cv::Mat& grey, const cv::Mat& scribble,
                             const cv::Mat& guide, cv::Point origin, double maxLumShift,
                             CBandRunner& loops) const
{
    CV_Assert(dest.type() == CV_8UC3 && grey.type() == CV_8UC1 && guide.type() == CV_8UC1 &&
              scribble.type() == CV_8UC3 && scribble.size() == dest.size() &&
              guide.size() == m_fittedSize && grey.size() == dest.size() && origin.x >= 0 &&
              origin.y >= 0 && origin.x + dest.cols <= guide.cols &&
              origin.y + dest.rows <= guide.rows && !m_pCoefficients.empty());
    const int width = dest.cols;
    const int gridCols = m_pCoefficients.cols;
    const int gridRows = m_pCoefficients.rows;
    std::vector<GridPlace> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[x] = PlaceOnGrid(origin.x + x, m_nCellSize, gridCols);
    const float shift = static_cast<float>(std::max(0.0, maxLumShift));

    loops.ForEachBand(dest.rows, 16,
                      [&](int begin, int end)
                      {
                          // Grid rows spread along the row to every column, the two that the
                          // current image row lies between; each is spread once for the cellSize
                          // image rows that use it.
                          SpreadRow spread[2];
                          std::vector<float> cbRow(static_cast<std::size_t>(width));
                          std::vector<float> crRow(static_cast<std::size_t>(width));
                          std::vector<std::uint8_t> channels(3 * static_cast<std::size_t>(width));
                          std::uint8_t* blue = channels.data();
                          std::uint8_t* green = blue + width;
                          std::uint8_t* red = green + width;
                          auto spreadOf = [&](int gridRow, int keep) -> const SpreadRow&
                          {
                              for (SpreadRow& s : spread)
                                  if (s.gridRow == gridRow)
                                      return s;
                              SpreadRow& s = spread[0].gridRow == keep ? spread[1] : spread[0];
                              s.Fill(m_pCoefficients.ptr<cv::Vec4f>(gridRow), gridRow, columns);
                              return s;
                          };
                          for (int y = begin; y < end; ++y)
                          {
                              const GridPlace place =
                                  PlaceOnGrid(origin.y + y, m_nCellSize, gridRows);
                              const SpreadRow& upper = spreadOf(place.first, -1);
                              const SpreadRow& lower = spreadOf(place.second, place.first);
                              ChromaRow(upper, lower, place.weight,
                                        guide.ptr<std::uint8_t>(origin.y + y) + origin.x, width,
                                        cbRow.data(), crRow.data());
                              KeepScribbledChroma(scribble.ptr<std::uint8_t>(y), width,
                                                  cbRow.data(), crRow.data());
                              ComposeRow(cbRow.data(), crRow.data(), grey.ptr<std::uint8_t>(y),
                                         width, shift, blue, green, red);
                              // OpenCV's interleaving takes many pixels at once.
                              const cv::Mat planes[3] = {cv::Mat(1, width, CV_8UC1, blue),
                                                         cv::Mat(1, width, CV_8UC1, green),
                                                         cv::Mat(1, width, CV_8UC1, red)};
                              cv::Mat row = dest.row(y);
                              cv::merge(planes, 3, row);
                          }
                      });
}

void CChromaRefiner::Release()
{
    for (cv::Mat* plane : {&m_pCoefficients, &m_pCellGuide, &m_pCellCb, &m_pCellCr, &m_pProduct,
                           &m_pMeanGuide, &m_pGuideVariance, &m_pRowSums})
        plane->release();
}

std::size_t CChromaRefiner::GetMemoryBytes() const
{
    std::size_t bytes = 0;
    for (const cv::Mat* plane : {&m_pCoefficients, &m_pCellGuide, &m_pCellCb, &m_pCellCr,
                                 &m_pProduct, &m_pMeanGuide, &m_pGuideVariance, &m_pRowSums})
        bytes += plane->total() * plane->elemSize();
    return bytes;
}
