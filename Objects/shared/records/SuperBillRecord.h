#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVCPTPR GETCATS": a super-bill the user may choose.
struct SuperBillRecord
{
    QString name; // 1
    QString ien;  // 2: the super-bill's internal number

    static SuperBillRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<SuperBillRecord> fromReply(const QString &Reply);
};

} // namespace modShared
