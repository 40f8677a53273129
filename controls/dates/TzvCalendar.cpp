#include "controls/dates/TzvCalendar.h"

#include "controls/dates/DateRoutines.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QTextCharFormat>

namespace zv {

TzvCalendar::TzvCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setFirstDayOfWeek(Qt::Sunday);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    setAccessibleName(QStringLiteral("Calendar"));
    // The day names stay in one colour (red is today's mark) and small enough to fit.
    QTextCharFormat dayName;
    dayName.setFontPointSize(font().pointSizeF() * 0.7);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        setWeekdayTextFormat(Qt::DayOfWeek(day), dayName);
    m_previousDate = selectedDate();
    if (auto *view = findChild<QAbstractItemView *>()) {
        view->viewport()->installEventFilter(this);
        view->setAccessibleName(accessibleName()); // the days: the calendar a screen reader lands on
    }
    connect(this, &QCalendarWidget::selectionChanged, this, ui::guarded(this, &TzvCalendar::Change));
}

void TzvCalendar::SetAllowFutureDates(bool allow)
{
    m_allowFutureDates = allow;
    if (allow)
        return;
    const QDate today = ServerToday().toQDate();
    if (selectedDate() > today)
        setSelectedDate(today);
}

void TzvCalendar::Change()
{
    const QDate date = selectedDate();
    if (m_reverting && date == m_previousDate)
        return; // back where it was: nothing changed
    if (!m_allowFutureDates) {
        const QDate today = ServerToday().toQDate();
        if (date > today) {
            // The previous date may itself be refused by now (future dates were allowed when
            // it was taken, or the server's day moved); today is always acceptable.
            const QDate back = m_previousDate.isValid() && m_previousDate <= today ? m_previousDate : today;
            m_reverting = true;
            setSelectedDate(back);
            m_reverting = false;
            return;
        }
    }
    m_previousDate = date;
    if (m_onChange)
        m_onChange(this);
}

TzvCalendar::CellLook TzvCalendar::LookOf(QDate day, QDate today, bool allowFutureDates)
{
    CellLook look;
    look.text = QString::number(day.day());
    if (day == today) {
        look.text = u'[' + look.text + u']';
        look.bold = true;
        look.color = QColor(255, 0, 0);
    } else if (!allowFutureDates && day > today) {
        look.color = QColor(192, 192, 192);
        look.refused = true;
    }
    return look;
}

QDate TzvCalendar::todayForPaint() const
{
    if (m_paintToday)
        return *m_paintToday;
    QDate today;
    // Painting never fails: without the server's day the marks follow the workstation's.
    try {
        today = ServerToday().toQDate();
    } catch (...) {
        today = ui::clock().today();
    }
    return today;
}

bool TzvCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        m_paintToday.reset();
        m_paintToday = todayForPaint();
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void TzvCalendar::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    const CellLook look = LookOf(date, todayForPaint(), m_allowFutureDates);
    const bool selected = date == selectedDate();
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    painter->save();
    if (selected)
        painter->fillRect(rect, palette().brush(QPalette::Highlight));
    const QColor background = palette().color(selected ? QPalette::Highlight : QPalette::Base);
    QColor color = look.color;
    if (look.refused) // refused days look as disabled ones do in the palette at hand
        color = palette().color(QPalette::Disabled, QPalette::Text);
    else if (color.isValid()) // today's red, kept readable
        color = ui::readableOn(color, background);
    else if (selected)
        color = palette().color(QPalette::HighlightedText);
    else if (inMonth)
        color = palette().color(QPalette::Text);
    else // the neighbouring months' days, darker than the refused days yet readable
        color = ui::readableOn(palette().color(QPalette::Dark), background);
    QFont font = painter->font();
    font.setBold(look.bold);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, look.text);
    painter->restore();
}

} // namespace zv
