#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/zvControlsExport.h"

#include <QObject>
#include <QString>

namespace zv {

class TzvfrmDtTm;

// Asks for a date and time in the date-time form. Keeps the chosen value, as a FileMan date
// and a date-time, and its relative text ("NOW", "T-1@14:05").
class ZV_CONTROLS_EXPORT TzvDateTimeDlg : public QObject
{
    Q_OBJECT

public:
    // Starts on the server's today.
    explicit TzvDateTimeDlg(QObject *owner = nullptr);
    ~TzvDateTimeDlg() override;

    // True on OK; the value and the relative text are then the user's choice.
    bool Execute();

    bool AllowFutureDates() const { return m_allowFutureDates; }
    void SetAllowFutureDates(bool allow) { m_allowFutureDates = allow; }
    // Date only: clears RequireTime and drops the value's time.
    bool DateOnly() const { return m_dateOnly; }
    void SetDateOnly(bool dateOnly);
    // Clears DateOnly.
    bool RequireTime() const { return m_requireTime; }
    void SetRequireTime(bool require);
    // Values of 0 or less, and numbers that are no whole date, leave the value as it is.
    TFMDate FMDateTime() const;
    void SetFMDateTime(TFMDate value);
    TDateTime DateTime() const { return m_dateTime; }
    QString RelativeTime() const { return m_relativeTime; }

    // The form while Execute runs it; null otherwise.
    TzvfrmDtTm *Form() const { return m_form; }

private:
    bool m_allowFutureDates = true;
    bool m_dateOnly = false;
    bool m_requireTime = false;
    TDateTime m_dateTime;
    QString m_relativeTime;
    TzvfrmDtTm *m_form = nullptr;
};

} // namespace zv
