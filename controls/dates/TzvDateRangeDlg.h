#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/zvControlsExport.h"

#include <QObject>
#include <QString>

namespace zv {

class TzvfrmDateRange;

// Asks for a start and a stop date in the date range form; keeps its values between calls.
class ZV_CONTROLS_EXPORT TzvDateRangeDlg : public QObject
{
    Q_OBJECT

public:
    explicit TzvDateRangeDlg(QObject *owner = nullptr);
    ~TzvDateRangeDlg() override;

    // True on OK, with the texts, dates and relative texts taken from the form; on Cancel
    // nothing changes. The order of start and stop is not checked.
    bool Execute();

    bool AllowFutureDates() const { return m_allowFutureDates; }
    void SetAllowFutureDates(bool allow) { m_allowFutureDates = allow; }
    // Date only: clears RequireTime, cuts both dates to whole days and drops the time from
    // the default format.
    bool DateOnly() const { return m_dateOnly; }
    void SetDateOnly(bool dateOnly);
    // Requiring times puts the time into the date-only default format and clears DateOnly.
    bool RequireTime() const { return m_requireTime; }
    void SetRequireTime(bool require);

    // Setting a date writes its text with Format; setting a text clears its date.
    TFMDate FMDateStart() const { return m_fmDateStart; }
    void SetFMDateStart(TFMDate value);
    TFMDate FMDateStop() const { return m_fmDateStop; }
    void SetFMDateStop(TFMDate value);
    QString TextOfStart() const { return m_textOfStart; }
    void SetTextOfStart(const QString &text);
    QString TextOfStop() const { return m_textOfStop; }
    void SetTextOfStop(const QString &text);

    QString Instruction() const { return m_instruction; }
    void SetInstruction(const QString &text) { m_instruction = text; }
    QString LabelStart() const { return m_labelStart; }
    void SetLabelStart(const QString &text) { m_labelStart = text; }
    QString LabelStop() const { return m_labelStop; }
    void SetLabelStop(const QString &text) { m_labelStop = text; }
    // The picture format of the texts made from dates; a date without time is written with
    // its date part only.
    QString Format() const { return m_format; }
    void SetFormat(const QString &format) { m_format = format; }

    // Relative texts of the dates chosen at the last OK.
    QString RelativeStart() const { return m_relativeStart; }
    QString RelativeStop() const { return m_relativeStop; }

    // The form while Execute runs it; null otherwise.
    TzvfrmDateRange *Form() const { return m_form; }

private:
    QString TextOfDate(TFMDate value) const;

    bool m_allowFutureDates = true;
    bool m_dateOnly = false;
    bool m_requireTime = false;
    TFMDate m_fmDateStart = 0;
    TFMDate m_fmDateStop = 0;
    QString m_textOfStart;
    QString m_textOfStop;
    QString m_instruction = QStringLiteral("Enter a date range:");
    QString m_labelStart = QStringLiteral("Begin Date");
    QString m_labelStop = QStringLiteral("End Date");
    QString m_format = QStringLiteral("dd-mmm-yyyy hh:nn");
    QString m_relativeStart;
    QString m_relativeStop;
    TzvfrmDateRange *m_form = nullptr;
};

} // namespace zv
