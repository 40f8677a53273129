#include "imaging/capture/CaptureDateBox.h"

#include "common/utility/Utility.h"
#include "controls/dates/DateRoutines.h"
#include "controls/dates/TzvDateBox.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QRegularExpression>

#include <cmath>

namespace zvImaging70 {

namespace {

// "12/15/2026 14:00" as the server reads a date with a time: "12/15/2026@14:00". Only a last
// word that is plainly a time moves behind "@" ("Jan 5 2024" stays as it is).
QString withTimeMark(const QString &text)
{
    static const QRegularExpression timeAfterBlank(
        QStringLiteral("^(\\S.*?)\\s+(\\d{1,2}(?::\\d{2}){1,2}(?:\\s*[AaPp][Mm]?)?|\\d{1,2}\\s*[AaPp][Mm]?|NOON|MID(?:NIGHT)?)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = text.trimmed();
    if (trimmed.contains(QLatin1Char('@')))
        return trimmed;
    const QRegularExpressionMatch m = timeAfterBlank.match(trimmed);
    return m.hasMatch() ? m.captured(1) + QLatin1Char('@') + m.captured(2) : trimmed;
}

} // namespace

CaptureDateBox::CaptureDateBox(zv::TzvDateBox *Box, std::function<void()> Exit)
    : QObject(Box)
    , m_box(Box)
    , m_exit(std::move(Exit))
{
    m_box->installEventFilter(this);
}

zv::TFMDate CaptureDateBox::Read() const
{
    const QString text = withTimeMark(m_box->text());
    if (text.isEmpty())
        return 0;
    const zv::TFMDate value = zv::TextToFMDate(text);
    return value > 0 ? std::floor(value) : value;
}

void CaptureDateBox::Show(zv::TFMDate Value)
{
    m_value = Value > 0 ? std::floor(Value) : 0;
    if (m_value > 0)
        m_box->SetFMDateTime(m_value);
    else
        m_box->clear();
    m_shown = m_box->text();
}

void CaptureDateBox::KeepText(zv::TFMDate Value)
{
    m_value = Value > 0 ? std::floor(Value) : 0;
    m_shown = m_box->text();
}

bool CaptureDateBox::typed() const
{
    return m_box->isEnabled() && m_box->text() != m_shown;
}

void CaptureDateBox::Settle()
{
    if (typed())
        m_exit();
}

bool CaptureDateBox::Check(bool Required)
{
    // What the page showed is not read again: its value is known, in whatever words the
    // user's language gives the month.
    bool ok = false;
    if (m_box->text().trimmed().isEmpty())
        ok = !Required;
    else
        ok = (typed() ? Read() : m_value) > 0;
    if (ok)
        return true;
    zv::ShowError(QLatin1Char('"') + m_box->text() + QStringLiteral("\" is not a valid date."));
    m_box->setFocus();
    return false;
}

bool CaptureDateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::FocusOut && typed())
        zv::ui::guard([this] { m_exit(); });
    return QObject::eventFilter(watched, event);
}

} // namespace zvImaging70
