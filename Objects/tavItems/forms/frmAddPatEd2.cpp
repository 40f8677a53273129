/*
 * Lets the user add or change one patient education event and stores it on the visit. Showing the
 * form starts Form_Load and then Form_Activate, once each, after the show; they fill the boxes
 * from the members the opener set. Topic and provider are kept as keys inside lookup boxes, and
 * cmdOK_Click gathers these with the other entries into one save. When the save's reply is lost,
 * the patient's events are read again and compared with what was sent, by the two field-mapping
 * helpers at the top. Through all of this m_kept watches that patient and visit still hold, and
 * every step that may have let them change is followed by a check of it.
 */
#include "Objects/tavItems/forms/frmAddPatEd2.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedReports.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/records/VPedSaveArgs.h"
#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/forms/entry/EducationTopicItems.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SignOnOffer.h"
#include "common/session/SentFields.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

using namespace modShared;

namespace KepTavItems {

namespace {

// The fields of an education event a save sends, by the names the user knows them by, and
// what a "TAVVPED GET" line shows of them. A new event sends only what it fills; a change
// sends every field.
zv::SentFields sentEventFields(const VPedSaveArgs &Args)
{
    // An event number in the arguments means a change. Its blank fields count as sent too, so a
    // comment the user emptied is compared as blank rather than left out of the comparison.
    const bool change = !Args.vpedIen.isEmpty();
    zv::SentFields sent;
    const auto add = [&](const char *Name, const QString &Value, zv::SameValue Same = {}) {
        if (change || !Value.trimmed().isEmpty())
            sent.add(QString::fromLatin1(Name), Value, std::move(Same));
    };
    add("the topic", Args.topicIen);
    add("the visit", Args.visitIen);
    add("the provider", Args.provider);
    add("the comprehension", Args.comprehension);
    add("the training type", Args.trainingType);
    // The length is the one field given a comparison of its own; the others use the default of
    // SentFields.
    add("the length", Args.minutes, zv::SameNumber);
    add("the comment", Args.comment);
    add("the outcome", Args.outcome);
    add("the objective", Args.objective);
    return sent;
}

// Turns a listed event into the codes a save sends, so that the two can be compared. The field
// names must stay letter for letter those of sentEventFields, as they are what pairs the values.
zv::HeldFields heldEventFields(const VPedRecord &Event)
{
    zv::HeldFields held;
    held.set(QStringLiteral("the topic"), Event.topicIen);
    held.set(QStringLiteral("the visit"), Event.visitIen);
    held.set(QStringLiteral("the provider"), Event.educatorIen);
    // The comprehension is listed by its name.
    const QString level = Event.comprehension.trimmed();
    // A blank level is set as a known blank. A name that matches no level below leaves the field
    // unset, which is not the same as blank: the list then gives no usable value for it.
    if (level.isEmpty())
        held.set(QStringLiteral("the comprehension"), QString());
    for (const auto &[text, code] : ComprehensionLevels()) {
        if (EqualsNoCase(text, level))
            held.set(QStringLiteral("the comprehension"), QString::number(code));
    }
    const QString type = Event.trainingType.trimmed();
    // Blank stays blank, text beginning with G or g becomes "G", and any other text becomes "I".
    // So "Group" gives "G" and "Individual" gives "I".
    held.set(QStringLiteral("the training type"),
             type.isEmpty() ? QString() : type.startsWith(QLatin1Char('G'), Qt::CaseInsensitive) ? QStringLiteral("G") : QStringLiteral("I"));
    held.set(QStringLiteral("the length"), Event.minutes);
    held.set(QStringLiteral("the comment"), Event.comment);
    // Trimmed and upper-cased before the match, so " Goal Met " gives "GM". A status outside the
    // three names counts as no outcome.
    const QString status = Event.status.trimmed().toUpper();
    held.set(QStringLiteral("the outcome"), status == QLatin1String("GOAL SET")       ? QStringLiteral("GS")
                                            : status == QLatin1String("GOAL MET")     ? QStringLiteral("GM")
                                            : status == QLatin1String("GOAL NOT MET") ? QStringLiteral("GNM")
                                                                                      : QString());
    held.set(QStringLiteral("the objective"), Event.objectives);
    return held;
}

} // namespace

namespace {

const QString frmAddPatEd2Module = QStringLiteral("frmAddPatEd2");
using zv::caret;

// The selector, with its diagnosis box fillable by this form as the opener of a
// disease-and-topic entry.
class TopicSelector : public frmLookupEd2
{
public:
    using frmLookupEd2::frmLookupEd2;
    using frmLookupEd2::setIcd;
};

// The keys the comment and objective take: Backspace and the printable ASCII characters
// but "^"; keys without a character (moves, Ctrl shortcuts) pass, and so do the form's own
// keys, whose characters type nothing: Escape cancels, Tab moves on and, from the one-line
// objective (LineBox), Return presses the default button. In the comment it stays dropped.
bool refusedKey(const QKeyEvent *event, bool LineBox)
{
    // These keys are settled before the character test below, because they can carry control
    // characters as text: Backspace is code 8 and Tab code 9, which the test for codes under 32
    // would refuse. Return in the comment leaves the switch and is refused by that very test, its
    // text being code 13.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (LineBox)
            return false;
        break;
    default:
        break;
    }
    // Must come before the text is looked at: Ctrl+C, for one, arrives with the text of code 3 and
    // would otherwise be refused.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    // One character outside the range refuses the whole key. "~" (126) passes, "é" (233) does not,
    // and "^" (94) is refused although it lies within the range.
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126 || c == QLatin1Char('^'))
            return true;
    }
    return false;
}

} // namespace

// Hands out the shared list, the same one heldEventFields uses to turn a level's name back into
// its code.
QList<std::pair<QString, int>> frmAddPatEd2::ComprehensionLevels()
{
    return modShared::ComprehensionLevels();
}

// Builds, lays out and wires the form. The option buttons and the level, length, comment and
// provider boxes are made by the new... helpers, which therefore have to run before the layout,
// the tab order and the connections use those pointers.
frmAddPatEd2::frmAddPatEd2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddPatEd2"));
    setWindowTitle(QStringLiteral("Add Patient Education Event"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    txtEd = new QLineEdit(this);
    txtEd->setObjectName(QStringLiteral("txtEd"));
    cmdEd = ellipsisButton(QStringLiteral("cmdEd"), QStringLiteral("Display Education Topics to Select"), this);
    lblEd = new QLabel(this);
    lblEd->setObjectName(QStringLiteral("lblEd"));
    lblEd->setWordWrap(true);
    lblEd->setTextFormat(Qt::PlainText);

    auto *typeBox = new QWidget(this);
    auto *typeLayout = new QHBoxLayout(typeBox);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    // Alt+G is Goal Set's, and Alt+M Goal Met's: Group and Comment take other letters.
    newTrainingTypes(typeBox, QStringLiteral("&Individual"), QStringLiteral("G&roup"));
    for (QRadioButton *o : optType)
        typeLayout->addWidget(o);

    newLevelAndLength(this, LevelEntry::Typed);
    newComment(this, 3, CommentText::Argument);
    newProvider(this, frmAddPatEd2Module);
    // cmdEd_Click opens the selector for this box and reports by its result whether a topic was
    // chosen.
    m_topic = new LookupBox(txtEd, cmdEd, [this] { return cmdEd_Click(); });
    // Topic text that then names no topic goes.
    m_topic->setNoChoice(LookupBox::NoChoice::Empties);
    for (LookupBox *box : {m_topic, m_provider})
        box->setDefaultAfterLeaving(cmdOK);

    fraStatus = newStatusFrame(this, QStringLiteral("fraStatus"), QStringLiteral("Status/Outcome"));

    cmdStandard = new QPushButton(QStringLiteral("&Display Outcome && Standard"), this);
    cmdStandard->setObjectName(QStringLiteral("cmdStandard"));
    cmdOK = new QPushButton(QStringLiteral("&Add"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Buttons in a QDialog are auto-default unless told otherwise, and the one with the focus
    // would then take Return. Switched off, Return goes to cmdOK, the default set below.
    for (QPushButton *button : {cmdStandard, cmdOK, cmdCancel})
        button->setAutoDefault(false);
    cmdOK->setDefault(true);
    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::VLine);
    Line2->setFrameShadow(QFrame::Sunken);

    auto *fields = new QGridLayout;
    fields->addWidget(buddyLabel(QStringLiteral("&Education Topic"), txtEd, this), 0, 0);
    fields->addWidget(txtEd, 0, 1, 1, 2);
    fields->addWidget(cmdEd, 0, 3);
    fields->addWidget(lblEd, 1, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("&Type of Training"), optType[0], this), 2, 0);
    fields->addWidget(typeBox, 2, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("Comprehension Le&vel"), cboComp, this), 3, 0);
    fields->addWidget(cboComp, 3, 1);
    fields->addWidget(buddyLabel(QStringLiteral("&Length"), txtTime, this), 3, 2);
    fields->addLayout(lengthRow(this), 3, 3);
    fields->addWidget(buddyLabel(QStringLiteral("C&omment"), txtComment, this), 4, 0);
    fields->addLayout(commentWithCount(), 4, 1, 1, 3);
    fields->addWidget(buddyLabel(QStringLiteral("Provided &By"), txtPrv, this), 5, 0);
    fields->addWidget(txtPrv, 5, 1, 1, 2);
    fields->addWidget(cmdPrv, 5, 3);
    fields->addWidget(fraStatus, 6, 0, 1, 4);
    // Six digits wide in the box's own font. This bounds the width on screen, not the number of
    // characters that can be typed.
    txtTime->setMaximumWidth(txtTime->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdStandard);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addWidget(Line2);
    layout->addLayout(buttons);
    // The form follows its size hint and cannot be resized by hand, so it refits itself when
    // cmdStandard is hidden or the topic name wraps onto more lines.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chainTabOrder({txtEd, cmdEd, optType[0]});
    chainTabOrder({optType[1], cboComp, txtTime, txtComment, txtPrv, cmdPrv, optGoal[0]});
    chainTabOrder({optGoal[2], txtGoal, cmdOK, cmdCancel, cmdStandard});

    // All five boxes are watched for focus moves, which run their checks; the comment and the
    // objective are also watched for keys, in the same eventFilter.
    for (QWidget *box : {static_cast<QWidget *>(txtEd), static_cast<QWidget *>(txtPrv), static_cast<QWidget *>(txtTime),
                         static_cast<QWidget *>(txtComment), static_cast<QWidget *>(txtGoal)})
        box->installEventFilter(this);

    connect(cmdStandard, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdStandard_Click));
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddPatEd2::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from a choice by the user, so clearing and filling the list in
    // Form_Load does not run followLevel.
    connect(cboComp, &QComboBox::activated, this, zv::ui::guarded([this](int Index) { followLevel(cboComp->itemText(Index)); }));
    for (int i = 0; i < optType.size(); ++i) {
        // Switching from one button to the other sends toggled twice, once for the button going
        // off and once for the one going on. Only the second is followed, so each switch calls
        // followType once.
        connect(optType[i], &QRadioButton::toggled, this, zv::ui::guarded([this, i](bool on) {
                    if (on)
                        followType(i);
                }));
    }
    for (int i = 0; i < optGoal.size(); ++i) {
        connect(optGoal[i], &QRadioButton::toggled, this, zv::ui::guarded([this, i](bool on) {
                    if (on)
                        showObjective(m_sGoal, caret, i);
                }));
    }
}

// The key held by the topic box itself. cmdOK_Click sends this one and refuses the save while it
// is empty.
QString frmAddPatEd2::topicTag() const
{
    return m_topic->key();
}

QString frmAddPatEd2::providerTag() const
{
    return m_provider->key();
}

void frmAddPatEd2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first step asks the host to prepare the visit: after the show, never inside it.
    runAfterShow(this, [this] {
        // A form can get more than one show event. The flag is set before Form_Load runs, not
        // after, so that another show arriving while the visit is being prepared does not load a
        // second time.
        if (!m_loaded) {
            m_loaded = true;
            Form_Load();
        }
        // Form_Load may have closed the form through keepsContext; a form no longer visible is not
        // activated.
        if (!m_activated && isVisible())
            Form_Activate();
    });
}

// Prepares the visit, then fills the levels and offers HostUser as the provider. The context is
// checked first even when preparing failed, so a lost context still closes the form; if only the
// preparing failed, the form stays open and the filling is skipped.
void frmAddPatEd2::Form_Load()
{
    try {
        const bool prepared = modShared::PrepareEncounter(12);
        if (!keepsContext(true) || !prepared)
            return;
        cboComp->clear();
        fillComprehension(cboComp);
        if (HostUser)
            m_provider->set(HostUser->Name(), QString::number(HostUser->Handle()));
    } catch (...) {
        ReportError(frmAddPatEd2Module, QStringLiteral("Form_Load"));
    }
}

// True while the patient and visit kept in m_kept still hold. Otherwise a visible form is closed
// here, so a caller must return at once on false and store nothing. Pass true right after
// PrepareEncounter, which has its own rule in m_kept.
bool frmAddPatEd2::keepsContext(bool AfterPrepare)
{
    if (AfterPrepare ? m_kept.goOnAfterPrepare(QStringLiteral("this form was open")) : m_kept.goOn())
        return true;
    // Set only when the owner is still there, which tells a lost context from an owner that has
    // gone.
    m_contextLost = !m_kept.ownerGone();
    if (isVisible())
        reject();
    return false;
}

// Puts the opener's topic into its box and, when m_sVPEDien names an event, turns the form from
// adding to editing. It relies on Form_Load having run before it.
void frmAddPatEd2::Form_Activate()
{
    try {
        m_topic->set(m_sName, m_sEDTien);
        if (!m_sVPEDien.isEmpty()) {
            cmdOK->setText(QStringLiteral("&Save"));
            setWindowTitle(QStringLiteral("Edit Patient Education Incident"));
        }
        if (!m_sEDTien.isEmpty())
            setTopicName();
        // A plain number before the first dash hides the button: "250-Diet" gives "250" and hides
        // it, while "ASM-Diet" gives "ASM" and leaves it shown.
        const qsizetype dash = m_sName.indexOf(QLatin1Char('-'));
        if (dash >= 0 && IsPlainNumber(m_sName.left(dash)))
            cmdStandard->hide();
        QCoreApplication::processEvents();
        cboComp->setFocus();
        cmdOK->setDefault(true);
        m_activated = true;
    } catch (...) {
        // Set on failure too, so that an error is reported once and not again at each later show.
        m_activated = true;
        ReportError(frmAddPatEd2Module, QStringLiteral("Form_Activate"));
    }
}

// Asks the host for the name of m_sEDTien and shows it in brackets under the topic box. Callers
// make sure the number is not empty, and call it inside their own try block, as it catches nothing
// itself.
void frmAddPatEd2::setTopicName()
{
    const QString name = RunRPC(QStringLiteral("TAVVPED GETNAME"), zv::com::Variant(m_sEDTien));
    lblEd->setText(QStringLiteral("(") + ProperCase(name) + QStringLiteral(")"));
}

bool frmAddPatEd2::cmdEd_Click()
{
    try {
        TopicSelector selector(this);
        selector.m_iLookupOpt = m_iLookupOpt;
        selector.m_bRequireCACKey = m_bRequireCACKey;
        if (!txtEd->text().isEmpty()) {
            selector.txtSearch->setText(txtEd->text());
            selector.m_sRecId = m_sEDTien;
        }
        QCoreApplication::processEvents();
        // A diagnosis goes before a procedure: with both set, only the diagnosis reaches the
        // selector. Either one fixes the selector's mode, fills its box and loads the topic list
        // before it is shown.
        if (!m_sIcdIen.isEmpty() || !m_sCPTien.isEmpty()) {
            if (!m_sIcdIen.isEmpty()) {
                selector.m_iLookupOpt = frmLookupEd2::DiseaseTopic;
                selector.setIcd(m_sICD, m_sIcdIen);
                selector.m_sICD = m_sICD;
                selector.m_sIcdIen = m_sIcdIen;
            } else {
                selector.m_iLookupOpt = frmLookupEd2::ProcedureTopic;
                // The selector's one box serves both modes, so the procedure goes in through
                // setIcd as well.
                selector.setIcd(m_sCPT, m_sCPTien);
                selector.m_sCPT = m_sCPT;
                selector.m_sCPTien = m_sCPTien;
            }
            loadTopicItems(selector.lstTopic);
            selectTopicItemOf(selector.lstTopic, txtEd->text());
        } else if (!m_sEDTien.isEmpty()
                   && (m_iLookupOpt == frmLookupEd2::DiseaseTopic || m_iLookupOpt == frmLookupEd2::ProcedureTopic)) {
            // The mode still asks for a disease or procedure topic, but there is neither a
            // diagnosis nor a procedure to open it with, so the selector starts from the category
            // list.
            selector.m_iLookupOpt = frmLookupEd2::CategoryList;
        }

        // While this is set, eventFilter leaves out the focus checks, since the focus moves
        // because of the selector. The catch below clears it as well; left set, it would keep
        // those checks off for the rest of the form's life.
        m_lookupOpen = true;
        zv::ui::runModal(selector);
        m_lookupOpen = false;
        const bool chosen = !selector.m_sRecId.isEmpty();
        if (chosen) {
            m_topic->set(selector.m_sName, selector.m_sRecId);
            m_sName = selector.m_sName;
            m_sEDTien = selector.m_sRecId;
        }
        // The mode the selector ended in is kept whether or not a topic was chosen, and the next
        // opening starts from it. It also decides the button below, which is hidden for a topic in
        // disease or procedure mode.
        m_iLookupOpt = selector.m_iLookupOpt;
        cmdStandard->setVisible(m_sEDTien.isEmpty()
                                || (m_iLookupOpt != frmLookupEd2::DiseaseTopic && m_iLookupOpt != frmLookupEd2::ProcedureTopic));
        if (!m_sEDTien.isEmpty())
            setTopicName();
        return chosen;
    } catch (...) {
        m_lookupOpen = false;
        ReportError(frmAddPatEd2Module, QStringLiteral("cmdEd_Click"));
        return false;
    }
}

void frmAddPatEd2::cmdStandard_Click()
{
    try {
        if (m_sEDTien.isEmpty()) {
            WarningBox(QStringLiteral("Select the education topic that you wish to display"), QStringLiteral("No Topic Selected"));
            return;
        }
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETOS"), zv::com::Variant(m_sEDTien));
        // An empty reply opens no report and gives no message.
        if (!reply.isEmpty())
            ShowReport(reply, QStringLiteral("Standard"));
    } catch (...) {
        ReportError(frmAddPatEd2Module, QStringLiteral("cmdStandard_Click"));
    }
}

// Runs in a fixed order: settle the lookup boxes, check the entries, make sure of context and
// visit, build the arguments, note the events already there, store, and read back if the reply was
// lost. Each return before the store leaves the event unsent.
void frmAddPatEd2::cmdOK_Click()
{
    try {
        // Comes first because the keys read further down are only final once typed text in the
        // lookup boxes has been settled.
        if (!settleLookupBoxes(this))
            return;
        // A box whose check failed as the focus left it keeps the save back; so does one
        // that was never left (Enter).
        if (m_failedCheck) {
            // Its box was shown as the focus left; mended since, the save goes on.
            if (!checkEntries(true))
                return;
            m_failedCheck = nullptr;
        }
        if (!checkEntries())
            return;
        if (topicTag().isEmpty() || txtEd->text().isEmpty()) {
            WarningBox(QStringLiteral("You must select an education topic."), QStringLiteral("Education Topic Missing"));
            txtEd->setFocus();
            return;
        }
        if (!keepsContext())
            return;
        const bool prepared = modShared::PrepareEncounter(44);
        // Asked before the result of the preparing is looked at, so that a changed patient or
        // visit closes the form instead of bringing up the message about a missing visit.
        if (!keepsContext(true))
            return;
        if (!prepared) {
            WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return;
        }
        if (!HostPatient)
            throw std::runtime_error("No patient is selected.");
        VPedSaveArgs args;
        args.vpedIen = m_sVPEDien;
        args.topicIen = topicTag();
        args.dfn = QString::number(m_kept.DFN());
        // A visit given by the opener in m_sVien wins over the kept one. The patient always comes
        // from m_kept, not from HostPatient.
        args.visitIen = m_sVien.isEmpty() ? QString::number(m_kept.VisitIEN()) : m_sVien;
        fillSaveArgs(args);
        // A new event is told from the patient's events before by its number, should the
        // reply be lost; a change by what it sets.
        const QString dfn = QString::number(m_kept.DFN());
        // Taken after fillSaveArgs, because it copies the values as they stand; taken earlier it
        // would miss the fields filled there.
        const zv::SentFields sent = sentEventFields(args);
        // Without a value the list was not read, or is not needed for a change; an empty list
        // means the patient had no events. The read-back depends on that difference. It has to be
        // read before the store, or the new event would count as an old one.
        std::optional<QStringList> before;
        if (args.vpedIen.isEmpty()) {
            const RpcReply listed = RunQuietRPCText(QStringLiteral("TAVVPED GET"), zv::com::Variant(dfn));
            if (!listed.failed && RPCErrorCode(listed.text) == 0) {
                before = QStringList();
                for (const VPedRecord &event : VPedRecord::fromReply(listed.text))
                    before->append(event.vpedIen);
            }
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVPED SET"), zv::com::Variant(args.text(VPedSaveArgs::Basic)));
        if (reply.unknown()) {
            // A change is the event it changed; a new one an event of the topic at the visit
            // that the patient did not have before. Either holds every field sent, a new one
            // every field the list shows.
            const bool change = !args.vpedIen.isEmpty();
            ReadBack back = ReadBack::Unreadable;
            QStringList unshown;
            // May run twice, before and after a new sign-on, so it starts by clearing both results
            // of the earlier run.
            const auto readBack = [&] {
                back = ReadBack::Unreadable;
                unshown.clear();
                const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVPED GET"), zv::com::Variant(dfn));
                if (read.failed || RPCErrorCode(read.text) != 0)
                    return;
                QList<ReadBack> verdicts;
                for (const VPedRecord &event : VPedRecord::fromReply(read.text)) {
                    // A change looks only at its own event. A new one passes over other topics,
                    // other visits and the events known from before: with 41 and 42 listed before
                    // and 41, 42 and 57 now, only 57 can be compared.
                    if (change ? event.vpedIen != args.vpedIen
                               : event.topicIen != args.topicIen || event.visitIen != args.visitIen
                                     || (before && before->contains(event.vpedIen)))
                        continue;
                    const zv::SentFields::Comparison compared = sent.compare(heldEventFields(event));
                    // For a new event it is enough that no shown field differs, even if some sent
                    // fields cannot be shown. A change keeps the stricter verdict of the
                    // comparison, since its event was there before the save and finding it proves
                    // nothing.
                    ReadBack verdict = !change && compared.differing.isEmpty() ? ReadBack::Found : compared.verdict;
                    // Without the events before, one of the topic found may be an older one.
                    if (verdict == ReadBack::Found && !change && !before)
                        verdict = ReadBack::Unreadable;
                    verdicts << verdict;
                    if (verdict == ReadBack::Unreadable && !compared.unshown.isEmpty())
                        unshown = compared.unshown;
                }
                back = zv::BestOf(verdicts);
            };
            readBack();
            const QString what = QStringLiteral("the education event ") + txtEd->text();
            // Worked out at each call, so after a second read-back the text follows the new
            // result. It names the fields the list cannot show when they are why the outcome stays
            // unclear.
            const auto told = [&] {
                return back == ReadBack::Unreadable && !unshown.isEmpty()
                    ? zv::UnshownFieldsText(what, unshown, QStringLiteral("the patient's education events"))
                    : LostStoreText(back, what);
            };
            // Only an unreadable result with the session gone is worth a second look. Owner,
            // context and session are all asked again after the box, because each may have changed
            // while it was open.
            if (back == ReadBack::Unreadable && SessionGone()) {
                // The box offers the sign-on: signed on from it, the events are read at once and
                // the save goes on from what they hold, the form as it was.
                if (zv::TellGone(told()) && !m_kept.ownerGone() && m_kept.holds() && !SessionGone()) {
                    readBack();
                    zv::TellLost(told(), back == ReadBack::Found);
                }
            } else
                zv::TellLost(told(), back == ReadBack::Found);
            if (m_kept.ownerGone())
                return;
            // Not stored: the entries stay for another try. Unclear: the form closes, for a
            // second OK could store the event twice.
            if (back == ReadBack::Missing)
                return;
            // An unclear outcome also closes with accept(), so it is m_bAdded, not the dialog's
            // result, that says whether the event is known to be stored.
            m_bAdded = back == ReadBack::Found;
            accept();
            return;
        }
        // Reached only with a reply whose outcome is known. A refused save leaves the form open
        // with its entries for another try.
        if (!callSucceeded(reply, QString(), QStringLiteral("The education event ") + txtEd->text()))
            return;
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(frmAddPatEd2Module, QStringLiteral("cmdOK_Click"));
    }
}

// Does two jobs: it drops unwanted keys in the comment and objective, where returning true
// swallows the key, and it checks a box as the focus leaves it.
bool frmAddPatEd2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == txtComment || watched == txtGoal)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Takes Ctrl alone, with the keypad flag ignored; Ctrl+Shift combinations skip this and go
        // on to refusedKey, which lets them pass. A code of 0 afterwards means HandleEditKeys has
        // dealt with the key.
        if (watched == txtComment && (key->modifiers() & Qt::ControlModifier)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            int code = key->key();
            HandleEditKeys(code, 2, txtComment);
            if (code == 0)
                return true;
        }
        if (refusedKey(key, watched == txtGoal))
            return true;
    }
    // Focus moves that do not stay within this form, such as to another window, run no check, and
    // neither do those made while the selector is open.
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !movesFocusWithinForm(event)
        || m_lookupOpen)
        return QDialog::eventFilter(watched, event);

    if (event->type() == QEvent::FocusIn) {
        if (watched == txtEd)
            m_sName = txtEd->text();
        return QDialog::eventFilter(watched, event);
    }

    // By the time FocusOut arrives, Qt already reports the box that takes the focus. On the way to
    // Cancel nothing is checked, so a wrong entry cannot hold the user in the form.
    if (QApplication::focusWidget() == cmdCancel)
        return QDialog::eventFilter(watched, event);
    zv::ui::guard([&] {
        if (!checkLeftBox(watched)) {
            // Remembered so that cmdOK_Click holds the save back until the entry is mended, with
            // the focus returned to the box. Only this same box passing its check clears the mark
            // here; another box passing leaves it in place.
            m_failedCheck = static_cast<QWidget *>(watched);
            m_failedCheck->setFocus();
        } else if (m_failedCheck == watched) {
            m_failedCheck = nullptr;
        }
    });
    return QDialog::eventFilter(watched, event);
}

} // namespace KepTavItems
