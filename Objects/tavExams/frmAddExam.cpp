/*
 * Runs the dialog that records or changes an exam or an exam refusal. The opener fills the public
 * fields and boxes, and the opening step after the show then fixes the event type, prepares the
 * encounter and asks for an exam if none is set. OK settles the lookup boxes, checks the entries,
 * makes sure of a visit and sends one save; a lost reply is answered by reading the patient's
 * exams back. Host calls, message boxes and server calls can end the form, so the steps after them
 * work from a copied context and ask it first.
 */
#include "Objects/tavExams/frmAddExam.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HistoricalEventFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavExams/ExamReadBack.h"
#include "Objects/tavExams/frmExamLookup.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "platform/com/OleDate.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace KepTavExams {

using namespace modShared;

namespace {

const QString frmAddExamModule = QStringLiteral("frmAddExam");
// Both the box's running limit and the check made on leaving it and at OK use this number, so they
// cannot disagree.
constexpr int CommentLimit = 245;
// Form heights in twips, turned into pixels where they are applied; the larger one makes room for
// the historical frame.
constexpr int ShortHeight = 2900, HistoricalHeight = 4635;

} // namespace

QStringList ResultList(int EventType, const QString &ExamName)
{
    // The empty first entry lets the user take back a result; it is then sent as an empty text.
    QStringList out{QString()};
    if (EventType == EventRefusal)
        return out << QStringLiteral("UNABLE TO SCREEN") << QStringLiteral("REFUSED SERVICE");
    // The order of the tests matters: a refusal has already returned its reasons whatever the exam
    // is. These two names must match in full, ignoring ASCII case, while the next test looks for
    // its words anywhere in the name. Thus "Alcohol Screening" offers POSITIVE and NEGATIVE.
    if (zv::text::asciiCompareNoCase(ExamName, u"DEPRESSION SCREENING") == 0
        || zv::text::asciiCompareNoCase(ExamName, u"ALCOHOL SCREENING") == 0)
        return out << QStringLiteral("POSITIVE") << QStringLiteral("NEGATIVE");
    if (ExamName.contains(QLatin1String("PARTNER VIOLENCE")))
        return out << QStringLiteral("NEGATIVE") << QStringLiteral("PAST") << QStringLiteral("PRESENT");
    return out << QStringLiteral("ABNORMAL") << QStringLiteral("NORMAL/NEGATIVE");
}

frmAddExam::frmAddExam(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddExam"));
    setWindowTitle(QStringLiteral("Document an Exam"));

    txtExam = new QLineEdit(this);
    txtExam->setObjectName(QStringLiteral("txtExam"));
    guardArgumentText(txtExam);
    cmdExam = ellipsisButton(QStringLiteral("cmdExam"), QStringLiteral("Display Exams to Select"), this);
    lblResult = new QLabel(QStringLiteral("&Result"), this);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    cboResult = new QComboBox(this);
    cboResult->setObjectName(QStringLiteral("cboResult"));
    lblResult->setBuddy(cboResult);
    txtComment = new QPlainTextEdit(this);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    showWholeLines(txtComment, 2);
    // The server gets the comment without line breaks: a pasted one becomes a blank, so the
    // box, its count and the check hold what is sent.
    keepPrintable(txtComment);
    lblCommentCount = new QLabel(this);
    lblCommentCount->setObjectName(QStringLiteral("lblCommentCount"));
    // Told as the user types or pastes, not first when the box is left or at Add.
    limitPlainText(txtComment, CommentLimit, lblCommentCount);
    txtProvider = new QLineEdit(this);
    txtProvider->setObjectName(QStringLiteral("txtProvider"));
    cmdProvider = ellipsisButton(QStringLiteral("cmdProvider"), QStringLiteral("Display Providers to Select"), this);
    m_provider = new LookupBox(txtProvider, cmdProvider, ProviderMode);
    m_provider->setReportAs(frmAddExamModule, QStringLiteral("cmdProvider_Click"));
    m_exam = new LookupBox(txtExam, cmdExam, [this] { return cmdExam_Click(); });
    // Exam text left naming no exam goes.
    m_exam->setNoChoice(LookupBox::NoChoice::Empties);

    fraType = newEventTypeFrame(this, optType);
    optType[0]->setChecked(true);
    cmdOK = newButton(this, "cmdOK", QStringLiteral("&Add"));
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, "cmdCancel", QStringLiteral("&Cancel"));

    m_historical = new HistoricalEventFrame(HistoricalEventFrame::OtherPlace::HidesLookup, this);
    fraHistorical = m_historical;
    zvDatEvent = m_historical->pvDatEvent;
    txtLocation = m_historical->txtLocation;
    cmdLocation = m_historical->cmdLocation;
    opt = m_historical->opt;
    m_historical->location()->setReportAs(frmAddExamModule, QStringLiteral("cmdLocation_Click"));
    for (LookupBox *box : {m_exam, m_provider, m_historical->location()})
        box->setDefaultAfterLeaving(cmdOK);
    fraHistorical->hide();

    auto *entry = new QGridLayout;
    entry->addWidget(buddyLabel(QStringLiteral("&Exam"), txtExam, this), 0, 0);
    entry->addLayout(boxWithButton(txtExam, cmdExam), 0, 1);
    entry->addWidget(lblResult, 1, 0);
    entry->addWidget(cboResult, 1, 1);
    entry->addWidget(buddyLabel(QStringLiteral("Co&mment"), txtComment, this), 2, 0, Qt::AlignTop);
    auto *comment = new QVBoxLayout;
    comment->setSpacing(0);
    comment->addWidget(txtComment);
    comment->addWidget(lblCommentCount);
    entry->addLayout(comment, 2, 1);
    entry->addWidget(buddyLabel(QStringLiteral("&Provider"), txtProvider, this), 3, 0);
    entry->addLayout(boxWithButton(txtProvider, cmdProvider), 3, 1);
    entry->addWidget(fraHistorical, 4, 0, 1, 2);
    entry->setRowStretch(5, 1);
    entry->setColumnStretch(1, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(fraType);
    side->addWidget(cmdOK);
    side->addWidget(cmdCancel);
    side->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(entry, 1);
    layout->addLayout(side);
    // The size is fixed from the start at the short height; ApplyEventType changes only the height
    // and keeps this width.
    setFixedSize(TwipsToPixels(this, 7020), TwipsToPixels(this, ShortHeight));

    chainTabOrder({txtExam, cmdExam, cboResult, txtComment, txtProvider, cmdProvider, optType[0], optType[1], optType[2],
                   zvDatEvent, txtLocation, cmdLocation, opt[0], opt[1], cmdOK, cmdCancel});

    using zv::ui::guarded;
    // Changing the choice toggles two buttons, one off and one on, and only the one going on is
    // acted on. Toggles before activation are ignored, because Form_Activate sets the type itself
    // and applies it once at its end.
    for (int i = 0; i < 3; ++i) {
        connect(optType[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
                    if (!on || !m_bActivated)
                        return;
                    m_eEventType = i;
                    ApplyEventType();
                }));
    }
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOk_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // eventFilter needs these two boxes: the exam box for the text it held when entered, the
    // comment box for its check on leaving.
    for (QWidget *w : {static_cast<QWidget *>(txtExam), static_cast<QWidget *>(txtComment)})
        w->installEventFilter(this);

    // The date control is made now: an edit writes its date before the form shows.
    zv::ui::guard([this] {
        zvDatEvent->create(true);
        zvDatEvent->countFromServerNow();
        zvDatEvent->setOnNewDateEntered([this] { zv::ui::guard([this] { zvDatEvent_NewDateEntered(); }); });
    });
}

void frmAddExam::setExam(const QString &Text, const QString &Ien)
{
    m_exam->set(Text, Ien);
}

QString frmAddExam::examIen() const
{
    return m_exam->key();
}

void frmAddExam::setProvider(const QString &Text, const QString &Ien)
{
    m_provider->set(Text, Ien);
}

void frmAddExam::setLocation(const QString &Text, const QString &Ien)
{
    m_historical->location()->set(Text, Ien);
}

QString frmAddExam::providerIen() const
{
    return m_provider->key();
}

QString frmAddExam::locationIen() const
{
    return m_historical->location()->key();
}

void frmAddExam::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The opening step asks the host and opens the exam selection, and a cancelled selection
    // closes the form: after the show, never inside it.
    if (!m_bActivated)
        runAfterShow(this, [this] {
            // Asked again here, since a second show before this step runs can have queued another
            // one, and the opening step must run once.
            if (!m_bActivated)
                Form_Activate();
        });
}

// Opening step, run once after the first show. It must finish setting the type and the encounter
// before ApplyEventType, and the exam selection comes last because cancelling it closes the form.
void frmAddExam::Form_Activate()
{
    try {
        const bool editing = !m_sVExamIEN.isEmpty();
        if (editing) {
            cmdOK->setText(QStringLiteral("&Save"));
            fraHistorical->setEnabled(false);
        }
        m_historical->applyFacilityCaption();
        cboResult->setFocus();
        cmdOK->setDefault(true);
        // A type outside 0 to 2 is brought to the nearest end, so it can index optType: 7 becomes
        // 2 (a refusal) and -1 becomes 0 (a current exam).
        const int type = qBound(0, m_eEventType, 2);
        m_eEventType = type;
        optType[type]->setChecked(true);
        // An entry being changed keeps its kind, because exams and refusals are saved by different
        // server calls and the entry number belongs to one of them. A new entry starts with the
        // three choices open.
        for (int i = 0; i < 3; ++i)
            optType[i]->setEnabled(!editing || i == type);
        if (!editing && HostEncounter) {
            // The host's Prepare is a door: the form goes on only for the patient and visit it
            // was opened for.
            KeptContext kept = m_kept;
            // Prepare works against a local copy, so that the check after it does not touch the
            // form's own context if the form has closed meanwhile.
            const bool ready = modShared::PrepareEncounter(12);
            if (!kept.goOnAfterPrepare())
                return;
            m_kept = kept;
            if (ready) {
                // For this visit category only the historical choice stays enabled, and its place
                // and date are filled in from the host's facility and visit as a start.
                if (HostEncounter->VisitCategory() == QLatin1String("E")) {
                    optType[EventCurrent]->setEnabled(false);
                    optType[EventRefusal]->setEnabled(false);
                    if (HostSite)
                        setLocation(HostSite->FacilityName(), QString::number(HostSite->FacilityIEN()));
                    zvDatEvent->setDate(zv::com::fromOleDate(HostEncounter->VisitDate()).date());
                }
            } else {
                // With no visit made ready a current exam cannot be chosen, but a historical exam
                // or a refusal still can.
                optType[EventCurrent]->setEnabled(false);
            }
        }
        // Set before the first ApplyEventType and the modal selection, so that a show event or a
        // type change arriving while the selection is open finds the form already activated.
        m_bActivated = true;
        ApplyEventType();
        if (examIen().isEmpty()) {
            // This copy lives on the stack and can still be asked after the selection, when the
            // form's own members may no longer exist.
            const KeptContext kept = m_kept;
            cmdExam_Click();
            // Closed, or its control ended, behind the selection: nothing more to do.
            if (kept.ownerGone())
                return;
            if (examIen().isEmpty())
                reject();
        }
    } catch (...) {
        ReportError(frmAddExamModule, QStringLiteral("Form_Activate"));
    }
}

// Brings the frame, the label, the height and the offered results in line with the event type and
// the exam's name. It has to run after either changes, as the list depends on both.
void frmAddExam::ApplyEventType()
{
    const bool historical = m_eEventType == EventHistorical;
    fraHistorical->setVisible(historical);
    lblResult->setText(m_eEventType == EventRefusal ? QStringLiteral("&Reason") : QStringLiteral("&Result"));
    setFixedSize(width(), TwipsToPixels(this, historical ? HistoricalHeight : ShortHeight));
    cboResult->clear();
    cboResult->addItems(ResultList(m_eEventType, txtExam->text()));
    // Refilling the list drops its selection, and only m_sResult is selected again. A result the
    // new list does not offer, such as "PAST" for an ordinary exam, gives index -1 and so an empty
    // text.
    cboResult->setCurrentIndex(m_sResult.isEmpty() ? -1 : cboResult->findText(m_sResult, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Opens the exam selection, starting from the text already in the box. A false return means either
// that nothing was chosen or that the form is gone, so a caller must tell these apart before it
// touches a member.
bool frmAddExam::cmdExam_Click()
{
    // The selection is a child of the form and is destroyed with it; the QPointer then turns null,
    // which a plain pointer would not show.
    QPointer<frmExamLookup> selector = new frmExamLookup(this);
    if (!txtExam->text().isEmpty())
        selector->m_sLookupVal = txtExam->text();
    zv::ui::runModal(*selector);
    // The selection goes with the form: gone, the form is too.
    if (!selector || m_kept.ownerGone())
        return false;
    const bool chosen = !selector->m_sRecId.isEmpty();
    if (chosen) {
        setExam(selector->m_sRecName, selector->m_sRecId);
        m_sName = selector->m_sRecName;
    }
    delete selector.data();
    // The exam's name decides which results fit, so the list is built again once the selection is
    // done.
    ApplyEventType();
    return chosen;
}

// Refuses a historical date before the patient's birth. Text without a slash is left alone, as it
// is not yet a full date.
void frmAddExam::zvDatEvent_NewDateEntered()
{
    try {
        const QString value = zvDatEvent->value();
        if (!value.contains(QLatin1Char('/')))
            return;
        // Only the part before the first blank is read, so a time after the date does no harm:
        // "03/05/1950 10:30" is taken as 5 March 1950.
        const QDate entered = QDate::fromString(value.section(QLatin1Char(' '), 0, 0).trimmed(), QStringLiteral("MM/dd/yyyy"));
        const QDate birth = HostPatient ? zv::com::fromOleDate(HostPatient->DOB()).date() : QDate();
        // The birth date itself is accepted. Without a patient, or when either date does not
        // parse, nothing is compared and the entry stays.
        if (entered.isValid() && birth.isValid() && entered < birth) {
            ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
            zvDatEvent->setValue(QString());
        }
    } catch (...) {
        ReportError(frmAddExamModule, QStringLiteral("zvDatEvent_NewDateEntered"));
    }
}

bool frmAddExam::checkComment(bool Quiet)
{
    return checkCommentLength(txtComment->toPlainText(), CommentLimit, Quiet);
}

// Acts only on focus moves within the form. Each path ends in the base class, so the boxes still
// get their focus events.
bool frmAddExam::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && movesFocusWithinForm(event)) {
        if (type == QEvent::FocusIn) {
            if (watched == txtExam)
                m_sName = txtExam->text();
            return QDialog::eventFilter(watched, event);
        }
        if (watched == txtComment) {
            bool ok = true;
            // Cancel is let through, otherwise a comment that is too long would keep the user from
            // leaving the form. The guard keeps an exception from passing into Qt's event
            // handling, and ok then stays true.
            zv::ui::guard([&] { ok = QApplication::focusWidget() == cmdCancel || checkComment(); });
            if (!ok)
                refuseLeaving(txtComment);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Builds the exam save from the boxes as they stand, so for a current exam m_sVisitIEN must be set
// first. The server tells the pieces by position: an empty one keeps its place, and an empty
// comment goes as "@".
QString frmAddExam::VExamSaveArgs() const
{
    const QString comment = txtComment->toPlainText();
    return JoinArgumentPieces({m_sVExamIEN, examIen(), m_sVisitIEN, providerIen(), cboResult->currentText(),
                               comment.isEmpty() ? QStringLiteral("@") : comment, m_historical->eventDateFM(),
                               locationIen(), txtLocation->text(),
                               m_eEventType == EventHistorical ? QStringLiteral("1") : QStringLiteral("0"),
                               QString::number(m_kept.DFN())},
                              11);
}

modShared::RefusalSaveArgs frmAddExam::refusalSaveArgs() const
{
    modShared::RefusalSaveArgs a;
    a.refusalIen = m_sVExamIEN;
    a.typeName = QStringLiteral("EXAM");
    a.itemIen = examIen();
    a.dfn = QString::number(m_kept.DFN());
    // Only a new refusal gets a date here; a changed one sends this piece empty.
    a.refusedDate = m_sVExamIEN.isEmpty() ? QStringLiteral("T") : QString();
    const QString comment = txtComment->toPlainText();
    a.comment = comment.isEmpty() ? QStringLiteral("@") : comment;
    // The exam form always sends eight pieces, an empty reason included.
    a.provider = providerIen();
    a.reason = cboResult->currentText();
    return a;
}

QString frmAddExam::RefusalArgs() const
{
    return refusalSaveArgs().text();
}

// Checks, sends and closes. A return without closing leaves the entries in the form for another
// OK. The order matters: the questions that can change the boxes or the context come before the
// values are collected, and the lost-save lookup comes before anything is sent.
void frmAddExam::cmdOk_Click()
{
    try {
        // A copy: it tells whether the form is still there after each question.
        KeptContext kept = m_kept;
        // Settling comes first because the exam, provider and location numbers read below belong
        // to the boxes' settled choices, not to text still being typed. It can ask the user
        // something, hence the second test.
        if (!settleLookupBoxes(this) || kept.ownerGone())
            return;
        // Alt+A in the comment leaves nothing, so it is checked here.
        if (!checkComment()) {
            if (!kept.ownerGone())
                txtComment->setFocus();
            return;
        }
        if (examIen().isEmpty()) {
            WarningBox(QStringLiteral("You must select an exam."), QStringLiteral("Exam not Selected"));
            txtExam->setFocus();
            return;
        }
        // The place is judged by its text, not by its entry number, because another place typed by
        // hand has no number. The slash is the same sign of a full date that
        // zvDatEvent_NewDateEntered uses.
        if (m_eEventType == EventHistorical && (txtLocation->text().isEmpty() || !zvDatEvent->value().contains(QLatin1Char('/')))) {
            WarningBox(QStringLiteral("You must select a location and the date of the historical exam event."),
                       QStringLiteral("Location or Date Missing"));
            return;
        }
        // Nothing the form holds goes to another patient or visit.
        if (!kept.goOn())
            return;
        // Historical exams and refusals skip this, as they need no active visit; so does a current
        // exam that already has one.
        if (m_eEventType == EventCurrent && m_sVisitIEN.isEmpty()) {
            const bool ready = modShared::PrepareEncounter(44);
            // The host's Prepare is a door: the exam goes only on the visit the form was opened
            // for (or, opened without one, the visit Prepare made ready).
            if (!kept.goOnAfterPrepare())
                return;
            if (!ready) {
                ErrorBox(QStringLiteral("Unable to establish a visit context to store this exam."), QStringLiteral("Exam not Stored"));
                return;
            }
            // The form takes over the prepared visit, so if this save fails the next OK goes to
            // the same visit without preparing again.
            m_kept = kept;
            m_sVisitIEN = QString::number(kept.VisitIEN());
        }
        const bool refusal = m_eEventType == EventRefusal;
        // Gathered before the call, so that a read-back has the sent values to compare with even
        // if the form has closed by then.
        SentExam sent;
        sent.refusal = refusal;
        sent.historical = m_eEventType == EventHistorical;
        sent.entry = m_sVExamIEN;
        sent.exam = examIen();
        sent.visit = m_sVisitIEN;
        sent.provider = providerIen();
        sent.date = m_historical->eventDateFM();
        sent.location = locationIen();
        sent.place = txtLocation->text();
        sent.result = cboResult->currentText();
        const QString comment = txtComment->toPlainText();
        sent.comment = comment.isEmpty() ? QStringLiteral("@") : comment;
        sent.refusalArgs = refusalSaveArgs();
        sent.known = m_knownEntries;
        // Used in the questions and messages below: with "FOOT" in the box it reads "the FOOT
        // exam", or "the refusal of the FOOT exam".
        const QString what = (refusal ? QStringLiteral("the refusal of the ") : QStringLiteral("the ")) + txtExam->text()
            + QStringLiteral(" exam");
        const QString check = QStringLiteral("the patient's exams");
        // Nothing goes out while the session is gone: the form stays, its entries kept, and its
        // box offers the sign-on.
        if (!m_saveUnsure && stoppedUnsentWhileGone(what, cmdOK->text(), this))
            return;
        // The last save's reply was lost and the server could not be read: it is looked for
        // first, and sent again only when it is known not to be there.
        if (m_saveUnsure) {
            const SentReadBack found = ReadBackExam(kept.DFN(), sent);
            // Unreadable has two meanings. Without read the list itself could not be fetched and
            // the save stays in doubt; with read the list came, but it cannot show every field
            // sent.
            if (found.found == ReadBack::Unreadable && !found.read) {
                tellUnread(what, kept);
                return;
            }
            m_saveUnsure = false;
            // Missing falls through to the send below. Found closes the form as saved; any other
            // answer closes it without setting m_bSaved, since a second send could store the exam
            // twice.
            if (found.found != ReadBack::Missing) {
                TellLostStoreWords(found, what, &kept, check);
                if (found.found == ReadBack::Found)
                    savedAndClose(kept);
                else if (!kept.ownerGone())
                    reject();
                return;
            }
        }
        const RpcReply reply = refusal ? RunStepRPC(QStringLiteral("TAVREF SET"), sent.refusalArgs.text())
                                       : RunStepRPC(QStringLiteral("TAVVEXAM SET"), VExamSaveArgs());
        // The server call can outlast the form, so nothing of the form is used before this test.
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            // Set before the read-back and not cleared again, so the opener reads the list anew
            // whichever way this ends.
            m_readAgain = true;
            const SentReadBack found = ReadBackExam(kept.DFN(), sent);
            if (found.found == ReadBack::Unreadable && !found.read) {
                // Must be set before tellUnread, which may run cmdOk_Click again at once; the flag
                // makes that run look for the save instead of sending it a second time.
                m_saveUnsure = true;
                tellUnread(what, kept);
                return;
            }
            // Named for the patient the form was opened for, should the host hold another now.
            TellLostStoreWords(found, what, &kept, check);
            // Known not to be stored, the entries stay for another OK. A field the list cannot
            // show leaves it untold: the form closes, and the list is read again.
            if (found.found == ReadBack::Found)
                savedAndClose(kept);
            else if (found.found == ReadBack::Unreadable && !kept.ownerGone())
                reject();
            return;
        }
        // A failed call saved nothing, as an error reply did: the entries stay for another try.
        const QString command = refusal ? QStringLiteral("Saving ") + what : QStringLiteral("T") + what.mid(1);
        // A call that failed because the session went away gets the sign-on box; other failures go
        // on to the ordinary error message.
        if (reply.failed && stoppedUnsentWhileGone(what, cmdOK->text(), this))
            return;
        if (reply.failed || CheckRPCError(reply.text, QString(), command))
            return;
        savedAndClose(kept);
    } catch (...) {
        ReportError(frmAddExamModule, QStringLiteral("cmdOk_Click"));
    }
}

// Expects m_saveUnsure to be set by the caller, as both places in cmdOk_Click have it, because the
// next OK relies on it.
void frmAddExam::tellUnread(const QString &What, const KeptContext &Kept)
{
    // Signed off, nothing can be looked up: the form stays for an OK that looks first. Signed on
    // from the box, that OK runs now and carries on from what it finds.
    switch (toldLostWhileGone(What, cmdOK->text(), this)) {
    case LostWhileGone::Connected:
        WarningBox(ForKeptPatient(unclearText(What), &Kept), LostReplyTitle());
        return;
    case LostWhileGone::KeptOpen:
        return;
    case LostWhileGone::SignedOn:
        // Signing on takes time and may end or hide the form, so the repeated OK runs only while
        // the form is still there and showing.
        if (!Kept.ownerGone() && isVisible())
            cmdOk_Click();
        return;
    }
}

void frmAddExam::savedAndClose(const KeptContext &Kept)
{
    if (Kept.ownerGone())
        return;
    // Set before accept(), so that code run by the form's closing already finds it true.
    m_bSaved = true;
    accept();
}

// Says that OK looks on the server first, which holds only while m_saveUnsure is set; the wording
// and that path in cmdOk_Click have to change together.
QString frmAddExam::unclearText(const QString &What)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. Nothing more is sent until that is known: OK looks for it on the server first, "
                         "or Cancel and check the patient's exams.");
}

} // namespace KepTavExams
