/*
 * Builds the emergency room visit dialog, fills it from a stored record and sends its entries back
 * as one "^"-joined argument. Each radio button carries its stored code in a "code" property:
 * loading checks the button whose code matches, and saving reads the code of the checked one. The
 * caller sets m_sIEN and m_sVisit before the dialog is shown, because Form_Activate reads them
 * after the first show and then loads the record or turns the form into an "Add" form. Checking an
 * option, by hand or by loading, runs a handler that enables or clears the fields depending on it,
 * so LoadER chooses options before it fills those fields. OK settles the place box, builds the
 * argument and closes the dialog only when the store reports no failure.
 */
#include "Objects/tavRepHist/frmER.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "common/components/_tavZvDat.h"
#include "platform/ui/Guard.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <span>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString erModule = QStringLiteral("frmER");
// Used twice: as the length limit of the condition box and as the cut SaveArgument makes, so the
// two stay equal.
constexpr int CondLimit = 50;
const QString vendorFile = QStringLiteral("EWDTVNDR(");
const QString locationFile = QStringLiteral("EWDTLOC(");

// One radio button: the caption the user sees and the code exchanged with the server. A code has
// meaning only within its own table: "A" is Ambulance, Ambulatory or Admitted depending on the
// group.
struct Choice
{
    const char *text;
    const char *code;
};

const Choice urgencies[] = {{"Emergent", "E"}, {"Urgent", "U"}, {"Non-Emergent", "N"}};
// Codes are compared as whole strings, so "POV" and "P" stay distinct. "O" is also tested
// literally in optArrival_Click and SaveArgument, so a change here must be made there too.
const Choice arrivals[] = {{"Ambulance", "A"}, {"Police", "P"}, {"POV", "POV"}, {"Taxi", "T"},
                           {"Walked", "W"},    {"Air", "R"},    {"Other:", "O"}};
const Choice entries[] = {{"Ambulatory", "A"}, {"Wheel Chair", "W"}, {"Stretcher", "S"}, {"Carried", "C"}};
const Choice notices[] = {{"Relative", "R"}, {"Police", "P"}, {"Coroner", "C"}};
// "O", "T" and "1" are tested by value in optDisch_Click and SaveArgument: they decide on the free
// text, the transfer frame and which piece the departure goes into.
const Choice dispositions[] = {{"Discharged", "D"},       {"Admitted", "A"},  {"Transferred", "T"},
                               {"AMA / Patient Left", "1"}, {"Medivac Transfer", "M"}, {"Lifeguard", "L"},
                               {"Died / Expired", "E"},  {"Other", "O"}};

// The bold font is meant for the caption, but child widgets inherit it, which is why optionGroup
// and plainBox set their own fonts back to plain.
QGroupBox *boldFrame(const QString &Caption, const QString &Name, QWidget *Parent)
{
    auto *frame = new QGroupBox(Caption, Parent);
    frame->setObjectName(Name);
    QFont bold = frame->font();
    bold.setBold(true);
    frame->setFont(bold);
    return frame;
}

// A frame's options in a column (two columns past four), their codes kept on them.
QList<QRadioButton *> optionGroup(QGroupBox *Frame, const QString &Name, std::span<const Choice> Choices, QGridLayout *Layout)
{
    QList<QRadioButton *> group;
    auto *buttons = new QButtonGroup(Frame);
    // Rounds up, so the first column takes the odd one: seven arrivals give (7 + 1) / 2 = 4, with
    // indexes 0 to 3 in the first column and 4 to 6 in the second. Eight dispositions also give 4,
    // while three or four options stay in one column.
    const int perColumn = Choices.size() > 4 ? int((Choices.size() + 1) / 2) : int(Choices.size());
    for (int i = 0; i < int(Choices.size()); ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(Choices[i].text), Frame);
        o->setObjectName(QStringLiteral("%1(%2)").arg(Name).arg(i));
        // The property is the link between the button and the record; chooseCode and ChosenCode go
        // by it and not by caption or position.
        o->setProperty("code", QString::fromLatin1(Choices[i].code));
        QFont plain = o->font();
        plain.setBold(false);
        o->setFont(plain);
        buttons->addButton(o, i);
        Layout->addWidget(o, i % perColumn, i / perColumn);
        group << o;
    }
    return group;
}

// Checks the button for a stored "text|code" value: "Ambulance|A" yields "A" and checks Ambulance.
// An empty or unknown code leaves the group as it was. setChecked emits toggled, so in the groups
// connected by the constructor the matching click handler runs as well.
void chooseCode(const QList<QRadioButton *> &Group, const QString &Coded)
{
    const QString code = Coded.section(QLatin1Char('|'), 1, 1);
    if (code.isEmpty())
        return;
    for (QRadioButton *o : Group) {
        if (o->property("code").toString() == code) {
            o->setChecked(true);
            return;
        }
    }
}

QLineEdit *plainBox(const QString &Name, QWidget *Parent)
{
    auto *box = new QLineEdit(Parent);
    box->setObjectName(Name);
    QFont plain = box->font();
    plain.setBold(false);
    box->setFont(plain);
    // The text goes into a "^" argument: no "^", CR or LF, typed or pasted.
    guardArgumentText(box);
    return box;
}

} // namespace

// Counterpart of chooseCode for saving. A group with nothing checked gives an empty string, which
// SaveArgument sends as an empty piece so that the later pieces keep their positions.
QString frmER::ChosenCode(const QList<QRadioButton *> &Group)
{
    for (QRadioButton *o : Group) {
        if (o->isChecked())
            return o->property("code").toString();
    }
    return {};
}

frmER::frmER(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmER"));
    setWindowTitle(QStringLiteral("Update Emergency Room Visit"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QGroupBox *fraUrgency = boldFrame(QStringLiteral("&Urgency"), QStringLiteral("fraUrgency"), this);
    opt = optionGroup(fraUrgency, QStringLiteral("opt"), urgencies, new QGridLayout(fraUrgency));
    QGroupBox *fraArrival = boldFrame(QStringLiteral("&Means of Arrival"), QStringLiteral("fraArrival"), this);
    auto *arrivalLayout = new QGridLayout(fraArrival);
    optArrival = optionGroup(fraArrival, QStringLiteral("optArrival"), arrivals, arrivalLayout);
    txtOther = plainBox(QStringLiteral("txtOther"), fraArrival);
    // Seven arrivals fill rows 0 to 3, so row 4 is the first free one. More than eight options
    // would run into this box; the same holds for txtDispOth below.
    arrivalLayout->addWidget(txtOther, 4, 0, 1, 2);
    QGroupBox *fraEntered = boldFrame(QStringLiteral("&Entered By"), QStringLiteral("fraEntered"), this);
    optEntered = optionGroup(fraEntered, QStringLiteral("optEntered"), entries, new QGridLayout(fraEntered));
    QGroupBox *fraNotified = boldFrame(QStringLiteral("&Notified"), QStringLiteral("fraNotified"), this);
    optNotified = optionGroup(fraNotified, QStringLiteral("optNotified"), notices, new QGridLayout(fraNotified));
    QGroupBox *fraInformant = boldFrame(QStringLiteral("&Informant"), QStringLiteral("fraInformant"), this);
    txtInformant = plainBox(QStringLiteral("txtInformant"), fraInformant);
    (new QVBoxLayout(fraInformant))->addWidget(txtInformant);
    QGroupBox *fraDisch = boldFrame(QStringLiteral("&Disposition of Care"), QStringLiteral("fraDisch"), this);
    auto *dischLayout = new QGridLayout(fraDisch);
    optDisch = optionGroup(fraDisch, QStringLiteral("optDisch"), dispositions, dischLayout);
    txtDispOth = plainBox(QStringLiteral("txtDispOth"), fraDisch);
    dischLayout->addWidget(txtDispOth, 4, 0, 1, 2);

    fraTransfer = boldFrame(QStringLiteral("&Transferred To"), QStringLiteral("fraTransfer"), this);
    auto *transferLayout = new QGridLayout(fraTransfer);
    // These codes are the file part of a stored place, the text after ";" in a value such as
    // "12;EWDTLOC(". LoadER compares them with it to find the option.
    const Choice transferChoices[] = {{"Outside &Provider", "EWDTVNDR("}, {"&Facility", "EWDTLOC("}};
    optTransfer = optionGroup(fraTransfer, QStringLiteral("optTransfer"), transferChoices, transferLayout);
    // optionGroup has put both options in one column; adding the second again moves it beside the
    // first and frees row 1 for the text box and its button.
    transferLayout->addWidget(optTransfer[1], 0, 1);
    // Checked before toggled is connected and before m_place exists, so optTransfer_Click doesn't
    // run here. The matching VendorMode is therefore set directly below.
    optTransfer[0]->setChecked(true);
    txtLoc = plainBox(QStringLiteral("txtLoc"), fraTransfer);
    cmdLoc = ellipsisButton(QStringLiteral("cmdLoc"), QString(), fraTransfer);
    auto *place = new QHBoxLayout;
    place->setSpacing(2);
    place->addWidget(txtLoc, 1);
    place->addWidget(cmdLoc);
    transferLayout->addLayout(place, 1, 0, 1, 2);
    m_place = new LookupBox(txtLoc, cmdLoc, [this] { return cmdLoc_Click(); });
    m_place->setMode(VendorMode);
    // The search takes the text as it stands; a cancelled one changes nothing, and a place that
    // then names none goes.
    m_place->setChosenSearch(LookupBox::ChosenSearch::SearchesText);
    m_place->setNoChoice(LookupBox::NoChoice::Empties);
    m_place->setReportAs(erModule, QStringLiteral("cmdLoc_Click"));

    txtCond = plainBox(QStringLiteral("txtCond"), this);
    // The box holds typed, pasted and loaded text alike to this limit.
    txtCond->setMaxLength(CondLimit);
    // Only the host is made here; Form_Activate creates the date control in it once the dialog is
    // shown.
    datDepart = new HostedDate(QStringLiteral("datDepart"), this);
    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    m_place->setDefaultAfterLeaving(cmdOK);
    // Alt+C is the condition's; Escape cancels too.
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("C&ancel"), QStringLiteral("Cancel adding data"));
    cmdOK->setDefault(true);

    // Nothing is chosen yet, so the dependent fields start disabled. optArrival_Click and
    // optDisch_Click enable them for the options that need them.
    txtOther->setEnabled(false);
    txtDispOth->setEnabled(false);
    fraTransfer->setEnabled(false);

    auto *grid = new QGridLayout;
    grid->addWidget(fraUrgency, 0, 0);
    grid->addWidget(fraArrival, 0, 1);
    grid->addWidget(fraEntered, 0, 2);
    grid->addWidget(fraNotified, 1, 0);
    grid->addWidget(fraInformant, 1, 1);
    grid->addWidget(fraTransfer, 1, 2);
    grid->addWidget(fraDisch, 2, 0, 1, 2);
    auto *departure = new QGridLayout;
    departure->addWidget(buddyLabel(QStringLiteral("Departure Date/Time"), datDepart, this), 0, 0);
    departure->addWidget(datDepart, 1, 0);
    departure->addWidget(buddyLabel(QStringLiteral("&Condition on Departure"), txtCond, this), 2, 0);
    departure->addWidget(txtCond, 3, 0);
    departure->setRowStretch(4, 1);
    grid->addLayout(departure, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    using zv::ui::guarded;
    // toggled is used because it also fires when LoadER checks a button in code, which clicked
    // does not. It fires for the button being unchecked too, hence the test of "on": without it,
    // the handler would run twice for each change.
    for (QRadioButton *o : std::as_const(optArrival))
        connect(o, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) optArrival_Click(); }));
    for (QRadioButton *o : std::as_const(optDisch))
        connect(o, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) optDisch_Click(); }));
    for (QRadioButton *o : std::as_const(optTransfer))
        connect(o, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) optTransfer_Click(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Delayed until the first show, by which time the caller has set m_sIEN and m_sVisit; the
    // constructor would still see them empty.
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmER::~frmER() = default;

void frmER::Form_Activate()
{
    // Lets pending events, such as the first painting, run before the date control is created and
    // the record is fetched.
    QCoreApplication::processEvents();
    try {
        // A control that cannot be created is reported, and the form still goes on to set the
        // record and load it.
        if (!datDepart->isCreated())
            datDepart->create(false);
        // A departure has its time.
        datDepart->control()->SetDateOnly(false);
        datDepart->control()->SetRequireTime(true);
    } catch (...) {
        ReportError(erModule, QStringLiteral("Form_Activate"));
    }
    // Done before the user can store anything: cmdOK_Click hands m_stored to settleOwedStore and
    // settleLostStore, which need to know the patient, record and visit.
    m_stored.setRecord(m_kept.DFN(), m_sIEN, m_sVisit);
    if (!m_sIEN.isEmpty())
        LoadER();
    else
        setWindowTitle(QStringLiteral("Add Emergency Room Record"));
}

// Fills the form from the reply to "TAVVER GET". An empty reply or a reported error leaves the
// fields as they were, and the dialog stays open.
void frmER::LoadER()
{
    try {
        // The record number is the second piece and the first is empty: record 57 is asked for as
        // "^57".
        const QString reply = RunRPCText(QStringLiteral("TAVVER GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // The pieces are read up to p[14] without a length check here, so the loop depends on
        // ReplyLines delivering lines that long.
        for (const QStringList &p : ReplyLines(reply, 16)) {
            chooseCode(opt, p[3]);
            chooseCode(optEntered, p[6]);
            // Chosen before p[5] is put in its box: optArrival_Click clears txtOther for codes
            // other than "O", which would wipe a text set earlier.
            chooseCode(optArrival, p[4]);
            if (!p[5].isEmpty())
                txtOther->setText(p[5]);
            txtInformant->setText(p[7]);
            chooseCode(optNotified, p[8]);
            // Must come before both p[10] and p[14]: optDisch_Click clears the free text unless
            // the code is "O" and clears the place unless it is "T".
            chooseCode(optDisch, p[9]);
            if (!p[10].isEmpty())
                txtDispOth->setText(p[10]);
            // SaveArgument fills one of two departure pieces, depending on the disposition, and
            // both come back here to the same control. Should both hold a readable date, p[12]
            // wins.
            for (const QString &left : {p[11], p[12]}) {
                if (left.isEmpty())
                    continue;
                // Takes the text before "|" and puts a space for the "@" between date and time, so
                // "@14:30" becomes " 14:30". A text that still reads as no date leaves the control
                // unchanged.
                const QString stamp = left.section(QLatin1Char('|'), 0, 0).replace(QLatin1Char('@'), QLatin1Char(' '));
                if (const std::optional<QDateTime> at = DateTimeOfText(stamp))
                    datDepart->setDateTime(*at);
            }
            if (!p[13].isEmpty())
                txtCond->setText(p[13]);
            if (!p[14].isEmpty()) {
                // For "CITY CLINIC|12;EWDTLOC(" the target is "12;EWDTLOC(", the file "EWDTLOC("
                // and the key "12"; the name goes through ProperCase for display.
                const QString target = p[14].section(QLatin1Char('|'), 1, 1);
                const QString file = target.section(QLatin1Char(';'), 1);
                // Checking Facility runs optTransfer_Click, so the box is in LocationMode before
                // the place is set. Outside Provider is already checked from the constructor and
                // fires nothing, but VendorMode is already set as well.
                for (QRadioButton *o : std::as_const(optTransfer)) {
                    if (o->property("code").toString() == file)
                        o->setChecked(true);
                }
                m_place->set(ProperCase(p[14].section(QLatin1Char('|'), 0, 0)), target.section(QLatin1Char(';'), 0, 0));
            }
        }
    } catch (...) {
        ReportError(erModule, QStringLiteral("LoadER"));
    }
}

// The box is enabled before it gets the focus, since Qt ignores setFocus on a disabled widget.
// Leaving "Other:" discards the typed text.
void frmER::optArrival_Click()
{
    if (ChosenCode(optArrival) == QLatin1String("O")) {
        txtOther->setEnabled(true);
        txtOther->setFocus(Qt::OtherFocusReason);
    } else {
        txtOther->clear();
        txtOther->setEnabled(false);
    }
}

// Handles two dependent parts in turn. "O" and "T" exclude each other, so choosing one always
// resets the part of the other, and any other code resets both.
void frmER::optDisch_Click()
{
    const QString code = ChosenCode(optDisch);
    if (code == QLatin1String("O")) {
        txtDispOth->setEnabled(true);
        txtDispOth->setFocus(Qt::OtherFocusReason);
    } else {
        txtDispOth->clear();
        txtDispOth->setEnabled(false);
    }
    if (code == QLatin1String("T")) {
        fraTransfer->setEnabled(true);
        txtLoc->setFocus(Qt::OtherFocusReason);
    } else {
        // SaveArgument adds a place whenever the box has a key, without looking at the
        // disposition. Clearing it here is what keeps a place chosen under "Transferred" out of
        // the record once another disposition is picked.
        m_place->clear();
        fraTransfer->setEnabled(false);
    }
}

void frmER::optTransfer_Click()
{
    m_place->setMode(optTransfer[1]->isChecked() ? LocationMode : VendorMode);
}

bool frmER::cmdLoc_Click()
{
    // The mode is taken from the options again right before the search, so the search runs on the
    // kind of place now checked.
    optTransfer_Click();
    return m_place->lookUpGeneral(this);
}

// Builds thirteen fixed pieces and, with a place chosen, a fourteenth. The order is not that of
// the "TAVVER GET" reply: here "entered by" comes before the arrival, there it comes after, so
// positions can't be carried over from LoadER.
QString frmER::SaveArgument() const
{
    const QString disposition = ChosenCode(optDisch);
    QString departure;
    const QString value = datDepart->value();
    // A value that reads as no date gives no date, without a report.
    if (!value.isEmpty() && DateTimeOfText(value))
        departure = DateToFMDate(value, true);
    // Decides which piece gets the departure: with disposition "1" it is the twelfth and the
    // eleventh stays empty, with "D" it is the other way round.
    const bool leftAgainstAdvice = disposition == QLatin1String("1");
    QStringList pieces{m_sIEN,
                       m_sVisit,
                       ChosenCode(opt),
                       ChosenCode(optEntered),
                       ChosenCode(optArrival),
                       ChosenCode(optArrival) == QLatin1String("O") ? txtOther->text() : QString(),
                       ChosenCode(optNotified),
                       txtInformant->text(),
                       disposition,
                       disposition == QLatin1String("O") ? txtDispOth->text() : QString(),
                       leftAgainstAdvice ? QString() : departure,
                       leftAgainstAdvice ? departure : QString(),
                       txtCond->text().left(CondLimit)};
    // The prefix tells the kind of place: key 12 goes out as "VEN.`12" for an outside provider and
    // "LOC.`12" for a facility. Without a key the piece is left off altogether.
    if (!m_place->key().isEmpty())
        pieces << (optTransfer[0]->isChecked() ? QStringLiteral("VEN.`") : QStringLiteral("LOC.`")) + m_place->key();
    return JoinArgumentPieces(pieces, int(pieces.size()));
}

// Stores the entries and closes the dialog on success. Each early return and each caught exception
// leaves accept() uncalled.
void frmER::cmdOK_Click()
{
    try {
        // The boxes are settled before SaveArgument reads the place's key. The patient and visit
        // are checked again afterwards, so a change made while the boxes were being settled stops
        // the store.
        if (!m_kept.goOn() || !settleLookupBoxes(this) || !m_kept.goOn())
            return;
        const QString argument = SaveArgument();
        // A copy on the stack: it can still be asked after the call below, even if the form and
        // its m_kept have gone meanwhile.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVER SET"), argument);
        // Must stay the first step after the call, since what follows uses members of the form.
        if (kept.ownerGone())
            return;
        // An unknown outcome is neither success nor failure, so it is handled before the failure
        // test; settleLostStore gets the argument that was sent.
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the emergency room visit"));
            return;
        }
        // Not stored: the form stays with the entries, the failure said.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The emergency room visit")))
            return;
        accept();
    } catch (...) {
        ReportError(erModule, QStringLiteral("cmdOK_Click"));
    }
}

} // namespace KEPtavRepHist
