/*
 * Keeps a typed date and its value in step, with the text as the master. FMDateTime, Validate,
 * GetRelativeTime and ButtonClick have the server read the text and store the result in
 * m_fmDateTime, while UpdateText goes the other way and writes the value into the box. A change of
 * the text, typed or set, reaches Change, where flags record whether the text still shows the
 * value and whether it stands for the dialog's Now. The rules on times and future dates are
 * checked in Validate, not while typing.
 */
#include "controls/dates/TzvDateBox.h"

#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "controls/dates/DateRoutines.h"
#include "controls/dates/TzvDateTimeDlg.h"
#include "controls/lists/SharedBitmaps.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"

#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace zv {

TzvDateBox::TzvDateBox(QWidget *parent)
    : TzvDateEdit(parent)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("btnCalendar"));
    SetSharedIcon(*m_button, iiEllipsis);
    m_button->setToolTip(QStringLiteral("Select a date"));
    m_button->setAccessibleName(QStringLiteral("Select a date"));
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(false);
    m_normalButtonWidth = sizeHint().height();
    m_buttonWidth = m_normalButtonWidth;
    placeButton();
    connect(this, &QLineEdit::textChanged, this, [this](const QString &) { Change(); });
    connect(m_button, &QToolButton::clicked, this, ui::guarded(this, &TzvDateBox::ButtonClick));
}

void TzvDateBox::SetDateOnly(bool dateOnly)
{
    bool changed = dateOnly != m_dateOnly;
    m_dateOnly = dateOnly;
    if (dateOnly) {
        m_requireTime = false;
        // The fraction is the time: 3040105.1405 becomes 3040105. This can matter even when the
        // flag was already set, since SetFMDateTime stores a time without checking it.
        const TFMDate day = std::floor(m_fmDateTime);
        changed = changed || day != m_fmDateTime;
        m_fmDateTime = day;
    }
    // Shown again only when something changed, and never over what the user typed since:
    // the server reads that when the value is asked for.
    if (changed && m_textShowsValue)
        UpdateText();
}

void TzvDateBox::SetRequireTime(bool require)
{
    m_requireTime = require;
    if (require)
        SetDateOnly(false);
}

TFMDate TzvDateBox::FMDateTime()
{
    m_fmDateTime = text().isEmpty() ? 0 : TextToFMDate(text());
    return m_fmDateTime;
}

void TzvDateBox::SetFMDateTime(TFMDate value)
{
    m_fmDateTime = value;
    UpdateText();
}

TDateTime TzvDateBox::DateTime()
{
    return FMDateToDate(FMDateTime());
}

void TzvDateBox::SetDateTime(TDateTime value)
{
    SetFMDateTime(DateToFMDate(value));
}

void TzvDateBox::Validate(QString &message)
{
    message.clear();
    if (text().isEmpty())
        return;
    // The checks stop at the first failure. The one for the future compares whole days, so a later
    // time today passes.
    m_fmDateTime = TextToFMDate(text());
    if (!(m_fmDateTime > 0))
        message = QStringLiteral("Invalid Date/Time");
    else if (m_requireTime && !FMDateHasTime(m_fmDateTime))
        message = QStringLiteral("Time Required");
    else if (m_dateOnly && FMDateHasTime(m_fmDateTime))
        message = QStringLiteral("Time not Allowed");
    else if (!m_allowFutureDates && std::floor(m_fmDateTime) > ServerFMToday())
        message = QStringLiteral("Future Dates not Allowed");
}

bool TzvDateBox::IsValid()
{
    QString message;
    Validate(message);
    return message.isEmpty() && !text().isEmpty();
}

void TzvDateBox::GetRelativeTime(QString &relative)
{
    relative.clear();
    // After the dialog's Now the box shows a fixed date and time, so only the flag still tells
    // that NOW was meant; the server is not asked.
    if (m_nowChosen || text::asciiEqualsNoCase(text(), u"NOW")) {
        relative = QStringLiteral("NOW");
        return;
    }
    if (text().isEmpty())
        return;
    m_fmDateTime = TextToFMDate(text());
    if (m_fmDateTime > 0) {
        const TDateTime value = FMDateToDate(m_fmDateTime);
        if (value != NULLDATE)
            relative = RelativeDateText(value);
    }
}

void TzvDateBox::SetTemplateField(bool templateField)
{
    if (templateField == m_templateField)
        return;
    m_templateField = templateField;
    const int textHeight = TextSizeByFont(DateBoxMeasureText, font()).height();
    if (templateField) {
        m_buttonWidth = textHeight + 2;
        setFrame(false);
        setFixedHeight(textHeight);
    } else {
        m_buttonWidth = m_normalButtonWidth;
        setFrame(true);
        setFixedHeight(textHeight + 8);
    }
    // Called here as well as from resizeEvent, because a new frame or button width need not change
    // the box's size.
    placeButton();
}

void TzvDateBox::ButtonClick()
{
    TzvDateTimeDlg dialog(this);
    if (!text().isEmpty()) {
        const TFMDate typed = TextToFMDate(text());
        // A text read as -1 or less opens the dialog with 0 as its date; cancelling leaves the
        // text untouched.
        m_fmDateTime = typed > -1 ? typed : 0;
    }
    dialog.SetDateOnly(m_dateOnly);
    dialog.SetFMDateTime(m_fmDateTime);
    dialog.SetRequireTime(m_requireTime);
    dialog.SetAllowFutureDates(m_allowFutureDates);
    if (dialog.Execute()) {
        m_fmDateTime = dialog.FMDateTime();
        UpdateText();
        // After the text: showing it clears the flag.
        if (dialog.RelativeTime() == QLatin1String("NOW"))
            m_nowChosen = true;
    }
    setFocus();
}

void TzvDateBox::UpdateText()
{
    QString pattern = m_displayPattern;
    // With a bar in the pattern, piece 1 serves a value with a time and piece 2 one without:
    // 3040105.1405 takes "dd-mmm-yyyy hh:nn", 3040105 takes "dd-mmm-yyyy".
    if (pattern.contains(u'|'))
        pattern = Piece(pattern, u'|', FMDateHasTime(m_fmDateTime) ? 1 : 2);
    // setText runs Change before it returns; without this flag the box's own text would count as
    // typed.
    m_showingValue = true;
    setText(FormatFMDateTime(pattern, m_fmDateTime));
    m_showingValue = false;
    m_textShowsValue = true;
}

void TzvDateBox::Change()
{
    if (!m_showingValue)
        m_textShowsValue = false;
    m_nowChosen = false;
    if (m_onChange)
        ui::guard([this] { m_onChange(this); });
}

void TzvDateBox::placeButton()
{
    const int frame = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    // In a box 120 wide, with a button of 20 and a frame of 2, the button starts at 98. The margin
    // set next keeps the text from running under it.
    m_button->setGeometry(width() - m_buttonWidth - frame, frame, m_buttonWidth, std::max(0, height() - 2 * frame));
    setTextMargins(0, 0, m_buttonWidth + 2, 0);
}

void TzvDateBox::resizeEvent(QResizeEvent *event)
{
    TzvDateEdit::resizeEvent(event);
    placeButton();
}

} // namespace zv
