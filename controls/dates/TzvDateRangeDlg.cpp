/*
 * Runs a modal form for a start and a stop date and keeps the answer as dates, texts and relative
 * texts. The setters keep each date and its text in step, and the mode setters adjust the format
 * and each other's flag. Execute loads this state into a new form, runs it and copies the result
 * back only after OK.
 */
#include "controls/dates/TzvDateRangeDlg.h"

#include "controls/dates/DateRoutines.h"
#include "controls/dates/DateTimeText.h"
#include "controls/dates/TzvDateBox.h"
#include "controls/dates/TzvfrmDateRange.h"
#include "platform/ui/Prompts.h"

#include <QLabel>

#include <cmath>
#include <memory>

namespace zv {

namespace {

const QString kDateOnlyFormat = QStringLiteral("dd-mmm-yyyy");
const QString kDateTimeFormat = QStringLiteral("dd-mmm-yyyy hh:nn");

} // namespace

TzvDateRangeDlg::TzvDateRangeDlg(QObject *owner)
    : QObject(owner)
{
}

TzvDateRangeDlg::~TzvDateRangeDlg() = default;

QString TzvDateRangeDlg::TextOfDate(TFMDate value) const
{
    // "05-Jan-2004 00:00" would go back to the server as a time, which it may read as
    // midnight at the end of the day before.
    return FormatFMDateTime(FMDateHasTime(value) ? m_format : DatePartOfFormat(m_format), value);
}

// Cuts times off through the date setters, so the texts follow: 3040105.143 becomes 3040105.
// Passing false changes only the flag, which lets SetRequireTime call it without losing its own
// setting.
void TzvDateRangeDlg::SetDateOnly(bool dateOnly)
{
    m_dateOnly = dateOnly;
    if (!dateOnly)
        return;
    m_requireTime = false;
    // A date of 0 has nothing to cut; its setter would wipe a text the caller gave.
    if (m_fmDateStart > 0)
        SetFMDateStart(std::floor(m_fmDateStart));
    if (m_fmDateStop > 0)
        SetFMDateStop(std::floor(m_fmDateStop));
    // The texts written above stay right, since whole dates already use only the date part of the
    // format. A format set by the caller is kept.
    if (m_format == kDateTimeFormat)
        m_format = kDateOnlyFormat;
}

void TzvDateRangeDlg::SetRequireTime(bool require)
{
    m_requireTime = require;
    if (!require)
        return;
    if (m_format == kDateOnlyFormat)
        m_format = kDateTimeFormat;
    SetDateOnly(false);
}

void TzvDateRangeDlg::SetFMDateStart(TFMDate value)
{
    m_fmDateStart = value;
    m_textOfStart = TextOfDate(value);
}

void TzvDateRangeDlg::SetFMDateStop(TFMDate value)
{
    m_fmDateStop = value;
    m_textOfStop = TextOfDate(value);
}

void TzvDateRangeDlg::SetTextOfStart(const QString &text)
{
    m_textOfStart = text;
    m_fmDateStart = 0;
}

void TzvDateRangeDlg::SetTextOfStop(const QString &text)
{
    m_textOfStop = text;
    m_fmDateStop = 0;
}

bool TzvDateRangeDlg::Execute()
{
    auto form = std::make_unique<TzvfrmDateRange>(qobject_cast<QWidget *>(parent()));
    m_form = form.get();
    // Declared after the form, so it is destroyed first: m_form goes back to null before the form
    // is deleted, on every way out of Execute.
    struct Forget
    {
        TzvfrmDateRange *&form;
        ~Forget() { form = nullptr; }
    } forget{m_form};

    // The boxes' modes first: changing them re-shows a box's value over its text.
    for (TzvDateBox *box : {form->dtStart, form->dtStop}) {
        box->SetDateOnly(m_dateOnly);
        box->SetRequireTime(m_requireTime);
        box->SetAllowFutureDates(m_allowFutureDates);
    }
    form->dtStart->setText(m_textOfStart);
    form->dtStop->setText(m_textOfStop);
    // A stored date wins over the stored text, and its text is written anew, so a format changed
    // since the date was set takes effect here.
    if (m_fmDateStart > 0) {
        form->dtStart->SetFMDateTime(m_fmDateStart);
        form->dtStart->setText(TextOfDate(m_fmDateStart));
    }
    if (m_fmDateStop > 0) {
        form->dtStop->SetFMDateTime(m_fmDateStop);
        form->dtStop->setText(TextOfDate(m_fmDateStop));
    }
    form->lblInstruct->setText(m_instruction);
    form->lblStart->setText(m_labelStart);
    form->lblStart->adjustSize();
    form->lblStop->setText(m_labelStop);
    form->lblStop->adjustSize();

    if (ui::runModal(*form) != QDialog::Accepted)
        return false;
    // Read everything before storing anything, so a failed server call changes nothing.
    const QString textOfStart = form->dtStart->text();
    const QString textOfStop = form->dtStop->text();
    const TFMDate fmDateStart = form->dtStart->FMDateTime();
    const TFMDate fmDateStop = form->dtStop->FMDateTime();
    QString relativeStart;
    QString relativeStop;
    form->dtStart->GetRelativeTime(relativeStart);
    form->dtStop->GetRelativeTime(relativeStop);
    // Stored directly because the setters would interfere: a date setter rewrites the text, and a
    // text setter zeroes the date.
    m_textOfStart = textOfStart;
    m_textOfStop = textOfStop;
    m_fmDateStart = fmDateStart;
    m_fmDateStop = fmDateStop;
    m_relativeStart = relativeStart;
    m_relativeStop = relativeStop;
    return true;
}

} // namespace zv
