#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/zvControlsExport.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace zv {

class TzvComboBox;
class TzvDateComboEdit;

// A date that may lack its day or its month: a month and a day drop-down, a year field with
// an up-down, and a calendar button. Its value is a FileMan date with 00 for a missing part.
class ZV_CONTROLS_EXPORT TzvDateCombo : public QWidget
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvDateCombo *sender)>;

    explicit TzvDateCombo(QWidget *parent = nullptr);
    ~TzvDateCombo() override;

    // 1800..2200, 0 for none; other values give 0.
    int Year() const { return m_year; }
    void SetYear(int year);
    // 1..12, 0 for none; needs a year.
    int Month() const { return m_month; }
    void SetMonth(int month);
    // 1..days of the month, 0 for none; needs a month.
    int Day() const { return m_day; }
    void SetDay(int day);

    // Year*10000 + Month*100 + Day - 17000000, 0 without a year.
    TFMDate FMDate() const { return FMDateOf(m_year, m_month, m_day); }
    // Takes a FileMan date whole (0 clears); values whose whole part is not 7 digits are ignored.
    void SetFMDate(TFMDate value);

    bool IncludeMonth() const { return m_includeMonth; }
    // Switching it off also drops the day.
    void SetIncludeMonth(bool include);
    bool IncludeDay() const { return m_includeDay; }
    // Refused while there is no month.
    void SetIncludeDay(bool include);
    bool IncludeBtn() const { return m_includeBtn; }
    void SetIncludeBtn(bool include);
    bool LongMonths() const { return m_longMonths; }
    void SetLongMonths(bool longMonths);
    // A change to a date after the server's today is undone.
    bool AllowFutureDates() const { return m_allowFutureDates; }
    void SetAllowFutureDates(bool allow) { m_allowFutureDates = allow; }
    bool TemplateField() const { return m_templateField; }
    void SetTemplateField(bool templateField);

    // Fired after every accepted change.
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }

    // "Jan 5, 2004", "January, 2004", "2004"; empty without a year.
    QString DateText() const;
    // The value in the same form, written through the date format routine.
    QString Text() const;

    // Lays the parts out again.
    void Rebuild();

    // The parts, for the form's layout and for tests; null when switched off.
    TzvComboBox *MonthCombo() const;
    TzvComboBox *DayCombo() const;
    TzvDateComboEdit *YearEdit() const { return m_yearEdit; }
    QWidget *YearUpDown() const;
    // 1799 stands for no year.
    int UpDownPosition() const;
    // Steps the up-down as a click on one of its arrows does.
    void StepUpDown(int delta);
    QToolButton *Button() const;

    // Opens the date-time dialog on the combo's date (or today's parts where it has none).
    void BtnClicked();

    static TFMDate FMDateOf(int year, int month, int day);

protected:
    void changeEvent(QEvent *event) override;

private:
    class UpDown;

    void InitMonths();
    void InitDays();
    void CheckDays();
    void DoChange();
    void MonthChanged();
    void DayChanged();
    void YearChanged();
    void YearUDChange(int newPosition, bool &allowChange);
    // Sets the parts without reporting a change.
    void applyParts(int year, int month, int day);
    void showYear();
    void selectMonth();
    void selectDay();
    QString monthName(int month) const;

    int m_year = 0;
    int m_month = 0;
    int m_day = 0;
    bool m_includeMonth = true;
    bool m_includeDay = true;
    bool m_includeBtn = true;
    bool m_longMonths = false;
    bool m_allowFutureDates = true;
    bool m_templateField = false;
    TFMDate m_previous = 0;
    bool m_rebuilding = false;
    bool m_updating = false;  // the year is being written from the field or the up-down
    bool m_syncing = false;   // the parts are being set by the combo itself
    TNotifyEvent m_onChange;

    QPointer<TzvComboBox> m_monthCombo;
    QPointer<TzvComboBox> m_dayCombo;
    TzvDateComboEdit *m_yearEdit = nullptr;
    UpDown *m_upDown = nullptr;
    QPointer<QToolButton> m_button;
};

} // namespace zv
