#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace zv {

// The "^" pieces of one record, numbered from 1; a piece past the last one is empty. The
// record is cut once, for reading many of its pieces (Piece walks the record again for each),
// and a piece becomes a text only when it is read. The record must outlive it.
class RecordPieces
{
public:
    explicit RecordPieces(QStringView Line)
    {
        // One plain pass: pieces are a few characters long, shorter than a library search
        // costs to start.
        const char16_t *s = Line.utf16();
        qsizetype from = 0;
        for (qsizetype at = 0; at < Line.size(); ++at) {
            if (s[at] == u'^') {
                m_pieces.append(Line.sliced(from, at - from));
                from = at + 1;
            }
        }
        m_pieces.append(Line.sliced(from));
    }
    // The pieces point into the record: a temporary one would be gone before they are read.
    explicit RecordPieces(QString &&) = delete;

    QString operator[](int N) const { return view(N).toString(); }
    QStringView view(int N) const { return N >= 1 && N <= m_pieces.size() ? m_pieces[N - 1] : QStringView(); }

private:
    QVarLengthArray<QStringView, 32> m_pieces;
};

} // namespace zv
