#include "Objects/tavZvDate/tavZvDatForm.h"

#include "Objects/tavZvDate/modMain.h"
#include "Objects/tavZvDate/tavZvDatEventSource.h"
#include "common/components/DateClassIds.h"
#include "common/components/IzvDates.h"
#include "controls/tips/TzvxBalloon.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleColor.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AccessibleLineEdit.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtDebug>

namespace KepTavZvDate {

using zv::TDateTime;

namespace {

const QString kSlash = QStringLiteral("/");

// The date box of the last refused entry that is to get the focus back. One for the whole
// library, so two refusing boxes never pull the focus back and forth.
QPointer<QLineEdit> &pendingFocusReturn()
{
    static QPointer<QLineEdit> box;
    return box;
}

// A text long enough to hold MM/DD/YYYY with a "/" after its first character.
bool holdsFullDate(const QString &text)
{
    return text.indexOf(u'/') >= 1 && text.size() >= 10;
}

// The caret as the fields count it: the start of the selection when there is one.
int caretOf(const QLineEdit &box)
{
    return box.hasSelectedText() ? int(box.selectionStart()) : box.cursorPosition();
}

int lastDayOf(const QString &month)
{
    static const QStringList longMonths = {"01", "03", "05", "07", "08", "10", "12"};
    if (longMonths.contains(month))
        return 31;
    return month == QLatin1String("02") ? 29 : 30;
}

// Up and Down on the field under the caret; false when the field was no number.
bool stepField(int caret, int delta, QString &month, QString &day, QString &year, QString &time, QString &ampm)
{
    bool ok = false;
    if (caret <= 2) {
        int n = month.toInt(&ok) + delta;
        if (!ok)
            return false;
        n = n > 12 ? 1 : n < 1 ? 12 : n;
        month = PadZeros(QString::number(n), 2);
    } else if (caret <= 5) {
        const int last = lastDayOf(month);
        int n = day.toInt(&ok) + delta;
        if (!ok)
            return false;
        n = n > last ? 1 : n < 1 ? last : n;
        day = PadZeros(QString::number(n), 2);
    } else if (caret <= 10) {
        int n = year.toInt(&ok) + delta;
        if (!ok)
            return false;
        year = QString::number(n < 1850 ? 2049 : n);
    } else if (caret <= 13) {
        int n = GetPiece(time, QStringLiteral(":"), 1).toInt(&ok) + delta;
        if (!ok)
            return false;
        n = n > 12 ? 1 : n < 1 ? 12 : n;
        time = QString::number(n) + u':' + GetPiece(time, QStringLiteral(":"), 2);
    } else if (caret <= 16) {
        int n = GetPiece(time, QStringLiteral(":"), 2).toInt(&ok) + delta;
        if (!ok)
            return false;
        n = n > 59 ? 0 : n < 0 ? 59 : n;
        time = GetPiece(time, QStringLiteral(":"), 1) + u':' + PadZeros(QString::number(n), 2);
    } else {
        ampm = ampm == QLatin1String("PM") ? QStringLiteral("AM") : QStringLiteral("PM");
    }
    return true;
}

} // namespace

// The date box: its keys, and the check when the focus leaves it.
class DateTextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateTextBox(tavZvDatForm *form)
        : QLineEdit(form)
        , m_form(form)
    {
    }
    ~DateTextBox() override { qApp->removeEventFilter(this); }
    // The form is going; nothing of it may run any more.
    void detach() { m_form = nullptr; }

protected:
    // An access key or shortcut pressed in the box acts without moving the focus (Alt+S saves
    // the form), so the form would read a text never checked ("T-3" sent as a date). The text
    // is checked first; a refused one keeps the key from acting.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut || !m_form || !hasFocus())
            return false;
        QPointer<QObject> receiver(watched);
        QPointer<DateTextBox> self(this);
        bool accepted = true;
        zv::ui::guard([&] { accepted = m_form->CheckEntry(); });
        return !accepted || !receiver || !self;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        bool consumed = false;
        if (m_form)
            zv::ui::guard([&] { consumed = m_form->txtDateKeyPress(event); });
        if (!consumed)
            QLineEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        qApp->installEventFilter(this);
        // Reached by Tab or an access key, the box keeps the whole date selected, so a date
        // typed replaces it: with its month alone selected, "1/5/2024" typed over 10/30/2019
        // gave 01/30/2019 and the rest typed on past the year.
        const Qt::FocusReason reason = event->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
            return;
        if (m_form)
            zv::ui::guard([&] { m_form->txtDateEnter(); });
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        qApp->removeEventFilter(this);
        if (m_form)
            m_form->HideKeyTip();
        // Another window coming to the front (the error box among them) or a context menu
        // is no leaving of the box.
        if (!m_form || event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
            return;
        zv::ui::guard([&] { m_form->CheckEntry(); });
    }

private:
    tavZvDatForm *m_form = nullptr;
};

tavZvDatForm::tavZvDatForm(std::shared_ptr<tavZvDatEventSource> events, QWidget *parent)
    : QWidget(parent)
    , m_events(std::move(events))
    , m_backColor(zv::com::OleColorWindow)
{
    setObjectName(QStringLiteral("tavZvDat"));
    txtDate = new DateTextBox(this);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    cmdDate = new QPushButton(QStringLiteral("..."), this);
    cmdDate->setObjectName(QStringLiteral("cmdDate"));
    // Read out, "..." says nothing: the button is named for what it opens.
    cmdDate->setAccessibleName(QStringLiteral("Calendar"));
    cmdDate->setAccessibleDescription(QStringLiteral("Choose the date from a calendar"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(true);
    cmdDate->setFont(font);
    cmdDate->setAutoDefault(false);
    // A click keeps the focus in the box, so the button checks the text itself. The date box
    // is one Tab stop: from the keyboard Alt+Down or F4 in the box opens the calendar.
    cmdDate->setFocusPolicy(Qt::NoFocus);
    // As high as the box beside it, however tall the host makes the control.
    cmdDate->setFixedSize(20, txtDate->sizeHint().height());
    txtDate->setMinimumWidth(66);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(txtDate, 1);
    layout->addWidget(cmdDate, 0, Qt::AlignVCenter);
    setFocusProxy(txtDate);

    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(txtDate), static_cast<QWidget *>(cmdDate)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    connect(txtDate, &QLineEdit::textChanged, this, zv::ui::guarded(this, &tavZvDatForm::txtDateChange));
    connect(cmdDate, &QPushButton::clicked, this, zv::ui::guarded(this, &tavZvDatForm::cmdDateClick));
}

tavZvDatForm::~tavZvDatForm()
{
    static_cast<DateTextBox *>(txtDate)->detach();
    disconnect(txtDate, nullptr, this, nullptr);
}

void tavZvDatForm::SetDateOnly(bool value)
{
    m_flags.DateOnly = value;
    if (value)
        m_flags.RequireTime = false;
}

void tavZvDatForm::SetRequireTime(bool value)
{
    m_flags.RequireTime = value;
    if (value) {
        m_flags.DateOnly = false;
        m_flags.ExactOnly = true;
    }
}

QString tavZvDatForm::BackColor() const
{
    return zv::com::oleColorText(m_backColor);
}

void tavZvDatForm::SetBackColor(const QString &value)
{
    quint32 number = 0;
    if (!zv::com::oleColorFromText(value, &number))
        throw zv::com::ComError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    const QColor color = zv::com::fromOleColor(number, txtDate->palette());
    if (!color.isValid())
        throw zv::com::ComError(QStringLiteral("Invalid property value"));
    m_backColor = number;
    QPalette palette = txtDate->palette();
    palette.setColor(QPalette::Base, color);
    txtDate->setPalette(palette);
}

bool tavZvDatForm::EntryEnabled() const
{
    return txtDate->isEnabledTo(const_cast<tavZvDatForm *>(this));
}

void tavZvDatForm::SetEntryEnabled(bool value)
{
    txtDate->setEnabled(value);
    cmdDate->setEnabled(value);
}

QString tavZvDatForm::Value() const
{
    return txtDate->text();
}

void tavZvDatForm::SetValue(const QString &value)
{
    QString text = value == QLatin1String("0") ? QString() : value;
    if (ValidateText(text))
        setBoxText(text);
}

bool tavZvDatForm::HasTime() const
{
    return txtDate->text().contains(u':');
}

void tavZvDatForm::setBoxText(const QString &text)
{
    QPointer<tavZvDatForm> alive(this);
    txtDate->setText(text);
    if (!alive)
        return;
    txtDate->setCursorPosition(0);
    txtDate->deselect();
}

bool tavZvDatForm::ValidateText(QString &text)
{
    const DateEntryCheck check = CheckDateText(text, m_flags, [this] { return GetReferenceDay(); });
    if (check.converted)
        m_currentDate = check.value;
    switch (check.outcome) {
    case DateEntryCheck::Accepted:
        text = check.normal;
        m_lastAccepted = check.normal;
        m_validated = true;
        return true;
    case DateEntryCheck::TimeNotPermitted:
        RejectEntry(QStringLiteral("Time is not permitted."), QStringLiteral("Time not Permitted"));
        return false;
    case DateEntryCheck::TimeRequired:
        RejectEntry(QStringLiteral("Time is required."), QStringLiteral("Missing Time"));
        return false;
    case DateEntryCheck::FutureDate:
        RejectEntry(QStringLiteral("Future dates are not permitted."), QStringLiteral("No Future Dates"));
        return false;
    case DateEntryCheck::EarlyYear:
        RejectEntry(QStringLiteral("Date entered is invalid. ") + EarlyYearText(check.year), QStringLiteral("Invalid Date"));
        return false;
    case DateEntryCheck::Invalid:
        break;
    }
    // The box reads no relative dates ("T-3") nor digits alone ("121026"): the refusal says
    // what it does read.
    RejectEntry(QStringLiteral("Date entered is invalid.\n\n") + DateFormText(m_flags), QStringLiteral("Invalid Date"));
    return false;
}

void tavZvDatForm::RejectEntry(const QString &message, const QString &title)
{
    QPointer<tavZvDatForm> alive(this);
    zv::ui::messageBox(message, title, zv::ui::MB_OK | zv::ui::MB_ICONERROR, this);
    if (!alive)
        return;
    RestoreLastAccepted();
    // After the restore, whose own check would otherwise leave it set.
    if (alive)
        m_validated = false;
}

void tavZvDatForm::RestoreLastAccepted()
{
    // The last accepted text is checked again under the flags now in force, without a box of
    // its own: a text they no longer allow (a date without time once a time is required) is
    // dropped rather than refused again and again.
    const DateEntryCheck check = CheckDateText(m_lastAccepted, m_flags, [this] { return GetReferenceDay(); });
    if (check.outcome == DateEntryCheck::Accepted) {
        m_lastAccepted = check.normal;
        if (check.converted)
            m_currentDate = check.value;
    } else {
        m_lastAccepted.clear();
    }
    setBoxText(m_lastAccepted);
}

QDate tavZvDatForm::GetReferenceDay()
{
    TDateTime refDate(0);
    m_events->fireReferenceDate(refDate);
    if (refDate.value() == 0)
        return zv::ui::clock().today();
    const QDate day = refDate.toQDateTime().date();
    return day.isValid() ? day : zv::ui::clock().today();
}

bool tavZvDatForm::CheckEntry()
{
    if (m_checking)
        return true;
    m_checking = true;
    struct Done
    {
        QPointer<tavZvDatForm> form;
        ~Done()
        {
            if (form)
                form->m_checking = false;
        }
    } done{this};

    QString text = txtDate->text();
    if (!ValidateText(text)) {
        ReturnFocus();
        return false;
    }
    if (txtDate->text() != text)
        txtDate->setText(text);
    return true;
}

void tavZvDatForm::ReturnFocus()
{
    QPointer<QLineEdit> &pending = pendingFocusReturn();
    if (pending)
        return;
    pending = txtDate;
    QTimer::singleShot(0, txtDate, zv::ui::guarded([] {
        QPointer<QLineEdit> &box = pendingFocusReturn();
        // Cleared only afterwards: a box that refuses its text while losing the focus here
        // asks for no return of its own.
        if (box && box->isVisible() && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        box = nullptr;
    }));
}

void tavZvDatForm::txtDateChange()
{
    QPointer<tavZvDatForm> alive(this);
    m_events->fireChange();
    if (!alive)
        return;

    QString copy = txtDate->text();
    if (copy.isEmpty())
        HideKeyTip();
    const bool monthTyped = copy.size() == 2 && !copy.contains(u'/') && !copy.contains(u'-') && !copy.contains(u' ');
    const bool monthDayTyped = copy.size() == 5 && copy.indexOf(u'/') == 2 && !copy.endsWith(u'/');
    if (monthTyped || monthDayTyped) {
        // The separator goes into the copy only; shown, it could not be backspaced away.
        copy += u'/';
        txtDate->setCursorPosition(txtDate->text().size());
    }
    QChar separator;
    for (QChar candidate : {u'/', u'-', u' '}) {
        if (copy.contains(candidate)) {
            separator = candidate;
            break;
        }
    }
    if (separator.isNull())
        return;
    QStringList pieces = copy.split(separator);
    TDateTime value;
    if (pieces.size() != 3 || !TextToDateTime(copy, &value))
        return;
    const QString &year = pieces[2];
    if (year == QLatin1String("19") || year == QLatin1String("20") || year.size() == 1 || year.size() == 3)
        return;
    for (int i : {0, 1}) {
        if (pieces[i].size() == 1)
            pieces[i] = PadZeros(pieces[i], 2);
    }
    QString rewritten = pieces[0] + kSlash + pieces[1] + kSlash
                      + PadZeros(QString::number(value.toQDateTime().date().year()), 4);
    if (HasTimeOfDay(value))
        rewritten += kBlank + TimeText(value);
    if (rewritten != txtDate->text()) {
        // The rewrite runs this handling again, which raises NewDateEntered for the new text.
        txtDate->setText(rewritten);
        if (alive)
            txtDate->setCursorPosition(txtDate->text().size());
        return;
    }
    txtDate->setCursorPosition(txtDate->text().size());
    HideKeyTip();
    m_events->fireNewDateEntered();
}

bool tavZvDatForm::txtDateKeyPress(QKeyEvent *event)
{
    // As a combo box opens its list.
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        if (cmdDate->isEnabled())
            cmdDateClick();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        return txtDateArrowKey(event->key());
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused text keeps the Enter from the form's default button.
        return !CheckEntry();
    default:
        break;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = typed.at(0);
    if (c >= u'0' && c <= u'9')
        return false;
    // Letters stay, so that "T-3" or "NOW" is refused as no date when the box is left, rather
    // than silently read as the digits left over ("3": the year 2003); the tip says at once what
    // the box reads. The AM or PM of a time the calendar put there is edited without one.
    if (c.isLetter()) {
        const int at = txtDate->hasSelectedText() ? int(txtDate->selectionStart()) : txtDate->cursorPosition();
        if (!txtDate->text().left(at).contains(u' '))
            ShowKeyTip(QStringLiteral("Letters are not read in a date"));
        return false;
    }
    if (c == u'/' || c == u'-') {
        const QString text = txtDate->text();
        if (!text.isEmpty() && !text.endsWith(c))
            return false;
    }
    SignDroppedKey(c);
    return true;
}

void tavZvDatForm::SignDroppedKey(QChar c)
{
    zv::ui::prompts().beep();
    ShowKeyTip(QStringLiteral("\"%1\" is not taken here").arg(c));
}

void tavZvDatForm::ShowKeyTip(const QString &Caption)
{
    if (!m_keyTip) {
        m_keyTip = new zv::TzvxBalloon(txtDate);
        m_keyTip->setObjectName(QStringLiteral("keyTip"));
        m_keyTip->SetVisible(false);
        m_keyTip->SetIcon(zv::TzvxBalloon::biInfo);
        m_keyTip->SetTipHPosition(zv::TzvxBalloon::thpLeft);
        m_keyTip->SetTipHOffset(12);
        m_keyTip->SetTipVPosition(zv::TzvxBalloon::tvpBottom);
        m_keyTip->SetTipWidth(320);
    }
    m_keyTip->SetCaption(Caption);
    m_keyTip->SetText(DateFormText(m_flags));
    m_keyTip->SetVisible(true);
}

void tavZvDatForm::HideKeyTip()
{
    if (m_keyTip)
        m_keyTip->SetVisible(false);
}

bool tavZvDatForm::txtDateArrowKey(int key)
{
    const QString text = txtDate->text();
    if (!holdsFullDate(text))
        return false;
    const int caret = caretOf(*txtDate);
    const int selectionStart = txtDate->hasSelectedText() ? int(txtDate->selectionStart()) : -1;
    const int selectionLength = int(txtDate->selectedText().size());
    const int cursor = txtDate->cursorPosition();

    const QString datePart = GetPiece(text, kBlank, 1);
    QString month = GetPiece(datePart, kSlash, 1);
    QString day = GetPiece(datePart, kSlash, 2);
    QString year = GetPiece(datePart, kSlash, 3);
    QString time = GetPiece(text, kBlank, 2);
    QString ampm = GetPiece(text, kBlank, 3);
    const bool hasTime = !time.isEmpty();
    if (caret >= 11 && !hasTime)
        return true;
    if (!stepField(caret, key == Qt::Key_Up ? 1 : -1, month, day, year, time, ampm))
        return true;

    QString rebuilt = month + kSlash + day + kSlash + year;
    if (hasTime) {
        rebuilt += kBlank + time;
        if (!ampm.isEmpty())
            rebuilt += kBlank + ampm;
    }
    QPointer<tavZvDatForm> alive(this);
    txtDate->setText(rebuilt);
    if (!alive)
        return true;
    if (selectionStart >= 0)
        txtDate->setSelection(selectionStart, selectionLength);
    else
        txtDate->setCursorPosition(cursor);
    return true;
}

void tavZvDatForm::txtDateEnter()
{
    if (!holdsFullDate(txtDate->text()))
        return;
    const int caret = caretOf(*txtDate);
    if (caret == 3 || caret == 6)
        return;
    if (caret < 3)
        txtDate->setSelection(0, 2);
    else if (caret < 6)
        txtDate->setSelection(3, 2);
    else if (caret < 11)
        txtDate->setSelection(6, 4);
    else if (caret < 14)
        txtDate->setSelection(11, 2);
    else if (caret < 17)
        txtDate->setSelection(14, 2);
    else
        txtDate->setSelection(17, 2);
}

void tavZvDatForm::cmdDateClick()
{
    QPointer<tavZvDatForm> alive(this);
    if (!CheckEntry() || !alive)
        return;
    TDateTime picked = TDateTime::fromDate(zv::ui::clock().today());
    TDateTime typed;
    if (TextToDateTime(txtDate->text(), &typed))
        picked = typed;

    bool chosen = false;
    try {
        auto service = zv::com::ClassRegistry::instance().create<zv::IzvDates>(zv::dateids::zvDatesProgId());
        chosen = service->DateSelect2(picked, m_flags.DateOnly, m_flags.RequireTime, !m_flags.PastOnly);
    } catch (const zv::Error &e) {
        // A service that is missing or fails counts as cancelled.
        qWarning("tavZvDat: the calendar is not available: %s", qPrintable(e.message()));
        chosen = false;
    }
    if (!chosen || !alive)
        return;

    m_events->fireNewDateEntered();
    if (!alive)
        return;
    const QDate date = picked.toQDateTime().date();
    QString yearText = QString::number(date.year());
    if (yearText.size() <= 2)
        yearText = QStringLiteral("20") + PadZeros(yearText, 2);
    QString text = PadZeros(QString::number(date.month()), 2) + kSlash + PadZeros(QString::number(date.day()), 2)
                 + kSlash + yearText;
    if (HasTimeOfDay(picked))
        text += kBlank + TimeText(picked);
    txtDate->setText(text);
    if (!alive)
        return;
    txtDate->setCursorPosition(0);
    txtDate->setFocus(Qt::OtherFocusReason);
}

bool tavZvDatForm::eventFilter(QObject *watched, QEvent *event)
{
    const auto *mouse = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent *>(event) : nullptr;
    // A move over the box or the button that they pass on to this window is theirs.
    if (mouse && !(watched == this && childAt(mouse->position().toPoint()))) {
        qint16 button = 0;
        if (mouse->buttons() & Qt::LeftButton)
            button |= 1;
        if (mouse->buttons() & Qt::RightButton)
            button |= 2;
        if (mouse->buttons() & Qt::MiddleButton)
            button |= 4;
        qint16 shift = 0;
        if (mouse->modifiers() & Qt::ShiftModifier)
            shift |= 1;
        if (mouse->modifiers() & Qt::ControlModifier)
            shift |= 2;
        if (mouse->modifiers() & Qt::AltModifier)
            shift |= 4;
        const QPointF at = mouse->position();
        zv::ui::guard([&] { m_events->fireMouseMove(button, shift, float(at.x()), float(at.y())); });
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

const QString kCalendarKey = QStringLiteral("Alt+Down");

// The date box is named by the label of the control (or of the site it is placed in); with
// none, it still says what it takes. Its calendar is an action of its own, as a combo box's
// list is: the button beside it is no Tab stop.
class DateBoxAccessible : public zv::ui::AccessibleLineEdit
{
public:
    using AccessibleLineEdit::AccessibleLineEdit;

    QString text(QAccessible::Text t) const override
    {
        const QString text = AccessibleLineEdit::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            return QStringLiteral("Date");
        if (t == QAccessible::Description && text.isEmpty())
            return kCalendarKey + QStringLiteral(" opens the calendar");
        return text;
    }

    QStringList actionNames() const override
    {
        QStringList names = AccessibleLineEdit::actionNames();
        if (calendarButton() && calendarButton()->isEnabled())
            names << showMenuAction();
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != showMenuAction()) {
            AccessibleLineEdit::doAction(actionName);
            return;
        }
        if (QPushButton *button = calendarButton(); button && button->isEnabled())
            button->click();
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == showMenuAction())
            return {kCalendarKey, QStringLiteral("F4")};
        return AccessibleLineEdit::keyBindingsForAction(actionName);
    }

private:
    QPushButton *calendarButton() const
    {
        const auto *form = qobject_cast<const tavZvDatForm *>(widget()->parentWidget());
        return form ? form->cmdDate : nullptr;
    }
};

QAccessibleInterface *makeDateBoxAccessible(QWidget *widget)
{
    return new DateBoxAccessible(static_cast<QLineEdit *>(widget));
}

const bool dateBoxAccessibleRegistered = zv::ui::registerAccessible(DateTextBox::staticMetaObject, &makeDateBoxAccessible);

} // namespace

} // namespace KepTavZvDate

#include "tavZvDatForm.moc"
