#include "imaging/frames/ThumbnailTile.h"

#include "common/mstrings/RecordPieces.h"
#include "imaging/frames/ImageRecordText.h"

#include <QVariant>

#include <algorithm>

namespace zvImaging70 {

namespace {

// The extension of a path with its dot; empty when it has none.
QStringView extensionOf(QStringView path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.mid(dot);
}

} // namespace

bool IsObjectLinkType(QStringView typePiece)
{
    return typePiece == u"64";
}

bool IsGroupCount(QStringView countPiece)
{
    bool ok = false;
    const int count = countPiece.trimmed().toInt(&ok);
    return ok && count > 1;
}

ThumbnailTile::ThumbnailTile(const QString &record, bool stacked, TStringObj *data)
    : QTreeWidgetItem(UserType)
    , m_record(record)
    , m_stacked(stacked)
    , m_data(data)
{
}

QVariant ThumbnailTile::data(int column, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || column < 0 || column >= TextColumns)
        return QTreeWidgetItem::data(column, role);
    QVariant set = QTreeWidgetItem::data(column, role);
    if (set.isValid())
        return set;
    if (!m_made) {
        makeTexts();
        m_made = true;
    }
    return m_texts[column];
}

// All of them at once: a tile shows them together, and the record is cut only once.
void ThumbnailTile::makeTexts() const
{
    const zv::RecordPieces pieces(m_record);
    m_texts[0] = pieces[5];
    m_texts[1] = FMDateTimeText(pieces[6]);
    if (m_stacked) {
        m_texts[2] = pieces.view(15).trimmed().toString() + QStringLiteral(" images in group");
    } else {
        m_texts[2] = QStringLiteral("Image Type: ");
        const QStringView extension = extensionOf(pieces.view(3));
        // An object opened through its address (a study in the picture archive) has no file of
        // its own to name a type by.
        if (extension.isEmpty() && IsObjectLinkType(pieces.view(7)))
            m_texts[2] += QStringLiteral("Web link");
        else
            m_texts[2] += extension;
    }
    bool ok = false;
    const QString captured = FMDateTimeText(pieces[24], &ok);
    m_texts[3] = QStringLiteral("Captured: ") + (ok ? captured : pieces[24]);
}

} // namespace zvImaging70
