#include "platform/imageproc/Pipeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pz
{
namespace
{

/// A row or column of the image; beyond its borders it is negative or too large.
using Index = int64_t;

/// Wider images are cut into strips, which keeps the scratch rows on the stack and close to the processor.
constexpr Index kMaxStripWidth = 2560;

/// Reflects about the border pixels, which keeps the colours of a mosaic in step.
Index Mirror(Index index, Index size)
{
    if (size == 1)
        return 0;
    while (index < 0 || index >= size)
        index = index < 0 ? -index : 2 * (size - 1) - index;
    return index;
}

/// The pixel at the offset, or beyond a border the one opposite. Mirroring would make a defect its own neighbour.
Index Neighbour(Index index, Index offset, Index size)
{
    for (const Index candidate : {index + offset, index - offset})
        if (candidate >= 0 && candidate < size)
            return candidate;
    return index;
}

/// The latest rows of one step. A row is addressed at the strip's first column and has room on both sides.
template <size_t Height>
class CRowRing
{
public:
    uint8_t* Row(Index y) { return m_rows[static_cast<size_t>(y + kFarAbove) % Height] + kMaxLanes; }

    template <size_t Rows = Height>
    Window<Rows> Around(Index y, Index column)
    {
        Window<Rows> window;
        for (size_t i = 0; i < Rows; ++i)
            window[i] = Row(y + static_cast<Index>(i) - static_cast<Index>(Rows / 2)) + column;
        return window;
    }

private:
    static constexpr Index kFarAbove = 16;

    alignas(kMaxLanes) uint8_t m_rows[Height][kMaxLanes + kMaxStripWidth + 2 * kMaxLanes];
};

/// Every filter is symmetric, so mirroring the source once serves them all: each step computes as many rows and columns
/// beyond the strip (its margin) as the later steps look at, and runs that many rows ahead of the output.
class CPipeline
{
public:
    CPipeline(const RowKernels& kernels, const Recipe& recipe, const uint8_t* source, uint8_t* destination, Index width,
              Index height)
        : m_kernels(kernels), m_recipe(recipe), m_source(source), m_destination(destination), m_width(width),
          m_height(height), m_isMosaic(recipe.layout != PZ_LAYOUT_NONE && width > 1 && height > 1),
          m_followsEdges(m_isMosaic && recipe.convertType == PZ_CONVERT_EDGE_DIRECTED),
          m_planeCount(m_isMosaic ? 3 : 1), m_denoisedMargin(recipe.sharpenFactor ? 1 : 0),
          m_planeMargin(m_denoisedMargin + (recipe.denoise ? 1 : 0)),
          m_greenMargin(m_planeMargin + (m_isMosaic ? 1 : 0)), m_sourceMargin(m_greenMargin + (m_followsEdges ? 2 : 0))
    {
    }

    void Run()
    {
        const bool onlyInterpolates =
            !m_recipe.correctDefects && m_planeMargin == 0 && !m_recipe.matrix && !m_recipe.lut;
        if (onlyInterpolates && m_isMosaic && !m_followsEdges)
        {
            RunBilinearWithoutScratch();
            return;
        }
        // Strips of equal width: a narrow last one would not hold the columns that its margin mirrors.
        const Index strips = (m_width + kMaxStripWidth - 1) / kMaxStripWidth;
        for (Index strip = 0; strip < strips; ++strip)
        {
            const Index left = m_width * strip / strips;
            RunStrip(left, m_width * (strip + 1) / strips - left);
        }
    }

private:
    void RunBilinearWithoutScratch()
    {
        for (Index y = 0; y < m_height; ++y)
            m_kernels.bilinearToRgb(
                {SourceRow(Mirror(y - 1, m_height)), SourceRow(y), SourceRow(Mirror(y + 1, m_height))},
                StartsWithGreen(y, 0), IsRedRow(y), DestinationRow(y), static_cast<size_t>(m_width));
    }

    void RunStrip(Index left, Index width)
    {
        m_left = left;
        m_stripWidth = width;
        for (Index y = -2 * m_sourceMargin; y < m_height; ++y)
        {
            const Index sourceY = y + m_sourceMargin;
            Fetch(sourceY, m_isMosaic ? m_mosaic.Row(sourceY) : PlaneRow(0, sourceY));
            if (m_followsEdges && y >= -2 * m_greenMargin)
                InterpolateGreen(y + m_greenMargin);
            if (m_isMosaic && y >= -2 * m_planeMargin)
                Interpolate(y + m_planeMargin);
            if (m_recipe.denoise && y >= -2 * m_denoisedMargin)
                Denoise(y + m_denoisedMargin);
            if (y >= 0)
                Finish(y);
        }
    }

    size_t CountWith(Index margin) const { return static_cast<size_t>(m_stripWidth + 2 * margin); }

    const uint8_t* SourceRow(Index y) const { return m_source + y * m_width + m_left; }

    uint8_t* DestinationRow(Index y) const
    {
        const Index row = m_recipe.flip ? m_height - 1 - y : y;
        return m_destination + (row * m_width + m_left) * (m_recipe.rgbOutput ? 3 : 1);
    }

    // A step writes into the ring of the next step that is turned on.

    uint8_t* PlaneRow(size_t plane, Index y)
    {
        return m_recipe.denoise ? m_toDenoise[plane].Row(y) : DenoisedRow(plane, y);
    }

    uint8_t* DenoisedRow(size_t plane, Index y)
    {
        return m_recipe.sharpenFactor ? m_toSharpen[plane].Row(y) : m_toFinish[plane].Row(0);
    }

    /// The columns of the strip and a margin that lie in the image, relative to the strip.
    std::pair<Index, Index> ColumnsInImage(Index margin) const
    {
        return {std::max(-margin, -m_left), std::min(m_stripWidth + margin, m_width - m_left)};
    }

    void CopyRow(Index y, Index margin, uint8_t* row) const
    {
        const auto [begin, end] = ColumnsInImage(margin);
        std::memcpy(row + begin, SourceRow(y) + begin, static_cast<size_t>(end - begin));
    }

    /// Fills the columns of the margin that lie beyond the image; standIn names the column that each one repeats.
    template <class StandIn>
    void Pad(Index margin, uint8_t* row, StandIn standIn) const
    {
        const auto [begin, end] = ColumnsInImage(margin);
        for (Index x = -margin; x < begin; ++x)
            row[x] = row[standIn(m_left + x) - m_left];
        for (Index x = end; x < m_stripWidth + margin; ++x)
            row[x] = row[standIn(m_left + x) - m_left];
    }

    void Fetch(Index y, uint8_t* row)
    {
        if (m_recipe.correctDefects)
            CorrectDefects(Mirror(y, m_height), row);
        else
            CopyRow(Mirror(y, m_height), m_sourceMargin, row);
        Pad(m_sourceMargin, row, [this](Index x) { return Mirror(x, m_width); });
    }

    void CorrectDefects(Index y, uint8_t* row)
    {
        const Index distance = m_isMosaic ? 2 : 1;
        const Index margin = m_sourceMargin + distance;
        const auto standIn = [&](Index x) {
            const Index offset = x < 0 ? -distance : distance;
            return Neighbour(std::clamp<Index>(x - offset, 0, m_width - 1), offset, m_width);
        };
        for (Index i = -1; i <= 1; ++i)
        {
            CopyRow(Neighbour(y, i * distance, m_height), margin, m_toCorrect.Row(i));
            Pad(margin, m_toCorrect.Row(i), standIn);
        }
        m_kernels.correctDefects(m_toCorrect.Around(0, -m_sourceMargin), static_cast<size_t>(distance),
                                 row - m_sourceMargin, CountWith(m_sourceMargin));
    }

    bool IsRedRow(Index y) const
    {
        return (m_recipe.layout == PZ_LAYOUT_RG || m_recipe.layout == PZ_LAYOUT_GR) == (y % 2 == 0);
    }

    bool StartsWithGreen(Index y, Index margin) const
    {
        return (m_recipe.layout == PZ_LAYOUT_GR || m_recipe.layout == PZ_LAYOUT_GB) == ((y + m_left - margin) % 2 == 0);
    }

    void InterpolateGreen(Index y)
    {
        m_kernels.greenAlongEdges(m_mosaic.Around(y, -m_greenMargin), StartsWithGreen(y, m_greenMargin),
                                  m_green.Row(y) - m_greenMargin, CountWith(m_greenMargin));
    }

    void Interpolate(Index y)
    {
        uint8_t* own = PlaneRow(IsRedRow(y) ? 0 : 2, y) - m_planeMargin;
        uint8_t* green = PlaneRow(1, y) - m_planeMargin;
        uint8_t* other = PlaneRow(IsRedRow(y) ? 2 : 0, y) - m_planeMargin;
        const Window<3> mosaic = m_mosaic.Around<3>(y, -m_planeMargin);
        const bool startsWithGreen = StartsWithGreen(y, m_planeMargin);
        const size_t count = CountWith(m_planeMargin);

        if (m_followsEdges)
        {
            m_kernels.colorsFromGreen(mosaic, m_green.Around(y, -m_planeMargin), startsWithGreen, own, other, count);
            std::memcpy(green, m_green.Row(y) - m_planeMargin, count);
        }
        else
            m_kernels.bilinear(mosaic, startsWithGreen, own, green, other, count);
    }

    void Denoise(Index y)
    {
        for (size_t plane = 0; plane < m_planeCount; ++plane)
            m_kernels.median(m_toDenoise[plane].Around(y, -m_denoisedMargin), DenoisedRow(plane, y) - m_denoisedMargin,
                             CountWith(m_denoisedMargin));
    }

    void Finish(Index y)
    {
        const size_t count = CountWith(0);
        const Planes planes{m_toFinish[0].Row(0), m_toFinish[1].Row(0), m_toFinish[2].Row(0)};

        if (m_recipe.sharpenFactor)
            for (size_t plane = 0; plane < m_planeCount; ++plane)
                m_kernels.sharpen(m_toSharpen[plane].Around(y, 0), *m_recipe.sharpenFactor, planes[plane], count);
        if (!m_recipe.rgbOutput)
        {
            m_kernels.lookUp(planes[0], m_recipe.lut, DestinationRow(y), count);
            return;
        }

        for (size_t plane = m_planeCount; plane < planes.size(); ++plane)
            std::memcpy(planes[plane], planes[0], count);
        if (m_recipe.matrix)
            m_kernels.mixColors(planes, *m_recipe.matrix, count);
        if (m_recipe.lut)
            for (uint8_t* plane : planes)
                m_kernels.lookUp(plane, m_recipe.lut, plane, count);
        m_kernels.interleave(planes, DestinationRow(y), count);
    }

    CRowRing<3> m_toCorrect;
    CRowRing<5> m_mosaic;
    CRowRing<3> m_green;
    CRowRing<3> m_toDenoise[3];
    CRowRing<3> m_toSharpen[3];
    CRowRing<1> m_toFinish[3];

    const RowKernels& m_kernels;
    const Recipe& m_recipe;
    const uint8_t* const m_source;
    uint8_t* const m_destination;
    const Index m_width;
    const Index m_height;
    const bool m_isMosaic;
    const bool m_followsEdges;
    const size_t m_planeCount;
    const Index m_denoisedMargin;
    const Index m_planeMargin;
    const Index m_greenMargin;
    const Index m_sourceMargin;
    Index m_left = 0;
    Index m_stripWidth = 0;
};

} // namespace

void RunPipeline(const RowKernels& kernels, const Recipe& recipe, const uint8_t* source, uint8_t* destination,
                 uint32_t width, uint32_t height)
{
    CPipeline(kernels, recipe, source, destination, width, height).Run();
}

} // namespace pz
