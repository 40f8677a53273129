/*
 * Edits one patient's asthma registry entry in a modal dialog and stores it on the server. Once
 * the window has first been shown, the date boxes are created and the entry is filled from two
 * calls, one for the status line and one for the comments. OK joins the boxes into a single "^"
 * separated text and sends it; when the reply to that is lost, the same two calls are read again
 * and compared with the text that was sent. The patient number in these calls comes from the kept
 * context, which also decides whether a save may still go on.
 */
#include "Objects/tavRepHist/frmAsthmaReg.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "Objects/tavRepHist/StoredRecord.h"
#include "common/mstrings/RecordPieces.h"
#include "common/session/SentFields.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

// The registry form reports under the asthma form's name.
const QString registryModule = QStringLiteral("frmAsthma");

} // namespace

// Works in two passes: line breaks are made uniform first, then each run of "^" is handled as one.
// "a^^b" gives "a b", "a^ b" and "a ^ b" also give "a b", and a run at the very start or end adds
// nothing. SaveArgument relies on no "^" being left, since it joins its pieces with that
// character.
QString frmAsthmaReg::SavedComments(const QString &Text)
{
    // The server stores the comments as lines and hands them back with CR LF between them.
    QString lines = Text;
    // CR LF has to go before the lone CR: the other way round, one CR LF would turn into two line
    // breaks. With only LF left, the next step can widen each one without doubling a CR.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // A "^" would start another piece: it parts words as a blank, but adds none beside one.
    QString out;
    out.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i) != u'^') {
            out += lines.at(i);
            continue;
        }
        qsizetype end = i;
        while (end < lines.size() && lines.at(end) == u'^')
            ++end;
        // Looks at the text written so far, not at the source, so a blank already put out counts.
        // The start and the end of the text count as blanks too.
        const bool blankBefore = out.isEmpty() || out.back().isSpace();
        const bool blankAfter = end == lines.size() || lines.at(end).isSpace();
        if (!blankBefore && !blankAfter)
            out += u' ';
        // Between two blanks the carets go with one of them.
        else if (blankBefore && end < lines.size() && lines.at(end) == u' ')
            ++end;
        // Stops on the last character used up, because the loop's own step then moves to the next
        // one. For "a ^ b" the caret is at 2, end reaches 4 and the loop goes on at "b".
        i = end - 1;
    }
    return out;
}

frmAsthmaReg::frmAsthmaReg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAsthmaReg"));
    setWindowTitle(QStringLiteral("Update Asthma Registry"));
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    for (int i = 0; i < 3; ++i)
        dat << new HostedDate(QStringLiteral("dat(%1)").arg(i), this);
    // The calculated date due goes back as it came, unseen.
    dat[1]->hide();
    // The case manager is a text and a button run by one LookupBox: the text shows the name, while
    // the box's key is what a save sends.
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QString(), this);
    m_manager = new LookupBox(txtPrv, cmdPrv, ProviderMode);
    // The search takes the text as it stands; a cancelled one changes nothing, and a name that
    // then names nobody goes.
    m_manager->setChosenSearch(LookupBox::ChosenSearch::SearchesText);
    m_manager->setNoChoice(LookupBox::NoChoice::Empties);
    m_manager->setReportAs(registryModule, QStringLiteral("cmdPrv_Click"));
    txtComments = new QPlainTextEdit(this);
    txtComments->setObjectName(QStringLiteral("txtComments"));
    txtComments->setTabChangesFocus(true);
    keepEditKeys(txtComments);
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    // Alt+C is the comments'; Escape cancels too.
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("C&ancel"), QStringLiteral("Cancel adding data"));
    cmdAdd->setDefault(true);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();
    cmdActivate = newButton(this, QStringLiteral("cmdActivate"), QStringLiteral("&Activate"));
    cmdActivate->hide();

    auto *grid = new QGridLayout;
    grid->addWidget(buddyLabel(QStringLiteral("Last Asthma &Visit"), dat[0], this), 0, 0, Qt::AlignRight);
    grid->addWidget(dat[0], 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&Next Appt"), dat[2], this), 1, 0, Qt::AlignRight);
    grid->addWidget(dat[2], 1, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Case &Manager"), txtPrv, this), 2, 0, Qt::AlignRight);
    auto *manager = new QHBoxLayout;
    manager->setSpacing(2);
    manager->addWidget(txtPrv, 1);
    manager->addWidget(cmdPrv);
    grid->addLayout(manager, 2, 1);
    grid->addWidget(buddyLabel(QStringLiteral("&Comments"), txtComments, this), 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(txtComments, 3, 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    // The size is given in twips, 1440 to the inch: at 96 dots an inch this is 440 by 220 pixels.
    resize(TwipsToPixels(this, 6600), TwipsToPixels(this, 3300));

    // The hidden dat[1] is left out of the tab chain.
    setTabOrder(dat[0], dat[2]);
    setTabOrder(dat[2], txtPrv);
    setTabOrder(txtPrv, cmdPrv);
    setTabOrder(cmdPrv, txtComments);
    setTabOrder(txtComments, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmAsthmaReg::~frmAsthmaReg() = default;

// The order matters: the date boxes must exist before LoadReg sets their values, and m_bLoaded is
// set only afterwards so that filling them raises no date message. If creating a box throws, the
// error is reported and loading is still tried.
void frmAsthmaReg::Form_Activate()
{
    QCoreApplication::processEvents();
    try {
        for (int i = 0; i < dat.size(); ++i) {
            if (!dat[i]->isCreated())
                dat[i]->create(false);
            dat[i]->setOnNewDateEntered([this, i] { dat_NewDateEntered(i); });
        }
    } catch (...) {
        ReportError(registryModule, QStringLiteral("Form_Activate"));
    }
    LoadReg();
    m_bLoaded = true;
    dat[0]->setFocus(Qt::OtherFocusReason);
}

void frmAsthmaReg::LoadReg()
{
    try {
        const QString dfn = QString::number(m_kept.DFN());
        bool failed = false;
        const QString status = RunRPC(QStringLiteral("TAVVAST GETREG"), dfn, &failed);
        if (!status.isEmpty() && !CheckRPCError(status, QString())) {
            // Only the first line of the reply is used. Counted from zero, pieces 2, 3 and 4 are
            // the last visit, the date due and the next appointment, in the order of dat, and
            // piece 5 is the manager as name, bar, record number.
            const QStringList pieces = SplitMin(status.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("^"), 6);
            // A date that does not read stays empty; the rest still loads.
            for (int i = 0; i < 3; ++i)
                dat[i]->setValue(StoredDayText(pieces[2 + i]));
            // The date due is the server's, only carried: one this form cannot read goes back
            // as it came rather than as no date.
            m_unreadDue = StoredDay(pieces[3]) ? QString() : pieces[3];
            // "DOE,JANE|57" is split into "DOE, JANE", which goes through ProperCase for display,
            // and the key "57".
            const QString name = ProperCase(pieces[5].section(QLatin1Char('|'), 0, 0).replace(QLatin1Char(','), QStringLiteral(", ")));
            // The manager's record number, when the status carries one, keeps the manager at a save.
            const QString key = pieces[5].section(QLatin1Char('|'), 1, 1).trimmed();
            // A key counts only when it is a whole number above zero. With "0", "abc" or nothing
            // after the bar, the name is set with an empty key.
            bool number = false;
            const qlonglong ien = key.toLongLong(&number);
            m_manager->set(name, number && ien > 0 ? key : QString());
        }
        const QString note = RunRPCText(QStringLiteral("TAVVAST GETNOTE"), dfn, &failed);
        // The text of an error reply must not land in the comments box, from where OK would send
        // it as the patient's comments.
        if (!note.isEmpty() && CheckRPCError(note, QString())) {
            txtComments->clear();
            return;
        }
        txtComments->setPlainText(NoteOnOneLine(note));
    } catch (...) {
        ReportError(registryModule, QStringLiteral("LoadReg"));
    }
}

// Only tells the user; the text stays in the box. An empty date is accepted without a message.
void frmAsthmaReg::dat_NewDateEntered(int Index)
{
    try {
        if (!m_bLoaded)
            return;
        const QString value = dat[Index]->value();
        if (!value.isEmpty() && !DateOfText(value))
            ErrorBox(QStringLiteral("Not a valid date format"), QStringLiteral("Invalid Date"));
    } catch (...) {
        ReportError(registryModule, QStringLiteral("dat_NewDateEntered"));
    }
}

void frmAsthmaReg::cmdAdd_Click()
{
    try {
        // Settling comes before the argument is built because SaveArgument reads the manager's
        // key. The context is asked again afterwards, as it may have changed while the boxes were
        // being settled.
        if (!m_kept.goOn() || !settleLookupBoxes(this) || !m_kept.goOn())
            return;
        const QString argument = SaveArgument();
        // A copy on the stack, because the form may be gone when the call returns and m_kept goes
        // with it. Until ownerGone has been asked through this copy, no member may be touched.
        const KeptContext kept = m_kept;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVAST SETREG"), argument);
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            // Compares against the very text that was sent, not against what the boxes hold now.
            const SentReadBack found = readBackSaved(argument);
            TellLostStoreWords(found, QStringLiteral("the asthma registry entry"), &kept, QStringLiteral("the asthma registry"));
            // Not on file: the entries stay for another OK; else no second OK sends them again.
            if (!kept.ownerGone() && found.found != ReadBack::Missing)
                done(ReadListAgain);
            return;
        }
        // Not stored: the entries stay for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The asthma registry entry")))
            return;
        accept();
    } catch (...) {
        ReportError(registryModule, QStringLiteral("cmdAdd_Click"));
    }
}

// The order of the pieces is fixed, and readBackSaved takes them apart by the same positions. For
// patient 42 with no dates, manager 57 and the comment "Seen today" the result is "42^A^^^^57^Seen
// today".
QString frmAsthmaReg::SaveArgument() const
{
    // A stored date due that could not be read wins over the hidden box, which would otherwise
    // send its own value in its place.
    const QString due = m_unreadDue.isEmpty() ? dat[1]->value() : m_unreadDue;
    return QStringList{QString::number(m_kept.DFN()), QStringLiteral("A"), dat[0]->value(), due, dat[2]->value(),
                       m_manager->key(), SavedComments(txtComments->toPlainText())}
        .join(QLatin1Char('^'));
}

namespace {

// A date as a box holds it and as the registry stores it (a FileMan day, or a text the form
// sent back as it came).
bool sameRegistryDay(const QString &Sent, const QString &Held)
{
    // Two empty dates match; an empty one never matches a filled one.
    if (Sent.trimmed().isEmpty() || Held.trimmed().isEmpty())
        return Sent.trimmed().isEmpty() && Held.trimmed().isEmpty();
    // The two sides are read by different rules, the sent text as a box date and the held one as a
    // stored day. A held 3240115 is 15 January 2024 in FileMan form (the year less 1700), so it
    // matches a box text that reads as that day. If either side does not read, the texts
    // themselves are compared, which covers a date due carried unread.
    const std::optional<QDate> sent = DateOfText(Sent);
    const std::optional<QDate> held = StoredDay(Held);
    return sent && held ? *sent == *held : zv::SameText(Sent, Held);
}

// The comments as sent and as read back: their lines, a line break at the end aside.
bool sameComments(const QString &Sent, const QString &Held)
{
    // "a", CR LF, "b", CR LF equals "a", LF, "b". Blanks at either end are ignored as well, but a
    // difference inside the text counts.
    const auto lines = [](QString Text) {
        Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (Text.endsWith(QLatin1Char('\n')))
            Text.chop(1);
        return Text;
    };
    return lines(Sent).trimmed() == lines(Held).trimmed();
}

} // namespace

// Piece 0 of the argument, the patient number, is not compared. The field names are the same in
// the sent and the held list, so a change to one belongs in the other too.
SentReadBack frmAsthmaReg::readBackSaved(const QString &Argument) const
{
    const QStringList a = Argument.split(QLatin1Char('^'));
    zv::SentFields sent;
    sent.add(QStringLiteral("the registry status"), a.value(1))
        .add(QStringLiteral("the last asthma visit"), a.value(2), sameRegistryDay)
        .add(QStringLiteral("the date due"), a.value(3), sameRegistryDay)
        .add(QStringLiteral("the next appointment"), a.value(4), sameRegistryDay)
        .add(QStringLiteral("the case manager"), a.value(5), SameEntry)
        .add(QStringLiteral("the comments"), a.value(6), sameComments);
    const QString dfn = QString::number(m_kept.DFN());
    const RpcReply status = RunQuietRPCText(QStringLiteral("TAVVAST GETREG"), dfn);
    const RpcReply note = RunQuietRPCText(QStringLiteral("TAVVAST GETNOTE"), dfn);
    // Both replies are needed: if either call failed or answered with an error code, nothing is
    // compared and an empty result goes back.
    if (status.failed || note.failed || RPCErrorCode(status.text) != 0 || RPCErrorCode(note.text) != 0)
        return {};
    const QString line = status.text.section(QStringLiteral("\r\n"), 0, 0);
    // These pieces count from one, while LoadReg counts from zero: p[3] here is its pieces[2]. In
    // p[2] the part after the bar is compared with the "A" that was sent, and in p[6] the part
    // after the bar is the manager's number.
    const zv::RecordPieces p(line);
    zv::HeldFields held;
    held.set(QStringLiteral("the registry status"), p[2].section(QLatin1Char('|'), 1, 1))
        .set(QStringLiteral("the last asthma visit"), p[3])
        .set(QStringLiteral("the date due"), p[4])
        .set(QStringLiteral("the next appointment"), p[5])
        .set(QStringLiteral("the case manager"), p[6].section(QLatin1Char('|'), 1, 1))
        .set(QStringLiteral("the comments"), note.text);
    return CompareSent(sent, {held});
}

} // namespace KEPtavRepHist
