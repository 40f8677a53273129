/*
 * Shrinks a picture by box averaging: each source pixel is added to the sums of the target pixel
 * it falls in, and a finished target row is divided by its pixel counts and written out. AddRow
 * drives this and finds out by itself when a source row opens a new target row. Rows have to come
 * in order from the top, and the last one completes the picture.
 */
#include "imaging/graphics/RowReducer.h"

#include <algorithm>

namespace zvImaging70 {

RowReducer::RowReducer(QSize Source, QSize Target)
    : m_source(Source.expandedTo(QSize(1, 1)))
    , m_target(Target.boundedTo(m_source).expandedTo(QSize(1, 1)))
    , m_column(size_t(m_source.width()))
    , m_sums(size_t(m_target.width()) * 4)
    , m_counts(size_t(m_target.width()))
    , m_result(m_target, QImage::Format_ARGB32)
{
    // Five columns onto two map to 0, 0, 0, 1, 1. The target is never wider than the source, so no
    // target column is left without a pixel.
    for (int x = 0; x < m_source.width(); ++x)
        m_column[size_t(x)] = int(qint64(x) * m_target.width() / m_source.width());
    m_result.fill(Qt::transparent);
}

void RowReducer::AddRow(const uchar *Pixels, bool RedFirst)
{
    if (m_row >= m_source.height() || m_result.isNull())
        return;
    const int targetRow = int(qint64(m_row) * m_target.height() / m_source.height());
    // The sums hold a single target row, so they are written out and cleared before the next one
    // adds to them.
    if (targetRow != m_targetRow)
        flush();
    m_targetRow = targetRow;
    const int blue = RedFirst ? 2 : 0;
    const int red = RedFirst ? 0 : 2;
    for (int x = 0; x < m_source.width(); ++x) {
        const uchar *p = Pixels + 4 * x;
        const size_t at = size_t(m_column[size_t(x)]);
        quint64 *sum = &m_sums[at * 4];
        sum[0] += p[blue];
        sum[1] += p[1];
        sum[2] += p[red];
        sum[3] += p[3];
        ++m_counts[at];
    }
    if (++m_row == m_source.height())
        flush();
}

void RowReducer::AddPicture(const QImage &Picture)
{
    // A band of rows converted at a time: a one-bit scan made 32 bits whole would take 32 times
    // its own size.
    constexpr int band = 64;
    for (int y = 0; y < Picture.height(); y += band) {
        const QImage rows = Picture.copy(0, y, Picture.width(), std::min(band, Picture.height() - y))
                                .convertToFormat(QImage::Format_ARGB32);
        for (int r = 0; r < rows.height(); ++r)
            AddRow(rows.constScanLine(r));
    }
}

void RowReducer::flush()
{
    if (m_targetRow >= m_target.height())
        return;
    uchar *out = m_result.scanLine(m_targetRow);
    for (int x = 0; x < m_target.width(); ++x) {
        const quint32 n = m_counts[size_t(x)];
        quint64 *sum = &m_sums[size_t(x) * 4];
        for (int c = 0; c < 4; ++c) {
            // Rounded to nearest: 10 and 11 sum to 21, and (21 + 1) / 2 gives 11.
            out[4 * x + c] = n ? uchar((sum[c] + n / 2) / n) : 0;
            sum[c] = 0;
        }
        m_counts[size_t(x)] = 0;
    }
}

QImage RowReducer::Result()
{
    return m_result;
}

QSize RowReducer::Fit(QSize Source, QSize Bound)
{
    if (Source.width() <= Bound.width() && Source.height() <= Bound.height())
        return Source.expandedTo(QSize(1, 1));
    // A 10000 x 1 strip within 100 x 100 scales to a height of 0, which is raised to 1.
    return Source.scaled(Bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage RowReducer::Reduce(const QImage &Picture, QSize Target)
{
    RowReducer reducer(Picture.size(), Target);
    reducer.AddPicture(Picture);
    return reducer.Result();
}

} // namespace zvImaging70
