#pragma once

#include "imaging/zvImagingExport.h"

#include <QImage>
#include <QSize>

#include <vector>

namespace zvImaging70 {

// Shrinks a picture that arrives a row at a time to a smaller size by averaging each target
// pixel's box of source pixels, holding one row of sums: a picture far larger than memory should
// hold is reduced without ever being whole.
class ZV_IMAGING_EXPORT RowReducer
{
public:
    // Source pixels in, Target pixels out (each side at least 1, never more than the source's).
    RowReducer(QSize Source, QSize Target);

    // The next source row: Source.width() pixels of 32 bits, blue, green, red, alpha in memory
    // (QImage::Format_ARGB32), or red first when RedFirst is set.
    void AddRow(const uchar *Pixels, bool RedFirst = false);
    // Rows of Picture from its top, in bands: its format is converted a band at a time.
    void AddPicture(const QImage &Picture);
    int RowsAdded() const { return m_row; }
    // The target picture (Format_ARGB32); rows never added stay transparent.
    QImage Result();

    // Target size of Source fitted within Bound, aspect kept, never enlarged, at least 1 x 1.
    static QSize Fit(QSize Source, QSize Bound);
    // Reduces Picture to Target by rows (see AddPicture).
    static QImage Reduce(const QImage &Picture, QSize Target);

private:
    void flush();

    QSize m_source;
    QSize m_target;
    std::vector<int> m_column; // target column of each source column
    std::vector<quint64> m_sums; // four channels a target column
    std::vector<quint32> m_counts;
    QImage m_result;
    int m_row = 0;
    int m_targetRow = 0;
};

} // namespace zvImaging70
