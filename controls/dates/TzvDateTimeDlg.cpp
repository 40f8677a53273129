/*
 * Runs a modal form for a date and time and keeps the choice as one date-time value, whose whole
 * part is the day and whose fraction is the time. Execute fills the form from that value, applies
 * the modes and stores the new value and its relative text only after OK.
 */
#include "controls/dates/TzvDateTimeDlg.h"

#include "controls/dates/DateRoutines.h"
#include "controls/dates/DateTimeText.h"
#include "controls/dates/TzvCalendar.h"
#include "controls/dates/TzvfrmDtTm.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>

#include <cmath>
#include <memory>

namespace zv {

TzvDateTimeDlg::TzvDateTimeDlg(QObject *owner)
    : QObject(owner)
    , m_dateTime(ServerToday())
{
}

TzvDateTimeDlg::~TzvDateTimeDlg() = default;

void TzvDateTimeDlg::SetDateOnly(bool dateOnly)
{
    m_dateOnly = dateOnly;
    if (dateOnly) {
        m_requireTime = false;
        m_dateTime = TDateTime(std::trunc(m_dateTime.value()));
    }
}

void TzvDateTimeDlg::SetRequireTime(bool require)
{
    m_requireTime = require;
    if (require)
        m_dateOnly = false;
}

TFMDate TzvDateTimeDlg::FMDateTime() const
{
    return DateToFMDate(m_dateTime);
}

void TzvDateTimeDlg::SetFMDateTime(TFMDate value)
{
    if (value <= 0)
        return;
    const TDateTime dateTime = FMDateToDate(value);
    if (dateTime != NULLDATE)
        m_dateTime = dateTime;
}

bool TzvDateTimeDlg::Execute()
{
    auto *ownerWidget = qobject_cast<QWidget *>(parent());
    auto form = std::make_unique<TzvfrmDtTm>(ownerWidget);
    m_form = form.get();
    // Destroyed before the form, so m_form never outlives what it points to.
    struct Forget
    {
        TzvfrmDtTm *&form;
        ~Forget() { form = nullptr; }
    } forget{m_form};

    const QDateTime shown = m_dateTime.toQDateTime();
    form->calSelect->SetAllowFutureDates(m_allowFutureDates);
    form->calSelect->setSelectedDate(shown.date());
    // A date-only answer never carries a time, even one the caller's value had.
    const bool hasTime = m_dateTime.value() - std::trunc(m_dateTime.value()) != 0;
    if (hasTime && !m_dateOnly)
        form->edtTime->setText(FormatDateTime(u"hh:nn", m_dateTime));
    form->SetRequireTime(m_requireTime);
    if (m_dateOnly)
        form->SetDateOnly();

    if (ui::runModal(*form) != QDialog::Accepted)
        return false;
    const QDate date = form->calSelect->selectedDate();
    m_dateTime = TDateTime::fromDate(date, form->ChosenTime());
    // The relative text is worked out from the date and time unless the form reports that Now
    // still holds.
    m_relativeTime = form->NowChosen() ? QStringLiteral("NOW") : RelativeDateText(m_dateTime);
    return true;
}

} // namespace zv
