#pragma once

#include "controls/zvControlsExport.h"

#include <QCalendarWidget>
#include <QColor>
#include <QDate>

#include <functional>
#include <optional>

namespace zv {

// The month grid of the date-time dialog: marks the server's today and can refuse the days
// after it.
class ZV_CONTROLS_EXPORT TzvCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvCalendar *sender)>;

    // How one day's cell is drawn.
    struct CellLook
    {
        QString text;
        bool bold = false;
        QColor color; // invalid: the normal colour
        bool refused = false; // silver: a day that cannot be chosen
    };

    explicit TzvCalendar(QWidget *parent = nullptr);

    bool AllowFutureDates() const { return m_allowFutureDates; }
    // Turning future dates off moves a date after the server's today back to today.
    void SetAllowFutureDates(bool allow);

    QDate CalendarDate() const { return selectedDate(); }
    void SetCalendarDate(QDate date) { setSelectedDate(date); }

    // Fired after every accepted change of the date.
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }

    // Today in square brackets, bold red; with future dates refused, later days in silver.
    static CellLook LookOf(QDate day, QDate today, bool allowFutureDates);

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Change();
    QDate todayForPaint() const;

    bool m_allowFutureDates = true;
    QDate m_previousDate;
    bool m_reverting = false;
    TNotifyEvent m_onChange;
    // The server's today, asked once at the start of each paint of the grid.
    mutable std::optional<QDate> m_paintToday;
};

} // namespace zv
