#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVVIMM LOT": a lot of the vaccine.
struct VaccineLotRecord
{
    QString lotIen;    // 1: the lot's entry number
    QString lotNumber; // 2
    QString detail;    // 3: shown beside the number

    static VaccineLotRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<VaccineLotRecord> fromReply(const QString &Reply);
};

} // namespace modShared
