#pragma once

#include "broker/fileman/TFMFileAccess.h"
#include "broker/fileman/TFMRecordObj.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace zv {

enum TListerFlag : unsigned { lfBackwards = 1, lfInternal = 2 };
enum TListerOption : unsigned {
    loPackedResults = 1,
    loReturnWriteIDs = 2,
    loReturnIXValues = 4,
    loQuickList = 8,
    loMnemonicSuppression = 16,
};

// Lists the records of a file ("DDR LISTER"), a page of at most Number records at a time.
class TFMLister : public TFMFileAccess
{
    Q_OBJECT

public:
    using TFMFileAccess::TFMFileAccess;

    QStringList DisplayFields{QStringLiteral(".01")};
    QStringList FieldNumbers{QStringLiteral(".01")};
    QString FMIndex;
    QString Identifier;
    unsigned ListerFlags = 0;
    unsigned ListerOptions = 0;
    QString Number = QStringLiteral("*");
    QStringList PartList;
    QString Screen;

    // Of the last reply: whether the server holds more records, and where the page ended.
    bool MoreData = false;
    QString ContinueFromIEN;
    QStringList ContinueFrom;
    // The listed records in reply order; line i of FetchList's target belongs to record i.
    std::vector<std::pair<QString, std::shared_ptr<TFMRecordObj>>> Records;

    // Lists the records; target, when given, gets one display line per record.
    void FetchList(QStringList *target = nullptr);
    QString RecordDisplayText(const TFMRecordObj &record) const;
    TFMRecordObj *RecordByIEN(const QString &ien) const;

    QString MissingProperty() const override;

private:
    void RunLister(QStringList *target);
    void BuildListerParams();
    void ReadListerReply(const QStringList &lines, QStringList *target);
    void ReadUnpackedReply(const QStringList &lines, QStringList *target);
    void ReadWIDValues(const QStringList &lines, int begin);
    int readMisc(const QStringList &lines);
    void addRecord(std::shared_ptr<TFMRecordObj> record, QStringList *target);
    QStringList sentFields() const;

    QString m_flags;
    QString m_options;
    QString m_idFields;
    int m_idCount = 0;
    int m_ixCount = 0;
};

} // namespace zv
