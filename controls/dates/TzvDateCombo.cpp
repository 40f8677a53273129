/*
 * Edits a date that may lack its day or its month as well, held in m_year, m_month and m_day with
 * 0 for a missing part. A change from the year box, the arrows, the lists, the dialog or a setter
 * stores its part, lets CheckDays bring the others into line, and ends in DoChange, which accepts
 * and reports the date or puts the last accepted one back. While m_syncing is set the controls are
 * being written by the code and their handlers do nothing; m_updating keeps SetYear from rewriting
 * the year box. Rebuild fits the child controls to the options and may run again at any time.
 */
#include "controls/dates/TzvDateCombo.h"

#include "common/utility/Utility.h"
#include "controls/dates/DateRoutines.h"
#include "controls/dates/DateTimeText.h"
#include "controls/dates/TzvDateComboEdit.h"
#include "controls/dates/TzvDateTimeDlg.h"
#include "controls/lists/SharedBitmaps.h"
#include "controls/lists/TzvComboBox.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zv {

namespace {

// One below the lowest accepted year, so stepping down from 1800 lands on "no year".
constexpr int kNoYear = 1799;
constexpr int kLastYear = 2200;
constexpr int kUpDownWidth = 15;

bool yearInRange(int year)
{
    return year >= 1800 && year <= kLastYear;
}

} // namespace

// The year's up-down arrows: a position from 1799 (no year) to 2200, and a handler asked
// before every step, which may cancel it.
class TzvDateCombo::UpDown : public QWidget
{
public:
    using Changing = std::function<void(int newPosition, bool &allowChange)>;

    explicit UpDown(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (auto [arrow, delta] : {std::pair{Qt::UpArrow, 1}, std::pair{Qt::DownArrow, -1}}) {
            auto *button = new QToolButton(this);
            button->setArrowType(arrow);
            button->setAutoRepeat(true);
            button->setFocusPolicy(Qt::NoFocus);
            // Ignoring the buttons' own size hints lets the layout split whatever height there is
            // between the two arrows.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            button->setObjectName(delta > 0 ? QStringLiteral("btnYearUp") : QStringLiteral("btnYearDown"));
            layout->addWidget(button);
            // The capture is spelled delta = delta because a structured binding cannot be captured
            // by its bare name in every C++ standard.
            connect(button, &QToolButton::clicked, this, ui::guarded([this, delta = delta](bool) { Step(delta); }));
        }
    }

    int Position() const { return m_position; }
    void SetPosition(int position) { m_position = std::clamp(position, kNoYear, kLastYear); }
    void SetOnChanging(Changing handler) { m_changing = std::move(handler); }

    // At 2200 the up arrow clamps to the same position and returns. The handler gets the wanted
    // position and may move the arrows itself through SetPosition; when it cancels, whatever it
    // set there stays.
    void Step(int delta)
    {
        const int next = std::clamp(m_position + delta, kNoYear, kLastYear);
        // Without a year either arrow asks: the handler starts at the current year.
        if (next == m_position && m_position != kNoYear)
            return;
        bool allow = true;
        if (m_changing)
            m_changing(next, allow);
        if (allow)
            m_position = next;
    }

private:
    int m_position = kNoYear;
    Changing m_changing;
};

TzvDateCombo::TzvDateCombo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DateCombo"));
    Rebuild();
}

TzvDateCombo::~TzvDateCombo() = default;

// 5 January 2004 gives 20040105 - 17000000 = 3040105. A missing part stays 00, so the year 2004
// alone is 3040000.
TFMDate TzvDateCombo::FMDateOf(int year, int month, int day)
{
    if (year < 1800)
        return 0;
    return double(year * 10000 + month * 100 + day - 17000000);
}

QString TzvDateCombo::monthName(int month) const
{
    return QLocale().monthName(month, m_longMonths ? QLocale::LongFormat : QLocale::ShortFormat);
}

// Creates the controls that are missing, deletes those switched off and lays the rest out from
// left to right, with x as the running edge. It ends in DoChange, so an accepted date is reported
// to the handler even if it is the same as before. A call made while it runs, as from that
// handler, returns at once.
void TzvDateCombo::Rebuild()
{
    if (m_rebuilding)
        return;
    QScopedValueRollback rebuilding(m_rebuilding, true);
    const int textHeight = TextSizeByFont(DateBoxMeasureText, font()).height();
    const int h = textHeight + (m_templateField ? 0 : 8);
    const QFontMetrics metrics(font());
    int x = 0;

    if (m_includeMonth) {
        if (!m_monthCombo) {
            m_monthCombo = new TzvComboBox(this);
            m_monthCombo->setObjectName(QStringLiteral("cboMonth"));
            m_monthCombo->SetStyle(orcsDropDown);
            // The blank entry and twelve months, so the list opens without scrolling.
            m_monthCombo->SetDropDownCount(13);
            m_monthCombo->SetOnChange([this](TzvComboBox *) { MonthChanged(); });
            // A child made after its parent is on screen stays hidden until shown, as happens when
            // SetIncludeMonth(true) comes late.
            m_monthCombo->show();
        }
        m_monthCombo->setFont(font());
        m_monthCombo->SetTemplateField(m_templateField);
        InitMonths();
        // Measured over the whole year, so the controls after it do not move when another month is
        // chosen.
        int widest = 0;
        for (int month = 1; month <= 12; ++month)
            widest = std::max(widest, metrics.horizontalAdvance(monthName(month)));
        m_monthCombo->setGeometry(x, 0, widest + 24, h);
        x += m_monthCombo->width() + 2;
        selectMonth();
        if (m_includeDay) {
            if (!m_dayCombo) {
                m_dayCombo = new TzvComboBox(this);
                m_dayCombo->setObjectName(QStringLiteral("cboDay"));
                m_dayCombo->SetStyle(orcsDropDown);
                m_dayCombo->SetDropDownCount(11);
                m_dayCombo->SetOnChange([this](TzvComboBox *) { DayChanged(); });
                m_dayCombo->show();
            }
            m_dayCombo->setFont(font());
            m_dayCombo->SetTemplateField(m_templateField);
            InitDays();
            m_dayCombo->setGeometry(x, 0, metrics.horizontalAdvance(QStringLiteral("88")) + 24, h);
            x += m_dayCombo->width() + 2;
            selectDay();
        } else {
            // Deleting a null pointer does nothing, so this also serves a list that was never
            // made.
            delete m_dayCombo;
        }
    } else {
        delete m_dayCombo;
        delete m_monthCombo;
    }

    if (!m_yearEdit) {
        m_yearEdit = new TzvDateComboEdit(this);
        m_yearEdit->setObjectName(QStringLiteral("edtYear"));
        connect(m_yearEdit, &QLineEdit::textChanged, this, ui::guarded([this](const QString &) { YearChanged(); }));
        // Focus given to the combo as a whole goes to the year, the part the others depend on.
        setFocusProxy(m_yearEdit);
    }
    m_yearEdit->setFont(font());
    m_yearEdit->setFrame(!m_templateField);
    m_yearEdit->setGeometry(x, 0, metrics.horizontalAdvance(QStringLiteral("8888")) + 8, h);
    x += m_yearEdit->width();

    if (!m_upDown) {
        m_upDown = new UpDown(this);
        m_upDown->setObjectName(QStringLiteral("udYear"));
        m_upDown->SetOnChanging([this](int next, bool &allow) { YearUDChange(next, allow); });
    }
    m_upDown->setGeometry(x, 0, kUpDownWidth, h);
    x += kUpDownWidth;
    showYear();

    if (m_includeBtn) {
        if (!m_button) {
            m_button = new QToolButton(this);
            m_button->setObjectName(QStringLiteral("btnCalendar"));
            SetSharedIcon(*m_button, iiEllipsis);
            m_button->setToolTip(QStringLiteral("Select a date"));
            m_button->setFocusPolicy(Qt::NoFocus);
            connect(m_button, &QToolButton::clicked, this, ui::guarded([this](bool) { BtnClicked(); }));
            m_button->show();
        }
        const int side = std::min(h, m_yearEdit->height());
        m_button->setGeometry(x + 2, 0, side, side);
        x += 2 + side;
    } else {
        delete m_button;
    }

    // The year comes first: month and day wait for it.
    QWidget *previous = m_yearEdit;
    for (QWidget *next : {static_cast<QWidget *>(m_monthCombo.data()), static_cast<QWidget *>(m_dayCombo.data())}) {
        if (next) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
    setFixedSize(x, h);
    // Clears the parts whose options are off before the date is reported.
    CheckDays();
    DoChange();
}

// The blank entry comes first, so an index in the list is the month's number and 0 means no month.
void TzvDateCombo::InitMonths()
{
    if (!m_monthCombo)
        return;
    QStringList months{QString()};
    for (int month = 1; month <= 12; ++month)
        months << monthName(month);
    QScopedValueRollback syncing(m_syncing, true);
    m_monthCombo->SetItems(months);
}

void TzvDateCombo::InitDays()
{
    // 0 days without a year or a month, which also brings the day down to 0. Otherwise a day too
    // high becomes the last one: the 31st turns into the 29th on moving to February 2004. This
    // happens before the test for the list, so it holds without one too.
    const int days = DaysPerMonth(m_year, m_month);
    if (m_day > days)
        m_day = days;
    if (!m_dayCombo)
        return;
    QScopedValueRollback syncing(m_syncing, true);
    // The list is refilled only when its length changes; January and March share one.
    if (m_dayCombo->List()->Count() != days + 1) {
        QStringList items{QString()};
        for (int day = 1; day <= days; ++day)
            items << QString::number(day);
        m_dayCombo->SetItems(items);
    }
    selectDay();
}

void TzvDateCombo::selectMonth()
{
    if (!m_monthCombo)
        return;
    QScopedValueRollback syncing(m_syncing, true);
    m_monthCombo->SetItemIndex(m_month);
}

void TzvDateCombo::selectDay()
{
    if (!m_dayCombo)
        return;
    QScopedValueRollback syncing(m_syncing, true);
    m_dayCombo->SetItemIndex(m_day);
}

void TzvDateCombo::showYear()
{
    QScopedValueRollback syncing(m_syncing, true);
    // Left alone when the box already stands for this year, so its text is not rewritten without
    // need.
    if (m_yearEdit && m_yearEdit->Year() != m_year)
        m_yearEdit->SetYear(m_year);
    if (m_upDown)
        m_upDown->SetPosition(m_year > 0 ? m_year : kNoYear);
}

// Applies the order of dependence: a month needs a year, and a day needs both. With the year gone
// the month is cleared here, and InitDays at the end then finds 0 days and clears the day. It must
// come last, as it counts the days from the settled year and month.
void TzvDateCombo::CheckDays()
{
    if (m_includeMonth && m_monthCombo) {
        m_monthCombo->setEnabled(m_year > 0);
        if (m_year == 0 && m_month != 0) {
            m_month = 0;
            selectMonth();
        }
    }
    if (!m_includeMonth)
        m_month = 0;
    if (m_includeDay && m_dayCombo)
        m_dayCombo->setEnabled(m_year > 0 && m_month > 0);
    if (!m_includeDay)
        m_day = 0;
    InitDays();
}

void TzvDateCombo::DoChange()
{
    if (!m_allowFutureDates && FMDate() > ServerFMToday()) {
        // The last accepted date is taken apart again: 3040105 gives 304 + 1700 = 2004, then 30401
        // % 100 = 1 and 3040105 % 100 = 5. applyParts does not call DoChange, so the refusal
        // neither loops nor reaches the handler.
        const int previous = int(m_previous);
        applyParts(previous ? previous / 10000 + 1700 : 0, previous / 100 % 100, previous % 100);
        return;
    }
    m_previous = FMDate();
    if (m_onChange)
        m_onChange(this);
}

// Stores all three parts before any control shows them, and leaves the report to the caller. The
// order counts, since the day is checked against the year and month just stored. A part out of
// range or switched off becomes 0: 30 February keeps its month and loses its day, where InitDays
// would have moved it to the last day.
void TzvDateCombo::applyParts(int year, int month, int day)
{
    m_year = yearInRange(year) ? year : 0;
    m_month = m_includeMonth && month >= 0 && month <= 12 ? month : 0;
    m_day = m_includeDay && day >= 0 && day <= DaysPerMonth(m_year, m_month) ? day : 0;
    showYear();
    selectMonth();
    CheckDays();
}

void TzvDateCombo::SetFMDate(TFMDate value)
{
    // The parts go in together: one at a time, a refused future date in between could
    // leave a wrong year behind.
    if (value == 0) {
        applyParts(0, 0, 0);
        DoChange();
        return;
    }
    // A time is dropped. A value without seven digits before the point leaves the date as it is,
    // while one whose year is above 2200, such as 5500101 for 2250, passes here and is cleared by
    // applyParts.
    const double whole = std::floor(value);
    if (whole < 1000000 || whole > 9999999)
        return;
    const int date = int(whole);
    applyParts(date / 10000 + 1700, date / 100 % 100, date % 100);
    DoChange();
}

void TzvDateCombo::SetYear(int year)
{
    const int stored = yearInRange(year) ? year : 0;
    // A year outside 1800 to 2200 is stored as 0. While m_updating is set the box keeps what is
    // being typed, so an unfinished year is not wiped; a refused future date is still replaced,
    // through applyParts.
    if (stored == m_year) {
        if (!m_updating)
            showYear();
        return;
    }
    m_year = stored;
    if (!m_updating)
        showYear();
    CheckDays();
    DoChange();
}

// Set the year first: without one, CheckDays clears the month again at once. A day too high for
// the new month is lowered there as well.
void TzvDateCombo::SetMonth(int month)
{
    if (!m_monthCombo || month < 0 || month > 12)
        month = 0;
    if (month == m_month)
        return;
    m_month = month;
    selectMonth();
    CheckDays();
    DoChange();
}

void TzvDateCombo::SetDay(int day)
{
    // A day the month does not have becomes 0 rather than the last day, and without a year and a
    // month there is no valid day but 0.
    if (!m_dayCombo || day > DaysPerMonth(m_year, m_month) || day < 0)
        day = 0;
    if (day == m_day)
        return;
    m_day = day;
    selectDay();
    DoChange();
}

void TzvDateCombo::MonthChanged()
{
    if (m_syncing || !m_monthCombo)
        return;
    // An index of -1, nothing selected, counts as the blank entry.
    m_month = std::max(m_monthCombo->GetItemIndex(), 0);
    CheckDays();
    DoChange();
}

void TzvDateCombo::DayChanged()
{
    if (m_syncing || !m_dayCombo)
        return;
    m_day = std::max(m_dayCombo->GetItemIndex(), 0);
    CheckDays();
    DoChange();
}

void TzvDateCombo::YearChanged()
{
    if (m_syncing)
        return;
    {
        QScopedValueRollback updating(m_updating, true);
        SetYear(m_yearEdit->Year());
    }
    // SetYear left the display alone, so the arrows are moved here while the typed text stays as
    // it is.
    m_upDown->SetPosition(m_year > 0 ? m_year : kNoYear);
}

void TzvDateCombo::YearUDChange(int newPosition, bool &allowChange)
{
    // The combo sets the position itself, after any refusal of the new year.
    allowChange = false;
    {
        // Keeps SetYear from drawing the year itself; showYear below does so once, with the year
        // that remains after any refusal.
        QScopedValueRollback updating(m_updating, true);
        // From "no year" both arrows start at the workstation's current year and newPosition is
        // ignored.
        if (m_upDown->Position() == kNoYear)
            SetYear(ui::clock().today().year());
        else
            SetYear(newPosition);
    }
    showYear();
}

TzvComboBox *TzvDateCombo::MonthCombo() const
{
    return m_monthCombo;
}

TzvComboBox *TzvDateCombo::DayCombo() const
{
    return m_dayCombo;
}

QToolButton *TzvDateCombo::Button() const
{
    return m_button;
}

QWidget *TzvDateCombo::YearUpDown() const
{
    return m_upDown;
}

int TzvDateCombo::UpDownPosition() const
{
    return m_upDown->Position();
}

// Takes the same path as a click on an arrow, handler included.
void TzvDateCombo::StepUpDown(int delta)
{
    m_upDown->Step(delta);
}

void TzvDateCombo::SetIncludeMonth(bool include)
{
    if (include == m_includeMonth)
        return;
    m_includeMonth = include;
    // A day cannot stand without a month, so it goes too; turning months on again does not bring
    // it back.
    if (!include) {
        m_includeDay = false;
        m_month = 0;
        m_day = 0;
    }
    Rebuild();
}

void TzvDateCombo::SetIncludeDay(bool include)
{
    // Days are refused until months are included, so that option must be set first.
    if (include == m_includeDay || (include && !m_includeMonth))
        return;
    m_includeDay = include;
    if (!include)
        m_day = 0;
    Rebuild();
}

void TzvDateCombo::SetIncludeBtn(bool include)
{
    if (include == m_includeBtn)
        return;
    m_includeBtn = include;
    Rebuild();
}

void TzvDateCombo::SetLongMonths(bool longMonths)
{
    if (longMonths == m_longMonths)
        return;
    m_longMonths = longMonths;
    Rebuild();
}

void TzvDateCombo::SetTemplateField(bool templateField)
{
    if (templateField == m_templateField)
        return;
    m_templateField = templateField;
    Rebuild();
}

void TzvDateCombo::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Sizes are measured from the font, so a new font needs a new layout.
    if (event->type() == QEvent::FontChange)
        ui::guard([this] { Rebuild(); });
}

// Gives "2004", "Jan, 2004" or "Jan 5, 2004", depending on which parts are there.
QString TzvDateCombo::DateText() const
{
    if (m_year == 0)
        return {};
    if (m_month == 0)
        return QString::number(m_year);
    QString text = monthName(m_month);
    if (m_day > 0)
        text += u' ' + QString::number(m_day);
    return text + QStringLiteral(", ") + QString::number(m_year);
}

QString TzvDateCombo::Text() const
{
    const TFMDate value = FMDate();
    if (value < 1000000)
        return {};
    // The capitals in " D, YYYY" work because FormatDateTime reads its letters in any case.
    QString pattern;
    if (m_month == 0 && m_day == 0)
        pattern = QStringLiteral("yyyy");
    else
        pattern = (m_longMonths ? QStringLiteral("mmmm") : QStringLiteral("mmm"))
                  + (m_month > 0 && m_day > 0 ? QStringLiteral(" D, YYYY") : QStringLiteral(", YYYY"));
    // An imprecise date is written as its first day; the pattern leaves out what it lacks.
    const QDate shown(m_year, std::max(m_month, 1), std::max(m_day, 1));
    return FormatDateTime(pattern, TDateTime::fromDate(shown));
}

void TzvDateCombo::BtnClicked()
{
    const QDate today = ui::clock().today();
    int year = m_year;
    int month = m_month;
    int day = m_day;
    if (year == 0)
        year = today.year();
    // The current year with no day, and with no month or the current one, opens on today.
    // Otherwise missing parts become 1: 2003 alone opens on 1 January 2003.
    if (year == today.year() && (month == 0 || month == today.month()) && day == 0) {
        month = today.month();
        day = today.day();
    }
    month = std::max(month, 1);
    day = std::max(day, 1);

    TzvDateTimeDlg dialog(this);
    dialog.SetFMDateTime(FMDateOf(year, month, day));
    dialog.SetDateOnly(true);
    dialog.SetRequireTime(false);
    dialog.SetAllowFutureDates(m_allowFutureDates);
    // Going through SetFMDate drops the parts this combo does not include and applies the check on
    // future dates.
    if (dialog.Execute())
        SetFMDate(dialog.FMDateTime());
    if (m_yearEdit)
        m_yearEdit->setFocus();
}

} // namespace zv
