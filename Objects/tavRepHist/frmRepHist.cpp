/*
 * Shows and saves one patient's reproductive history: five counts, the dates and method beside
 * them, and a pregnancy part that opens with its check box. The constructor only builds and wires
 * the widgets; after the first showing Form_Activate fills the lists, then asks the server for the
 * record and spreads its pieces over the fields. OK gathers the fields into one argument, sends it
 * whole and closes the form only on a known success. Two flags steer the handlers: m_bLoaded keeps
 * the date rules quiet while stored values go in, and m_adjusting stops a count box and its arrows
 * from answering each other.
 */
#include "Objects/tavRepHist/frmRepHist.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString repHistModule = QStringLiteral("frmRepHist");
// These arrays run in step with each other and with txNumRH: index 2 is "LC" in all of them. The
// letters are also the formula's keys, searched by FormulaCounts and written by SaveArgument, so a
// change here changes what is read and what is stored.
const char *const letters[] = {"G", "P", "LC", "SA", "TA"};
const char *const tips[] = {"Gravidity", "Parity", "Living Children", "Spontaneous Abortions", "Therapeutic Abortions"};
const char *const captions[] = {"&G", "&P", "&LC", "&SA", "T&A"};
// The texts are data as well as captions: LoadRepHist finds the stored entry by its text and
// SaveArgument sends the selected text. Rewording one breaks the match with records stored under
// the old wording. The empty entry is the choice for no method.
const char *const methods[] = {"", "Education Only", "Oral Contraceptives", "IUD", "Surgical Sterilization", "Barrier Methods",
                               "Partner Sterilized", "Natural Techniques", "Menopause", "None", "Other", "Hormonal Implant",
                               "Hormone Injection", "Abstinence"};
const char *const estimates[] = {"", "Unknown Method", "Sonogram", "Dates", "Clinical Parameters"};


// The server reads "M/d/yyyy", whatever the workstation's locale.
QString serverDate(const HostedDate *box)
{
    // Month and day go out without leading zeros and the year with four digits, so March 5 starts
    // "3/5/". Text that DateOfText can't read as a date gives an empty piece, as an empty field
    // does.
    const std::optional<QDate> date = DateOfText(box->value());
    return date ? date->toString(QStringLiteral("M/d/yyyy")) : QString();
}

// Entries kept sorted as a sorted list box keeps them; the empty entry stands first.
void fillSorted(QComboBox *box, std::initializer_list<const char *> entries)
{
    QStringList texts;
    for (const char *e : entries)
        texts << QString::fromLatin1(e);
    // Case is ignored in sorting. The empty text sorts before the others, and LoadRepHist relies
    // on that when it selects index 0 as blank. Positions in the box therefore differ from those
    // in the source array, so entries are found by text and not by array index.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    box->addItems(texts);
}

// Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter; both must count.
bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Nothing is read from the server here. The widgets start closed for saving, and the work that
// needs a visible window waits for runAfterFirstShow at the end.
frmRepHist::frmRepHist(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRepHist"));
    setWindowTitle(QStringLiteral("Update Reproductive History"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    fraWH = new QWidget(this);
    fraWH->setObjectName(QStringLiteral("fraWH"));
    auto *counts = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        auto *box = new QLineEdit(QStringLiteral("0"), fraWH);
        box->setObjectName(QStringLiteral("txNumRH(%1)").arg(i));
        box->setToolTip(QString::fromLatin1(tips[i]));
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        // Pasted text keeps to digits as typing does.
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), box));
        box->installEventFilter(this);
        // The limits of 30 and, for the last count, 20 appear again in txNumRH_Change, which holds
        // typed numbers to them. Change both places together, or the arrows and the typing will
        // allow different ranges.
        auto *ud = new UpDown(0, i < 4 ? 30 : 20, fraWH);
        ud->setObjectName(QStringLiteral("udNumRH(%1)").arg(i));
        auto *label = buddyLabel(QString::fromLatin1(captions[i]), box, fraWH);
        label->setObjectName(QStringLiteral("lblFP(%1)").arg(i));
        counts->addWidget(label);
        counts->addWidget(box);
        counts->addWidget(ud);
        counts->addSpacing(6);
        txNumRH << box;
        udNumRH << ud;
        lblFP << label;
    }
    datLMP = new HostedDate(QStringLiteral("datLMP"), fraWH);
    cboFP = new QComboBox(fraWH);
    cboFP->setObjectName(QStringLiteral("cboFP"));
    cboFP->installEventFilter(this);
    datFP = new HostedDate(QStringLiteral("datFP"), fraWH);
    // The index order is LMP, date began, method, while the layout below places the method (2)
    // before its date (1). Code that uses lbl by index must follow this order, not the one on
    // screen.
    lbl << buddyLabel(QStringLiteral("L&MP"), datLMP, fraWH) << buddyLabel(QStringLiteral("Date FP &Began"), datFP, fraWH)
        << buddyLabel(QStringLiteral("&Family Planning Method"), cboFP, fraWH);
    for (int i = 0; i < 3; ++i)
        lbl[i]->setObjectName(QStringLiteral("lbl(%1)").arg(i));
    counts->addWidget(lbl[0]);
    counts->addWidget(datLMP, 1);
    auto *planning = new QHBoxLayout;
    planning->addWidget(lbl[2]);
    planning->addWidget(cboFP, 1);
    planning->addSpacing(12);
    planning->addWidget(lbl[1]);
    planning->addWidget(datFP, 1);
    auto *history = new QVBoxLayout(fraWH);
    history->setContentsMargins(0, 0, 0, 0);
    history->addLayout(counts);
    history->addLayout(planning);

    chkPregnant = new QCheckBox(QStringLiteral("Preg&nant"), this);
    chkPregnant->setObjectName(QStringLiteral("chkPregnant"));
    fraPregnant = new QWidget(this);
    fraPregnant->setObjectName(QStringLiteral("fraPregnant"));
    datDelivery = new HostedDate(QStringLiteral("datDelivery"), fraPregnant);
    cboEstMethod = new QComboBox(fraPregnant);
    cboEstMethod->setObjectName(QStringLiteral("cboEstMethod"));
    cboEstMethod->installEventFilter(this);
    lblPreg << buddyLabel(QStringLiteral("&Est. Delivery"), datDelivery, fraPregnant)
            << buddyLabel(QStringLiteral("&Determined By"), cboEstMethod, fraPregnant);
    lblPreg[0]->setObjectName(QStringLiteral("lblPreg(0)"));
    lblPreg[1]->setObjectName(QStringLiteral("lblPreg(1)"));
    auto *pregnancy = new QHBoxLayout(fraPregnant);
    pregnancy->setContentsMargins(0, 0, 0, 0);
    pregnancy->addWidget(lblPreg[0]);
    pregnancy->addWidget(datDelivery, 1);
    pregnancy->addSpacing(12);
    pregnancy->addWidget(lblPreg[1]);
    pregnancy->addWidget(cboEstMethod, 1);
    fraPregnant->setEnabled(false);

    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    // Enabled once a record (or none) has been read: a save must not overwrite what was not.
    cmdAdd->setEnabled(false);

    auto *pregnantRow = new QHBoxLayout;
    pregnantRow->addWidget(chkPregnant);
    pregnantRow->addWidget(fraPregnant, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraWH);
    layout->addLayout(pregnantRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(TwipsToPixels(this, 7890));

    QWidget *previous = txNumRH[0];
    // The chain follows the fields as they are laid out, the method before its date, and not the
    // order in which the widgets were created.
    for (QWidget *w : std::initializer_list<QWidget *>{txNumRH[1], txNumRH[2], txNumRH[3], txNumRH[4], datLMP, cboFP, datFP,
                                                       chkPregnant, datDelivery, cboEstMethod, cmdAdd, cmdCancel}) {
        setTabOrder(previous, w);
        previous = w;
    }

    using zv::ui::guarded;
    for (int i = 0; i < 5; ++i) {
        // Text and arrows update each other. An arrow click changes the value, which sets the
        // text, which runs txNumRH_Change; that sets m_adjusting before it touches the arrows
        // again, so the round ends there. Without the flag, a correction made in txNumRH_Change
        // would start the handlers anew.
        connect(txNumRH[i], &QLineEdit::textChanged, this, guarded([this, i](const QString &) { txNumRH_Change(i); }));
        connect(udNumRH[i], &UpDown::valueChanged, this, guarded([this, i](int value) {
                    if (!m_adjusting)
                        txNumRH[i]->setText(QString::number(value));
                }));
    }
    connect(chkPregnant, &QCheckBox::toggled, this, guarded([this](bool) { chkPregnant_Click(); }));
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmRepHist::~frmRepHist() = default;

void frmRepHist::Form_Activate()
{
    try {
        // The window paints before the server is asked.
        QCoreApplication::processEvents();
        // The date boxes must be created before handlers and values are given to them. The
        // handlers can be set before loading because m_bLoaded is still false and they return at
        // once.
        for (HostedDate *box : {datLMP, datFP, datDelivery}) {
            if (!box->isCreated())
                box->create(false);
        }
        datLMP->setOnNewDateEntered([this] { datPast_NewDateEntered(datLMP, QStringLiteral("datLMP_NewDateEntered")); });
        datFP->setOnNewDateEntered([this] { datPast_NewDateEntered(datFP, QStringLiteral("datFP_NewDateEntered")); });
        datDelivery->setOnNewDateEntered([this] { datDelivery_NewDateEntered(); });
        // The lists come first: LoadRepHist selects entries in them by index and by text.
        LoadLists();
        LoadRepHist();
        // As Tab would: the count selected, so a digit typed replaces it. The window may
        // become active only later, and that focus selects nothing by itself.
        if (txNumRH[0]->isEnabled() && txNumRH[0]->isVisibleTo(this)) {
            txNumRH[0]->setFocus(Qt::TabFocusReason);
            txNumRH[0]->selectAll();
        } else
            cmdCancel->setFocus();
    } catch (...) {
        ReportError(repHistModule, QStringLiteral("Form_Activate"));
    }
    // LoadRepHist leaves the flag false when it returns early, for a patient who isn't eligible or
    // a failed read. Setting it here marks the loading as finished in those cases too.
    m_bLoaded = true;
}

void frmRepHist::LoadLists()
{
    cboFP->clear();
    fillSorted(cboFP, {methods[0], methods[1], methods[2], methods[3], methods[4], methods[5], methods[6], methods[7],
                       methods[8], methods[9], methods[10], methods[11], methods[12], methods[13]});
    cboEstMethod->clear();
    fillSorted(cboEstMethod, {estimates[0], estimates[1], estimates[2], estimates[3], estimates[4]});
    fraPregnant->setEnabled(false);
}

// Needs a patient whose sex is exactly "F" and whose age is 9 or more; age 8 does not pass. The
// answer decides both whether LoadRepHist opens the fields and whether SaveArgument adds the
// pregnancy pieces.
bool frmRepHist::isEligible() const
{
    return HostPatient && HostPatient->Sex() == QLatin1String("F") && HostPatient->Age() > 8;
}

// Each count is found by its letters, wherever they stand, and takes at most two digits. In
// "G10P3LC3SA1TA6", "G" is at 0, so the digits at 1 and 2 give "10"; "SA" is at 8, its digit at 10
// gives "1", and the "T" after it ends the count. The result has five entries in the order of the
// letters array, which callers index from 0 to 4.
QStringList frmRepHist::FormulaCounts(const QString &Formula)
{
    const QString formula = zv::text::asciiUpper(Formula);
    QStringList counts;
    for (const char *l : letters) {
        const QString letter = QString::fromLatin1(l);
        const qsizetype at = formula.indexOf(letter);
        QString count;
        const qsizetype first = at + letter.size();
        // When the letters are missing, indexOf gives -1 and first points at an unrelated
        // character, so the test of at must stay. The size tests cover a formula that ends right
        // after the letters or after one digit.
        if (at >= 0 && first < formula.size() && formula.at(first).isDigit()) {
            count = formula.at(first);
            if (first + 1 < formula.size() && formula.at(first + 1).isDigit())
                count += formula.at(first + 1);
        }
        counts << (count.isEmpty() ? QStringLiteral("0") : count);
    }
    return counts;
}

void frmRepHist::LoadRepHist()
{
    try {
        // While this is false the date rules don't run. A stored delivery date that has since
        // passed is therefore shown as it is, rather than cleared with a message.
        m_bLoaded = false;
        cmdAdd->setEnabled(false);
        for (QLineEdit *box : std::as_const(txNumRH))
            box->setText(QStringLiteral("0"));
        datLMP->setValue(QString());
        datFP->setValue(QString());
        chkPregnant->setChecked(false);
        fraPregnant->setEnabled(false);
        cboFP->setCurrentIndex(0);
        const bool eligible = isEligible();
        EnableForm(eligible);
        if (!eligible)
            return;
        // The record is tied to this patient before the read; cmdAdd_Click later hands it to the
        // functions that settle a store with a lost reply.
        m_stored.setRecord(m_kept.DFN(), QString(), QString());
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVREP GET"), QString::number(m_kept.DFN()));
        // Nothing read, nothing to save over: the fields stay closed and OK with them.
        if (reply.failed || CheckRPCError(reply.text, QStringLiteral("Error Loading Reproductive Factors"))) {
            EnableForm(false);
            return;
        }
        // An empty reply without an error means there is no record yet: the blank fields stay as
        // reset above and OK opens for a first entry.
        if (!reply.text.isEmpty()) {
            // Only the first line counts, split at "^": formula, LMP, method, date began,
            // determined by, delivery date. The last two stand the other way round in
            // SaveArgument, so the two orders can't share one set of indexes.
            const QStringList p = SplitMin(reply.text.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("^"), 5);
            // Setting the texts runs txNumRH_Change, which moves the arrows along and applies the
            // limits: a stored "G45" shows as 30.
            const QStringList counts = FormulaCounts(p.value(0));
            for (int i = 0; i < 5; ++i)
                txNumRH[i]->setText(counts[i]);
            if (DateOfText(p.value(1)))
                datLMP->setDate(*DateOfText(p.value(1)));
            cboFP->setCurrentIndex(cboFP->findText(p.value(2), Qt::MatchFixedString));
            if (DateOfText(p.value(3)))
                datFP->setDate(*DateOfText(p.value(3)));
            // The reply has no piece for the check box itself; either a delivery date or a method
            // of determining it is enough to check it.
            if (!p.value(5).isEmpty() || !p.value(4).isEmpty()) {
                chkPregnant->setChecked(true);
                if (DateOfText(p.value(5)))
                    datDelivery->setDate(*DateOfText(p.value(5)));
                cboEstMethod->setCurrentIndex(cboEstMethod->findText(p.value(4), Qt::MatchFixedString));
                fraPregnant->setEnabled(true);
            }
        }
        // Reached only after a successful read for an eligible patient. No other place in the form
        // enables OK.
        cmdAdd->setEnabled(true);
    } catch (...) {
        EnableForm(false);
        ReportError(repHistModule, QStringLiteral("LoadRepHist"));
    }
    m_bLoaded = true;
}

// Not symmetrical: closing the form also closes OK, but opening it leaves OK as it was, since the
// record still has to be read. The pregnancy fields are left alone because they follow the check
// box.
void frmRepHist::EnableForm(bool Enabled)
{
    fraWH->setEnabled(Enabled);
    chkPregnant->setEnabled(Enabled);
    if (!Enabled)
        cmdAdd->setEnabled(false);
}

void frmRepHist::chkPregnant_Click()
{
    fraPregnant->setEnabled(chkPregnant->isChecked());
}

void frmRepHist::txNumRH_Change(int Index)
{
    if (m_adjusting)
        return;
    QLineEdit *box = txNumRH[Index];
    UpDown *ud = udNumRH[Index];
    // Set for the rest of the method and put back on every way out, so the setText and setValue
    // calls below don't lead back into this method or write the arrows' value into the box.
    const QScopedValueRollback<bool> adjusting(m_adjusting, true);
    if (box->text().isEmpty()) {
        box->setText(QStringLiteral("0"));
        // The next digit typed takes the place of the 0.
        box->selectAll();
        ud->setValue(0);
        return;
    }
    bool ok = false;
    const int n = box->text().toInt(&ok);
    // The validator admits digits without a length limit, so a number too large for an int fails
    // to convert and is treated as over the limit. Typing 5 after 3 makes 35, which becomes 30; in
    // the last box, 25 becomes 20.
    if (!ok || n > 30 || (Index == 4 && n > 20)) {
        const int max = Index == 4 ? 20 : 30;
        box->setText(QString::number(max));
        ud->setValue(max);
        return;
    }
    ud->setValue(n);
}

// Watches the count boxes and both combo boxes. Enter moves to the next field and is consumed
// here, because a QDialog would otherwise take it as a press of its default button. From the last
// combo box it goes round to the first count.
bool frmRepHist::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // For a combo box the cast gives null, which is not in the list, so the index is -1 and the
    // branches further down decide.
    const auto index = txNumRH.indexOf(qobject_cast<QLineEdit *>(watched));
    if (index >= 0) {
        if (isEnter(key)) {
            if (index < 4)
                txNumRH[index + 1]->setFocus(Qt::TabFocusReason);
            else
                datLMP->setFocus(Qt::TabFocusReason);
            return true;
        }
        // A typed character other than a digit is dropped. Keys that carry no printable
        // character (Tab, Shift+Tab, Escape, Delete, Backspace, arrows) go on as usual: X11
        // gives several of them a control character as their text.
        const QString text = key->text();
        const bool printableNonDigit = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
            return c.isPrint() && !(c >= u'0' && c <= u'9');
        });
        if (printableNonDigit)
            return true;
    } else if (watched == cboFP && isEnter(key)) {
        datFP->setFocus(Qt::TabFocusReason);
        return true;
    } else if (watched == cboEstMethod && isEnter(key)) {
        txNumRH[0]->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Serves both LMP and the date family planning began; Procedure only names the caller in an error
// report. Today is still accepted, tomorrow is not.
void frmRepHist::datPast_NewDateEntered(HostedDate *Box, const QString &Procedure)
{
    try {
        // A calendar pick reports twice: the rule finds nothing more to mend the second time.
        if (!m_bLoaded || Box->value().isEmpty())
            return;
        const std::optional<QDate> date = DateOfText(Box->value());
        if (date && *date > zv::ui::clock().today()) {
            Box->setValue(QString());
            ErrorBox(QStringLiteral("Future dates are not allowed."), QStringLiteral("Invalid Date"));
        }
    } catch (...) {
        ReportError(repHistModule, Procedure);
    }
}

// Accepts today up to and including 270 days ahead. A past or unreadable date is cleared, but one
// too far ahead is drawn back to the limit: on January 1 of a common year, a date in October
// becomes September 28.
void frmRepHist::datDelivery_NewDateEntered()
{
    try {
        if (!m_bLoaded || datDelivery->value().isEmpty())
            return;
        const QDate today = zv::ui::clock().today();
        const std::optional<QDate> date = DateOfText(datDelivery->value());
        // The field is mended before the message, so a second report finds it right.
        if (!date) {
            datDelivery->setValue(QString());
            ErrorBox(QStringLiteral("This is not a valid date format."), QStringLiteral("Invalid Date"));
        } else if (*date < today) {
            datDelivery->setValue(QString());
            ErrorBox(QStringLiteral("Past dates are not allowed."), QStringLiteral("Invalid Date"));
        } else if (*date > today.addDays(270)) {
            datDelivery->setDate(today.addDays(270));
            ErrorBox(QStringLiteral("Date cannot be more than 9 months in the future."), QStringLiteral("Invalid Date"));
        }
    } catch (...) {
        ReportError(repHistModule, QStringLiteral("datDelivery_NewDateEntered"));
    }
}

// Counts of 10, 3, 3, 1 and 6 become "G10P3LC3SA1TA6", the form FormulaCounts reads back. The
// pieces go by position, so their order is part of the agreement with the server: five for a
// patient who isn't eligible, eight with the pregnancy flag, delivery date and method.
QString frmRepHist::SaveArgument() const
{
    QString formula;
    for (int i = 0; i < 5; ++i)
        formula += QString::fromLatin1(letters[i]) + txNumRH[i]->text();
    QStringList pieces{QString::number(m_kept.DFN()), formula, serverDate(datLMP), cboFP->currentText(),
                       serverDate(datFP)};
    if (!isEligible())
        return JoinArgumentPieces(pieces, 5);
    pieces << (chkPregnant->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) << serverDate(datDelivery)
           << cboEstMethod->currentText();
    return JoinArgumentPieces(pieces, 8);
}

void frmRepHist::cmdAdd_Click()
{
    try {
        // A disabled OK means no record was read, so nothing may be sent even if this is reached
        // another way than by the button.
        if (!cmdAdd->isEnabled() || !m_kept.goOn())
            return;
        const QString argument = SaveArgument();
        // A local copy, because m_kept is a member and goes with the form if that is closed and
        // deleted during a server call. The argument is likewise built before the first call.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVREP SET"), argument);
        // Must come before any use of a member: m_stored and accept() below need the form to exist
        // still.
        if (kept.ownerGone())
            return;
        // An unknown outcome is neither success nor failure, so it is split off before the failure
        // test. The argument goes along so that the store can be settled by what was sent.
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the reproductive history"));
            return;
        }
        // Not stored: the form stays with the entries for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The reproductive history")))
            return;
        accept();
    } catch (...) {
        ReportError(repHistModule, QStringLiteral("cmdAdd_Click"));
    }
}

} // namespace KEPtavRepHist
