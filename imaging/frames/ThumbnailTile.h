#pragma once

#include <QString>
#include <QStringView>
#include <QTreeWidgetItem>

namespace zvImaging70 {

class TStringObj;

// Pieces of an image record as the tiles read them.
bool IsObjectLinkType(QStringView typePiece);
// A count that is no number counts 1: an ordinary image.
bool IsGroupCount(QStringView countPiece);

// A tile of the thumbnails list that makes its texts (description, image date, type or group
// size, capture date) from its record when they are first asked for: a list of hundreds is
// built without formatting the dates of tiles nobody has scrolled to. A text set on the tile
// wins over the record's.
class ThumbnailTile : public QTreeWidgetItem
{
public:
    ThumbnailTile(const QString &record, bool stacked, TStringObj *data = nullptr);

    QVariant data(int column, int role) const override;
    // The frame's data of the tile, if it has any.
    TStringObj *tileData() const { return m_data; }

private:
    static constexpr int TextColumns = 4;

    void makeTexts() const;

    const QString m_record;
    const bool m_stacked;
    TStringObj *const m_data; // not owned: the frame's, which outlives the tile
    mutable bool m_made = false;
    mutable QString m_texts[TextColumns];
};

} // namespace zvImaging70
