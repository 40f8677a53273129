/*
 * Adds or edits one problem and its notes. A save checks the entries, has the server check the ID,
 * stores the problem and then, for a new one, its note. m_sProbIEN tells an existing problem from
 * a new one, m_bNoteOwed marks a stored problem whose note has still to go, and m_pending holds a
 * store whose outcome could not be read. The next Save goes on from these instead of storing
 * twice. m_kept ties the form to its patient and is asked again where a message box may have let
 * that change.
 */
#include "Objects/tavProblem/frmAddProblem.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/ProblemNoteRecord.h"
#include "Objects/shared/records/ProblemRecord.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/tavProblem/EntryBoxes.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/tavProblem/ProblemSaveArgs.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavProblem/frmAddNote.h"
#include "common/components/_tavZvDat.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

using namespace modShared;

namespace KepTavProblem {
namespace {

const QString frmAddProblemModule = QStringLiteral("frmAddProblem");
using zv::caret;
using zv::crlf;

// The most the server stores of a note.
constexpr int NoteLimit = 60;

// The notes grid's columns.
enum NoteColumn { noteIEN, noteFacility, noteNumber, noteNarrative, noteDate, noteAuthor, noteStatus, NoteColumnCount };

bool isProbNumKey(QChar c)
{
    // A second point is not stopped here: "1.2.3" can be typed and is refused by probNumRule,
    // which reads the whole text.
    return (c.unicode() >= u'0' && c.unicode() <= u'9') || c == u'.';
}

bool isPriorityKey(QChar c)
{
    // The blank is let through because it stands for no priority, as udPriority_Change writes it.
    return c == u' ' || (c.unicode() >= u'1' && c.unicode() <= u'5');
}

QString facilityText()
{
    // Without a host site the facility piece goes out empty.
    return HostSite ? QString::number(HostSite->FacilityIEN()) : QString();
}

// Serves in the messages and as the step's name in oweNote, where the callback returns this same
// text for the step it has done, so both must stay one string.
const QString noteStep = QStringLiteral("its note");

// Stores the note of the problem ProblemIEN, which has no other, for the command that kept
// Kept, reading back a lost reply: how it stands (the user told when it is not stored).
modTKC::Took storeFirstNote(const KeptContext &Kept, const QString &ProblemIEN, const QString &Facility, const QString &Note)
{
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVPRBN SET"), ProblemNoteSaveArgs(ProblemIEN, Facility, Note));
    // A lost reply does not mean the note was not stored. The notes are read back, with an empty
    // list of earlier ones since the problem has none, and only a definite finding gives Yes or
    // No; anything else is Unclear, which callers must not answer by sending again.
    if (reply.unknown()) {
        const modTKC::Finding found = modTKC::FindNewNote(ProblemIEN, ProblemNoteSentFields(Facility, Note), QStringList());
        modTKC::TellLostStore(found, QStringLiteral("the note of the problem"), QStringLiteral("the problem's notes"));
        return found.found == ReadBack::Found ? modTKC::Took::Yes
            : found.found == ReadBack::Missing ? modTKC::Took::No
                                               : modTKC::Took::Unclear;
    }
    // An error is a definite No, so the caller may offer to send the note again without making a
    // second one.
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The note")))
        return modTKC::Took::No;
    return modTKC::Took::Yes;
}

} // namespace

// Forms may be null. When it is given, the dialogs this form opens are registered there before
// they run.
frmAddProblem::frmAddProblem(QWidget *parent, OpenForms *Forms)
    : QDialog(parent)
    , m_forms(Forms)
{
    setObjectName(QStringLiteral("frmAddProblem"));
    setWindowTitle(QStringLiteral("Problem Maintenance"));

    auto *lblProbNum = new QLabel(QStringLiteral("Pro&blem ID"), this);
    lblFacility = new QLabel(this);
    lblFacility->setObjectName(QStringLiteral("lblFacility"));
    lblFacility->setTextFormat(Qt::PlainText);
    // The starting text is the highest number probNumRule accepts, and six characters are just
    // enough for it.
    txtProbNum = new QLineEdit(QStringLiteral("999.99"), this);
    txtProbNum->setObjectName(QStringLiteral("txtProbNum"));
    txtProbNum->setMaxLength(6);
    lblProbNum->setBuddy(txtProbNum);

    auto *lblPriority = new QLabel(QStringLiteral("&Priority"), this);
    txtPriority = new QLineEdit(this);
    txtPriority->setObjectName(QStringLiteral("txtPriority"));
    // Not typed into: udPriority_Change writes the text as the up-down control moves between 0 and
    // 5.
    txtPriority->setReadOnly(true);
    txtPriority->setMaxLength(1);
    lblPriority->setBuddy(txtPriority);
    udPriority = new UpDown(0, 5, this);
    udPriority->setObjectName(QStringLiteral("udPriority"));
    // One stop, read "Priority, spin button, 2": the box, stepped by Up and Down as by its arrows.
    zv::ui::readAsSpinBox(txtPriority, udPriority);
    auto *lblHigh = new QLabel(QStringLiteral("1 - high"), this);
    auto *lblLow = new QLabel(QStringLiteral("5 - low"), this);

    auto *lblIcd = new QLabel(QStringLiteral("&ICD:"), this);
    txtIcd = new QLineEdit(this);
    txtIcd->setObjectName(QStringLiteral("txtIcd"));
    lblIcd->setBuddy(txtIcd);
    cmdIcd = new QPushButton(QStringLiteral("..."), this);
    cmdIcd->setObjectName(QStringLiteral("cmdIcd"));
    // Qt lets a focused auto-default button take over Enter. Turning that off here and on the note
    // and Cancel buttons keeps Enter for Save.
    cmdIcd->setAutoDefault(false);
    cmdIcd->setFixedWidth(28);
    lblNoICD = new QLabel(QStringLiteral("(NOTE: If the  ICD is not selected it defaults to .9999 - Uncoded Diagnosis) "), this);
    lblNoICD->setObjectName(QStringLiteral("lblNoICD"));

    auto *lblNarrative = new QLabel(QStringLiteral("&Narrative"), this);
    txtNarrative = new QPlainTextEdit(this);
    txtNarrative->setObjectName(QStringLiteral("txtNarrative"));
    txtNarrative->setTabChangesFocus(true);
    txtNarrative->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNarrative->setFixedHeight(60);
    lblNarrative->setBuddy(txtNarrative);

    auto *lblOnset = new QLabel(QStringLiteral("Date of &Onset"), this);
    zvDat = new HostedDate(QStringLiteral("zvDat"), this);
    lblOnset->setBuddy(zvDat);

    fraStatus = new QGroupBox(QStringLiteral("S&tatus"), this);
    fraStatus->setObjectName(QStringLiteral("fraStatus"));
    auto *statusLayout = new QGridLayout(fraStatus);
    const QStringList statusCaptions = {QString(), QStringLiteral("Active Problem"), QStringLiteral("Inactive Problem"),
                                        QStringLiteral("Personal History"), QStringLiteral("Family History")};
    // The index runs from 1 to 4 to match ProblemSaveFields::status, and entry 0 gets no button.
    // Option 3 lands in row 1, column 0, since (3 - 1) / 2 is 1 and (3 - 1) % 2 is 0.
    for (int i = 1; i <= 4; ++i) {
        optStatus[i] = new QRadioButton(statusCaptions[i], fraStatus);
        optStatus[i]->setObjectName(QStringLiteral("optStatus(%1)").arg(i));
        statusLayout->addWidget(optStatus[i], (i - 1) / 2, (i - 1) % 2);
    }
    optStatus[1]->setChecked(true);

    lblNotes = new QLabel(QStringLiteral("Not&es"), this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setTabChangesFocus(true);
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setFixedHeight(48);
    // The note box and the notes grid both start hidden: Form_Activate shows the box for a new
    // problem, LoadNotes the grid for an existing one. Saving reads the box's isHidden() to tell
    // whether a note can follow.
    txtNotes->setVisible(false);
    lblNotes->setBuddy(txtNotes);
    lblNoteCount = new QLabel(this);
    lblNoteCount->setObjectName(QStringLiteral("lblNoteCount"));
    fgNotes = new zv::grid::Grid(this);
    fgNotes->setObjectName(QStringLiteral("fgNotes"));
    fgNotes->setVisible(false);
    fgNotes->setMinimumHeight(110);
    cmdNote[0] = new QPushButton(QStringLiteral("&Add Note"), this);
    cmdNote[0]->setObjectName(QStringLiteral("cmdNote(0)"));
    cmdNote[2] = new QPushButton(QStringLiteral("&Delete Note"), this);
    cmdNote[2]->setObjectName(QStringLiteral("cmdNote(2)"));
    // The form makes buttons 0 and 2 and none at 1, so loops over cmdNote have to name the
    // indexes.
    for (int i : {0, 2})
        cmdNote[i]->setAutoDefault(false);

    cmdOK = new QPushButton(QStringLiteral("&Save"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    // Kept for the caller, below what the form shows.
    auto *lblEnteredCaption = new QLabel(QStringLiteral(" Entered:"), this);
    auto *lblModifiedCaption = new QLabel(QStringLiteral("Modified:"), this);
    lblEntered = new QLabel(this);
    lblEntered->setObjectName(QStringLiteral("lblEntered"));
    lblModified = new QLabel(this);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    for (QLabel *l : {lblEnteredCaption, lblModifiedCaption, lblEntered, lblModified}) {
        l->setTextFormat(Qt::PlainText);
        l->setVisible(false);
    }

    auto *grid = new QGridLayout;
    auto *idRow = new QHBoxLayout;
    idRow->setSpacing(2);
    idRow->addWidget(lblFacility);
    idRow->addWidget(txtProbNum);
    txtProbNum->setFixedWidth(70);
    idRow->addSpacing(24);
    idRow->addWidget(lblPriority);
    idRow->addWidget(txtPriority);
    txtPriority->setFixedWidth(24);
    idRow->addWidget(udPriority);
    auto *scale = new QVBoxLayout;
    scale->setSpacing(0);
    scale->addWidget(lblHigh);
    scale->addWidget(lblLow);
    idRow->addLayout(scale);
    idRow->addStretch(1);
    grid->addWidget(lblProbNum, 0, 0);
    grid->addLayout(idRow, 0, 1);
    auto *icdRow = new QHBoxLayout;
    icdRow->setSpacing(2);
    icdRow->addWidget(txtIcd, 1);
    icdRow->addWidget(cmdIcd);
    grid->addWidget(lblIcd, 1, 0);
    grid->addLayout(icdRow, 1, 1);
    grid->addWidget(lblNoICD, 2, 1);
    grid->addWidget(lblNarrative, 3, 0, Qt::AlignTop);
    grid->addWidget(txtNarrative, 3, 1);
    auto *onsetRow = new QHBoxLayout;
    onsetRow->addWidget(zvDat);
    onsetRow->addStretch(1);
    grid->addWidget(lblOnset, 4, 0);
    grid->addLayout(onsetRow, 4, 1);
    grid->addWidget(fraStatus, 5, 1);
    grid->addWidget(lblNotes, 6, 0, Qt::AlignTop);
    auto *notesBox = new QVBoxLayout;
    notesBox->addWidget(txtNotes);
    notesBox->addWidget(lblNoteCount);
    notesBox->addWidget(fgNotes, 1);
    auto *noteButtons = new QHBoxLayout;
    noteButtons->addWidget(cmdNote[0]);
    noteButtons->addWidget(cmdNote[2]);
    noteButtons->addStretch(1);
    notesBox->addLayout(noteButtons);
    notesBox->addStretch(0); // the room a new problem's note box leaves; the notes grid takes it
    grid->addLayout(notesBox, 6, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    auto *hidden = new QHBoxLayout;
    for (QLabel *l : {lblEnteredCaption, lblEntered, lblModifiedCaption, lblModified})
        hidden->addWidget(l);
    layout->addLayout(hidden);
    resize(620, 460);

    setTabOrder(txtProbNum, txtPriority);
    setTabOrder(txtPriority, txtIcd);
    setTabOrder(txtIcd, cmdIcd);
    setTabOrder(cmdIcd, txtNarrative);
    setTabOrder(txtNarrative, zvDat);
    setTabOrder(zvDat, optStatus[1]);
    // Qt passes over hidden widgets when Tab is pressed, so the chain can name both the note box
    // and the grid though the form uses one or the other.
    setTabOrder(optStatus[1], txtNotes);
    setTabOrder(txtNotes, fgNotes);
    setTabOrder(fgNotes, cmdNote[0]);
    setTabOrder(cmdNote[0], cmdNote[2]);
    setTabOrder(cmdNote[2], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    installKeyFilter(txtProbNum, isProbNumKey, false);
    installKeyFilter(txtPriority, isPriorityKey, false);
    installKeyFilter(txtNarrative, isPrintableAscii, true);
    installKeyFilter(txtNotes, isPrintableAscii, true);
    guardArgumentText(txtNarrative);
    guardArgumentText(txtNotes);
    limitPlainText(txtNotes, NoteLimit, lblNoteCount);
    // Besides the key filters the form itself watches these two boxes, for focus leaving the ID
    // and entering the ICD text.
    txtProbNum->installEventFilter(this);
    txtIcd->installEventFilter(this);

    try {
        // If this fails, isCreated() stays false, and that is what makes save() set keepOnset.
        zvDat->create(true);
        zvDat->control()->SetExactOnly(false);
        zvDat->countFromServerNow();
    } catch (...) {
        // Without the date control the onset stays as stored; saving sends none.
        ReportError(frmAddProblemModule, QStringLiteral("Form_Load"));
    }

    // The connections come after the starting values are set, so building the form does not run
    // their handlers.
    m_icd = new LookupBox(txtIcd, cmdIcd, [this] { return cmdIcd_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddProblem::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddProblem::reject);
    connect(udPriority, &UpDown::valueChanged, this, zv::ui::guarded(this, &frmAddProblem::udPriority_Change));
    connect(txtNarrative, &QPlainTextEdit::textChanged, this, zv::ui::guarded(this, &frmAddProblem::txtNarrative_Change));
    for (int i = 1; i <= 4; ++i) {
        // clicked comes only from the user: a status set through setStatusOption does not run the
        // handler and cannot clear the onset. The index is captured by value, so each connection
        // keeps its own.
        connect(optStatus[i], &QRadioButton::clicked, this, zv::ui::guarded([this, i](auto &&...) { optStatus_Click(i); }));
    }
    for (int i : {0, 2}) {
        connect(cmdNote[i], &QPushButton::clicked, this, zv::ui::guarded([this, i](auto &&...) { cmdNote_Click(i); }));
    }
}

frmAddProblem::~frmAddProblem() = default;

QString frmAddProblem::icdTag() const
{
    return m_icd->key();
}

void frmAddProblem::setIcdTag(const QString &Tag)
{
    // The caller has put the diagnosis's text in already.
    m_icd->set(txtIcd->text(), Tag);
}

int frmAddProblem::statusOption() const
{
    for (int i = 1; i <= 4; ++i) {
        if (optStatus[i]->isChecked())
            return i;
    }
    // With no button checked the status counts as Active, the same as the starting choice.
    return 1;
}

void frmAddProblem::setStatusOption(int Index)
{
    // An index out of range, such as the 0 that ProblemStatusOption gives for an unknown text,
    // leaves the choice as it is.
    if (Index >= 1 && Index <= 4)
        optStatus[Index]->setChecked(true);
}

bool frmAddProblem::isNewProblem() const
{
    // The answer changes in the middle of a save, once problemStored sets the number. Code that
    // runs after the store has to use the IsNew it was handed and not ask here.
    return m_sProbIEN.isEmpty();
}

QString frmAddProblem::serverToday() const
{
    // The server's clock counts, not the workstation's. The text has the form that optStatus_Click
    // compares with the date box's value.
    const double now = HostSession ? HostSession->ServerNow() : 0;
    return zv::com::fromOleDate(now).date().toString(QStringLiteral("MM/dd/yyyy"));
}

void frmAddProblem::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show event comes each time the form is shown again; the flag keeps the loading to the
    // first.
    if (!m_bActivated)
        zv::ui::guard([this] { Form_Activate(); });
}

void frmAddProblem::Form_Activate()
{
    if (m_bActivated)
        return;
    try {
        if (!isNewProblem()) {
            LoadNotes();
        } else {
            // A note needs the number of a stored problem, so a new problem gets one plain note
            // box instead of the grid, and its text waits for the save.
            zvDat->setValue(QString());
            txtNotes->clear();
            txtNotes->setVisible(true);
            lblNotes->setText(QStringLiteral("Note (3-60 characters)"));
        }
        m_bActivated = true;
        if (txtIcd->isVisible())
            txtIcd->setFocus();
    } catch (...) {
        // Set after a failure too, so showing the form again does not repeat the load and its
        // error.
        m_bActivated = true;
        ReportError(frmAddProblemModule, QStringLiteral("Form_Activate"));
    }
}

void frmAddProblem::LoadNotes()
{
    fgNotes->clear();
    // Row 0 holds the headings: a grid without notes has one row, and the notes start at row 1.
    fgNotes->setRows(1);
    fgNotes->setCols(NoteColumnCount);
    fgNotes->setFixedCols(0);
    fgNotes->setHeaders({QStringLiteral("NoteIEN"), QStringLiteral("DUZ(2)"), QStringLiteral("Note #"),
                         QStringLiteral("Narrative"), QStringLiteral("Date"), QStringLiteral("Author"),
                         QStringLiteral("Status")});
    // Hidden columns can still be read. The facility and the note's number travel with their row,
    // so DeleteNote sends the right key after the user has sorted the grid.
    for (int c : {int(noteIEN), int(noteFacility), int(noteStatus)})
        fgNotes->setColHidden(c, true);
    fgNotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    fgNotes->setHeaderSort(true);
    fgNotes->setVisible(true);

    // The grid is emptied before the call, so an error or an empty reply leaves no notes of an
    // earlier load on show.
    const QString reply = RunRPCText(QStringLiteral("TAVPRBN GET"), m_sProbIEN);
    txtNotes->setVisible(false);
    if (reply.isEmpty() || CheckRPCError(reply, QString()))
        return;
    for (const QString &record : ReplyRecords(reply)) {
        // The first empty record ends the list, and whatever follows it is not read.
        if (record.isEmpty())
            break;
        // The record's order is not the grid's: the facility is piece 1 and the note's number
        // piece 2, and the status, piece 5, goes into the last column.
        fgNotes->addRow({GetPiece(record, caret, 2), GetPiece(record, caret, 1), GetPiece(record, caret, 3),
                         GetPiece(record, caret, 4), FMDateToText(GetPiece(record, caret, 6), false),
                         GetPiece(record, caret, 7), GetPiece(record, caret, 5)});
    }
    fgNotes->autoSize(noteNumber, noteAuthor);
    // The heading row as the current row means that no note is selected, which DeleteNote refuses.
    fgNotes->setRow(0);
}

void frmAddProblem::cmdNote_Click(int Index)
{
    try {
        if (Index == 0)
            AddNote();
        else if (Index == 2)
            DeleteNote();
    } catch (...) {
        ReportError(frmAddProblemModule, QStringLiteral("cmdNote_Click"));
    }
}

void frmAddProblem::AddNote()
{
    QPointer<frmAddProblem> self(this);
    auto note = std::make_unique<frmAddNote>(this);
    if (m_forms)
        m_forms->add(note.get());
    zv::ui::runModal(*note);
    if (!self)
        return;
    const QString text = SanitizeArgumentText(note->noteText());
    note.reset();
    // An empty text means the dialog was cancelled. The patient is checked after the dialog and
    // before the call, since the form stood open for as long as the user typed.
    if (text.isEmpty() || !keepsContext())
        return;
    const RpcReply saved = RunStepRPC(QStringLiteral("TAVPRBN SET"), ProblemNoteSaveArgs(m_sProbIEN, facilityText(), text));
    // The keys of the notes already listed go into the search, to set the new note apart from an
    // older one with the same text.
    if (saved.unknown()) {
        // The problem's notes read again tell whether it went, and are listed as they stand.
        modTKC::TellLostStore(modTKC::FindNewNote(m_sProbIEN, ProblemNoteSentFields(facilityText(), text), listedNotes()),
                              QStringLiteral("the note"), QStringLiteral("the problem's notes"));
        // The box may have outlasted the form, so self is tested before a member is used.
        if (self && isVisible())
            LoadNotes();
        return;
    }
    // A failed call stored nothing: no row for it.
    if (saved.failed || CheckRPCError(saved.text, QString(), QStringLiteral("The note")))
        return;
    const QString reply = saved.text;
    // The reply to a store is laid out differently from a listed record: number of the note in
    // piece 2, facility in 3, status in 6, author in 8. The date shown is the server's today, not
    // a piece of the reply.
    fgNotes->addRow({GetPiece(reply, caret, 2), GetPiece(reply, caret, 3), GetPiece(reply, caret, 4),
                     GetPiece(reply, caret, 5), serverToday(), GetPiece(reply, caret, 8), GetPiece(reply, caret, 6)});
    fgNotes->autoSize(noteNumber, noteAuthor);
}

void frmAddProblem::DeleteNote()
{
    if (fgNotes->rows() <= 1) {
        WarningBox(QStringLiteral("There are no notes to delete."), QStringLiteral("No Notes"));
        return;
    }
    const int row = fgNotes->row();
    // Row 0 or a negative row is no note, and reading a key from the headings would send a
    // meaningless removal.
    if (row < 1) {
        WarningBox(QStringLiteral("You must first select the note that you wish to delete."), QStringLiteral("Note Not Selected"));
        return;
    }
    if (!ConfirmBox(QStringLiteral("Are you sure that you wish to delete the note titled:") + crlf + crlf
                        + fgNotes->textMatrix(row, noteNumber) + QStringLiteral(" - ") + fgNotes->textMatrix(row, noteNarrative),
                    QStringLiteral("Delete Note?")))
        return;
    // The patient is checked after the user's answer, because the confirm box leaves time for a
    // change.
    if (!keepsContext(QStringLiteral("nothing was deleted")))
        return;
    // Facility and note number, in the form listedNotes() also builds. The whole argument is the
    // problem, the facility and the note, joined by "^".
    const QString key = fgNotes->textMatrix(row, noteFacility) + caret + fgNotes->textMatrix(row, noteIEN);
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVPRBN DEL"), m_sProbIEN + caret + key);
    if (reply.unknown()) {
        // The problem's notes read again tell whether it went, and are listed as they stand.
        QPointer<frmAddProblem> self(this);
        modTKC::TellLostDelete(modTKC::FindNote(m_sProbIEN, key).found, QStringLiteral("the note"), {});
        if (self && isVisible())
            LoadNotes();
        return;
    }
    // A failed call deleted nothing: the row stays.
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The removal of the note")))
        return;
    fgNotes->removeRow(row);
}

void frmAddProblem::udPriority_Change(int Value)
{
    // Zero gives a blank and not an empty text: ProblemSetArgsOf turns the blank into "@", which
    // removes a stored priority, while an empty text would mean it was never set.
    txtPriority->setText(Value == 0 ? QStringLiteral(" ") : QString::number(Value));
}

void frmAddProblem::txtNarrative_Change()
{
    try {
        // Takes the default from the ICD button once the user writes a narrative, so that Enter
        // there does not open the lookup.
        cmdIcd->setDefault(false);
    } catch (...) {
        ReportError(frmAddProblemModule, QStringLiteral("txtNarrative_Change"));
    }
}

void frmAddProblem::optStatus_Click(int Index)
{
    try {
        // For a new problem, any choice but Active clears an onset that is still today's date. An
        // onset of another day stays, and so does the onset of an existing problem.
        if (!isNewProblem() || Index == 1)
            return;
        if (zvDat->isCreated() && !zvDat->value().isEmpty() && zvDat->value() == serverToday())
            zvDat->setValue(QString());
    } catch (...) {
        ReportError(frmAddProblemModule, QStringLiteral("optStatus_Click"));
    }
}

QString frmAddProblem::probNumRule() const
{
    // Gives the message for the first rule the text breaks, or an empty text when it is good: "0"
    // is refused, while "0.01" and "999.99" pass. The leaving check and save() share it, so both
    // hold the same limits.
    const QString text = txtProbNum->text().trimmed();
    if (text.isEmpty())
        return QStringLiteral("Entry cannot be blank.");
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return QStringLiteral("The Problem ID must be numeric.");
    if (value <= 0)
        return QStringLiteral("Entry must be greater than 0");
    if (value > 999.99)
        return QStringLiteral("Entry cannot be greater than 999.99");
    return {};
}

void frmAddProblem::txtProbNum_Validate()
{
    const QString rule = probNumRule();
    if (rule.isEmpty())
        return;
    ErrorBox(rule, QStringLiteral("Invalid Entry"));
    // Puts the user back in the box, as the number has to be put right before the form can be
    // saved.
    txtProbNum->setFocus();
}

bool frmAddProblem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtIcd && event->type() == QEvent::FocusIn)
        m_sICD = txtIcd->text();
    if (watched == txtProbNum && event->type() == QEvent::FocusOut && isVisible()) {
        // Cancel leaves without checks; Save checks the number itself.
        QWidget *next = QApplication::focusWidget();
        // No next widget means the focus went out of the application, and one in another window
        // means a dialog took it. In neither case has the user moved on within the form, so no
        // message comes up.
        if (next != cmdCancel && next != cmdOK && next && next->window() == this)
            zv::ui::guard([this] { txtProbNum_Validate(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the diagnosis lookup and tells whether a diagnosis was chosen. The result is false as well
// when a lookup is already open or an exception was reported, so a caller cannot read false as a
// plain Cancel.
bool frmAddProblem::cmdIcd_Click()
{
    try {
        if (m_lookup && m_lookup->isVisible())
            return false;
        auto lookup = std::make_unique<frmLookupPov>(this);
        m_lookup = lookup.get();
        lookup->setProperty("Tag", QString());
        prepareDiagnosisLookup(*lookup, txtIcd->text(), serverToday(), DiagnosisSearch::AsUserChose, InjuryCodes::Refused);
        QPointer<frmAddProblem> self(this);
        lookup->RunQuery();
        // RunQuery may settle on a diagnosis by itself. The record number is then filled in
        // already, and the dialog is not shown.
        if (lookup->m_sRecId.isEmpty()) {
            if (m_forms)
                m_forms->add(lookup.get());
            zv::ui::runModal(*lookup);
        }
        if (!self)
            return false;
        const bool chosen = !lookup->m_sRecId.isEmpty();
        if (chosen) {
            // Text and key are set in one step, so the box does not hold the name of one diagnosis
            // with the key of another.
            m_icd->set(lookup->m_sName, lookup->m_sRecId);
            m_sICD = lookup->m_sName;
            // Only an empty narrative is filled from the lookup; words the user has typed stay.
            if (txtNarrative->toPlainText().isEmpty()) {
                // No more than the narrative holds: a save never asks to cut what the lookup wrote.
                txtNarrative->setPlainText(lookup->m_sNarrative.left(80));
                txtNarrative->setFocus();
            }
        } else if (lookup->m_bCancel && m_icd->key().isEmpty()) {
            // What the user typed stays for them to change: a save that started this lookup
            // stops with the focus here.
            txtIcd->setFocus();
        } else if (m_icd->key().isEmpty()) {
            // Nothing was chosen and no diagnosis stood before, so the text has no entry behind it
            // and is taken out. With an earlier key none of these branches runs, and the earlier
            // diagnosis stays.
            m_icd->clear();
        }
        lookup.reset();
        cmdIcd->setDefault(false);
        return chosen;
    } catch (...) {
        ReportError(frmAddProblemModule, QStringLiteral("cmdIcd_Click"));
        return false;
    }
}

void frmAddProblem::AutoAddProblem()
{
    // Runs the same checks, questions and messages as a press on Save, so the fields have to be
    // filled in before the call.
    cmdOK_Click();
}

void frmAddProblem::cmdOK_Click()
{
    try {
        save();
    } catch (...) {
        ReportError(frmAddProblemModule, QStringLiteral("cmdOK_Click"));
    }
}

// The order matters: open lookups first, then what an earlier Save left unsettled, the entry
// checks, the question about a problem already listed, the server's check of the ID, and the store
// last. An entry refused on the way has therefore stored nothing.
void frmAddProblem::save()
{
    const QString stands = QStringLiteral("the problem is stored, but its note was not");
    // The message has to fit what stands: once the problem is stored, "nothing was saved" would be
    // untrue.
    if (!settleLookupBoxes(this) || !keepsContext(m_bNoteOwed ? stands : QStringLiteral("nothing was saved")))
        return;
    // The problem went with an earlier Save: only its note is left to store.
    if (m_bNoteOwed) {
        saveNote();
        return;
    }
    // An earlier Save's problem could not be read back: it is looked for first, and stored
    // again only when it is not on file.
    if (m_pending && !settlePending())
        return;
    if (m_bNoteOwed) {
        saveNote();
        return;
    }
    cmdOK->setFocus();
    bool numeric = false;
    txtProbNum->text().trimmed().toDouble(&numeric);
    if (!numeric) {
        ErrorBox(QStringLiteral("The Problem ID must be numeric."), QStringLiteral("Not Numeric"));
        txtProbNum->setFocus();
        return;
    }
    if (const QString rule = probNumRule(); !rule.isEmpty()) {
        ErrorBox(rule, QStringLiteral("Invalid Entry"));
        txtProbNum->setFocus();
        return;
    }
    // A refused entry keeps the form open with the focus in its box, so the keys that follow
    // go there and nowhere behind the form.
    const QString narrative = SanitizeArgumentText(txtNarrative->toPlainText());
    if (narrative.isEmpty()) {
        ErrorBox(QStringLiteral("You must first enter the problem narrative to add."), QStringLiteral("Missing Narrative"));
        txtNarrative->setFocus();
        return;
    }
    // Yes cuts the text but does not save it: either answer returns to the form, so the user sees
    // the 80 characters that are left and presses Save again.
    if (narrative.size() > 80) {
        if (ConfirmBox(QStringLiteral("Narrative is longer than the allowable field length of 80 characters.") + crlf + crlf
                           + QStringLiteral("Do you want to truncate it to 80 characters?"),
                       QStringLiteral("Narrative Too Long")))
            txtNarrative->setPlainText(narrative.left(80));
        txtNarrative->setFocus();
        return;
    }
    // The note goes only once the problem is stored: one the server would refuse is refused
    // here, before anything is stored, rather than lost after the problem.
    const QString note = SanitizeArgumentText(txtNotes->toPlainText()).trimmed();
    // isHidden() tells the box's own state and not whether the form is on screen. An empty note is
    // no error, only one of 1 or 2 characters.
    if (isNewProblem() && !txtNotes->isHidden() && !note.isEmpty() && note.size() < 3) {
        ErrorBox(QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
        txtNotes->setFocus();
        return;
    }

    // A problem the list holds active for the same diagnosis goes again only when the user says
    // so; No keeps the form for another choice or Cancel.
    if (isNewProblem()) {
        // A key of "0" counts as no diagnosis, the same rule by which icdPiece passes over it.
        const QString icd = m_icd->key() == QLatin1String("0") ? QString() : m_icd->key();
        bool asked = false;
        const bool again = modTKC::AddsProblemAgain(m_listedProblems, icd, narrative, &asked);
        // Only a question that was really shown gives the patient time to change, so the check
        // hangs on asked. It comes before the answer is used, because the answer was given for the
        // patient of that moment.
        if (asked && !keepsContext(QStringLiteral("nothing was saved")))
            return;
        if (!again) {
            txtIcd->setFocus();
            return;
        }
    }

    bool failed = false;
    const QString number = SanitizeArgumentText(txtProbNum->text().trimmed());
    const QString check = RunRPC(QStringLiteral("TAVPROB CKID"),
                                 QStringList{QString::number(m_kept.DFN()), number, SanitizeArgumentText(m_sFacilityIEN),
                                             SanitizeArgumentText(m_sProbIEN)}
                                     .join(caret),
                                 &failed);
    // Without the server's word on the ID nothing is stored.
    if (failed || CheckRPCError(check, QStringLiteral("Invalid ID")))
        return;

    ProblemSaveFields fields;
    fields.icdTag = m_icd->key();
    fields.icdText = txtIcd->text();
    fields.narrative = narrative;
    fields.facilityIEN = facilityText();
    fields.keepOnset = !zvDat->isCreated();
    fields.onset = zvDat->value();
    fields.status = statusOption();
    // The patient comes from m_kept, as in the ID check above, so both calls name the same one.
    fields.dfn = QString::number(m_kept.DFN());
    fields.problemIEN = m_sProbIEN;
    // A reply of exactly "1" leaves the number out; with another reply that is no error, the
    // checked number goes along.
    fields.number = check == QLatin1String("1") ? QString() : number;
    fields.priority = txtPriority->text();
    // Kept as a struct and not only as text, because a lost reply is settled by comparing these
    // sent fields with what is on file, not with boxes that may have changed.
    const ProblemSetArgs args = ProblemSetArgsOf(fields);
    const RpcReply saved = RunSaveStepRPC(QStringLiteral("TAVPROB SET"), args.text());
    QString reply = saved.text;
    if (saved.unknown()) {
        // The patient's problems read again tell whether it went: found, the form goes on with
        // its note; not there, it keeps the entries for another Save; unclear, its note is named
        // and waits (in the form, or with the control once the session is gone).
        const modTKC::Finding found = readBack(args);
        // Unreadable must not pass for missing: the problem may well be on file, and storing it
        // again could double it.
        if (found.found == ReadBack::Unreadable) {
            holdPending(args, found);
            return;
        }
        modTKC::TellLostStore(found, storeName(args), QStringLiteral("the problem list"));
        if (found.found != ReadBack::Found) {
            m_bOK = false;
            return;
        }
        // A new problem gets its number from the entry found, while an edited one has it already.
        // From here a store found on file goes on like an answered one.
        reply = args.problemIen.isEmpty() ? found.entry : args.problemIen;
    } else if (saved.failed || CheckRPCError(saved.text, QString(), QStringLiteral("The problem"))) {
        m_bOK = false;
        return;
    }
    // The last argument says that a message box was shown, after which the patient has to be
    // checked again before the note goes.
    problemStored(reply, args.problemIen.isEmpty(), saved.unknown());
}

void frmAddProblem::problemStored(const QString &Entry, bool IsNew, bool AfterBox)
{
    m_sProbIEN = Entry;
    // Stored: whatever the note meets, the caller is to show the problem.
    m_bOK = true;
    const QString note = SanitizeArgumentText(txtNotes->toPlainText()).trimmed();
    // Only a new problem has a note waiting here, as AddNote stores those of an existing problem
    // one by one.
    const bool noteFollows = IsNew && !txtNotes->isHidden() && !note.isEmpty() && !m_sProbIEN.isEmpty();
    // A box was a door: the note goes only for the patient the form was opened for.
    if (AfterBox && !keepsStanding(noteFollows))
        return;
    // The note belongs to the stored problem: without its entry number it has nowhere to go.
    if (noteFollows) {
        // Set before the call, so that if the note fails the next Save sends the note alone and
        // does not store the problem a second time.
        m_bNoteOwed = true;
        saveNote();
        return;
    }
    txtNotes->clear();
    accept();
}

// Names the store for use within a sentence: for the narrative "Asthma", "the problem Asthma" when
// new and "the change of the problem Asthma" for an edit.
QString frmAddProblem::storeName(const ProblemSetArgs &Args)
{
    // An edit not on file leaves the problem as it was: it is the change that is named.
    return (Args.problemIen.isEmpty() ? QStringLiteral("the problem ") : QStringLiteral("the change of the problem "))
        + Args.narrative.trimmed();
}

modTKC::Finding frmAddProblem::readBack(const ProblemSetArgs &Args) const
{
    // A new problem has no number to ask for, so it is looked for by the fields sent, with the
    // problems held before to set it apart. An edited one is read by its number.
    return Args.problemIen.isEmpty() ? modTKC::FindNewProblem(m_kept.DFN(), Args.sentFields(), m_heldProblems)
                                     : modTKC::FindProblem(m_kept.DFN(), Args.problemIen, Args.sentFields());
}

void frmAddProblem::lockProblemBoxes(bool Locked)
{
    // The note box is not in the list: the problem's fields must stay as they were sent, but the
    // note has not gone yet and may still be changed.
    for (QWidget *box : std::initializer_list<QWidget *>{txtProbNum, txtPriority, udPriority, txtIcd, cmdIcd, txtNarrative, zvDat, fraStatus})
        box->setEnabled(!Locked);
}

// Goes one of two ways. Where the store can be read back later, Args waits in m_pending and the
// form stays open with its problem boxes locked. Otherwise the user is told, the note is left with
// the control where that is possible, and the form closes.
void frmAddProblem::holdPending(const ProblemSetArgs &Args, const modTKC::Finding &Found)
{
    const QString what = storeName(Args);
    const QString note = SanitizeArgumentText(txtNotes->toPlainText()).trimmed();
    const bool noteFollows = Args.problemIen.isEmpty() && !txtNotes->isHidden() && !note.isEmpty();
    // Names the note in the messages as a step not carried out; empty when no note was to follow.
    const QStringList notSent = noteFollows ? QStringList{noteStep} : QStringList();
    m_bOK = false;
    // A list that could not be read is read again once the form ends, whatever it ends with.
    m_bReadAgain = true;
    const bool held = modTKC::CanHoldStore(Found);
    if (held || modTKC::CanHoldStoreWhileGone(Found)) {
        // The form keeps the entries as they were sent: the next Save looks for them first.
        // While the session is gone the box offers the sign-on, and the read-back runs as soon
        // as the user is signed on.
        bool signedOn = false;
        if (held)
            modTKC::TellHeldStore(what, notSent);
        else
            signedOn = modTKC::TellHeldStoreWhileGone(what, notSent);
        // If the owner went while the box was open, the form is not set up for another Save.
        if (m_kept.ownerGone())
            return;
        m_pending = Args;
        lockProblemBoxes(true);
        // The box was a door: another patient's form closes, saying what cannot be told.
        if (!m_kept.goOnOnce(QStringLiteral("the message was shown"),
                             QStringLiteral("it cannot be told whether ") + what + QStringLiteral(" was stored")
                                 + (noteFollows ? QStringLiteral(", and its note was not sent") : QString()))) {
            // Emptied before reject(), which would otherwise find the pending store and ask about
            // its note once more.
            m_pending.reset();
            m_bContextLost = !m_kept.ownerGone();
            if (isVisible())
                reject();
            return;
        }
        // Saving again here does not store twice: m_pending is set, so save() begins with
        // settlePending(). The session is tested again because it may have gone since the sign-on.
        if (signedOn && !SessionGone())
            save();
        return;
    }
    // Nothing can be read until the next sign-on: the note waits with the control, and the
    // form closes. (A list that cannot show a field sent never tells: the box names the note
    // for the user to add.)
    bool owing = false;
    bool signedOn = false;
    // Only a gone session can leave the note owing. In the other case the user is told which step
    // was not carried out, and nothing is left waiting.
    if (SessionGone())
        owing = modTKC::TellLostStoreOwing(Found, what, QStringLiteral("the problem list"), notSent, {}, &signedOn);
    else
        modTKC::TellLostStore(Found, what, QStringLiteral("the problem list"), notSent);
    if (m_kept.ownerGone())
        return;
    if (owing)
        oweNote(Args, note, signedOn);
    if (isVisible())
        reject();
}

void frmAddProblem::oweNote(const ProblemSetArgs &Args, const QString &Note, bool SettleNow)
{
    // The callbacks below can run after this form is gone, so what they need is copied into locals
    // and neither of them captures this.
    const int dfn = m_kept.DFN();
    const zv::SentFields sent = Args.sentFields();
    const QStringList held = m_heldProblems;
    const QString facility = facilityText();
    // The first callback looks for the problem again, and the second gets the entry found and
    // sends the note. The text between them tells the user how to do it by hand, with the note's
    // words in it, as the form that held them may be closed by then.
    modTKC::Owe({dfn, 0, storeName(Args), {noteStep},
                 QStringLiteral("Add the problem again with its note: ") + Note + QLatin1Char('.'),
                 [dfn, sent, held] { return modTKC::FindNewProblem(dfn, sent, held); },
                 [facility, Note](KeptContext &Later, const QString &Entry) -> std::optional<QStringList> {
                     // Unclear is treated like No here: without a definite Yes the step is not
                     // reported as done.
                     if (storeFirstNote(Later, Entry, facility, Note) != modTKC::Took::Yes)
                         return std::nullopt;
                     return QStringList{noteStep};
                 }});
    // Signed on from the box: the problem is read again now, and its note goes.
    if (SettleNow)
        modTKC::SettleOwed(this);
}

// True only when save() is to go on and store: the problem is not on file and the patient still
// stands. Found, the save is finished from here; unreadable once more, the store is held again.
bool frmAddProblem::settlePending()
{
    const ProblemSetArgs args = *m_pending;
    // Taken out before anything is read or shown, so a form that closes meanwhile has no pending
    // store left. holdPending() puts it back if the list still cannot be read.
    m_pending.reset();
    const modTKC::Finding found = readBack(args);
    QString what = storeName(args);
    // storeName() starts in lower case for use within a sentence, and here it opens one. Its fixed
    // first words mean there is always a letter to raise.
    what[0] = what[0].toUpper();
    switch (found.found) {
    case ReadBack::Unreadable:
        holdPending(args, found);
        return false;
    case ReadBack::Missing:
        // Not on file: this Save stores it, as the entries stand.
        InfoBox(what + QStringLiteral(" is not on file: this Save stores it now."), LostReplyTitle());
        // The entries open up again, because the checks that follow may refuse one and the user
        // must be able to change it.
        lockProblemBoxes(false);
        return keepsContext();
    case ReadBack::Found:
        break;
    }
    const bool noteFollows = args.problemIen.isEmpty() && !txtNotes->isHidden()
        && !SanitizeArgumentText(txtNotes->toPlainText()).trimmed().isEmpty();
    InfoBox(what + (noteFollows ? QStringLiteral(" is on file: its note goes now.") : QStringLiteral(" is on file.")),
            LostReplyTitle());
    problemStored(args.problemIen.isEmpty() ? found.entry : args.problemIen, args.problemIen.isEmpty(), true);
    // False although all went well: problemStored() has done the rest, and true would make save()
    // store the problem again.
    return false;
}

// Like keepsContext(), but for a problem already on file: the message has to say that it stands
// and, where one was to follow, that its note does not.
bool frmAddProblem::keepsStanding(bool NoteFollows)
{
    const QString stands = QStringLiteral("The problem ") + SanitizeArgumentText(txtNarrative->toPlainText()).trimmed()
        + (NoteFollows ? QStringLiteral(" is on file. Its note was not stored.") : QStringLiteral(" is on file"));
    if (m_kept.goOnStanding(stands))
        return true;
    m_bContextLost = !m_kept.ownerGone();
    // The form may have been closed while the box was open; it is rejected only if it still shows.
    if (isVisible())
        reject();
    return false;
}

void frmAddProblem::saveNote()
{
    // The text is read again because the user may have changed it since the problem was stored.
    // Emptied, nothing is sent and the form closes with the problem alone.
    const QString note = SanitizeArgumentText(txtNotes->toPlainText()).trimmed();
    // m_bNoteOwed stays set after this refusal, so the next Save comes straight back here with the
    // longer note.
    if (!note.isEmpty() && note.size() < 3) {
        ErrorBox(QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
        txtNotes->setFocus();
        return;
    }
    if (!note.isEmpty()) {
        // A new problem has no other note: one of this text is the one a lost reply made.
        // Unclear, the note is not sent again.
        const modTKC::Took stored = storeFirstNote(m_kept, m_sProbIEN, facilityText(), note);
        // Unclear goes on like Yes, but asks for the list to be read again. An earlier request for
        // that, made by holdPending(), is kept.
        m_bReadAgain = m_bReadAgain || stored == modTKC::Took::Unclear;
        if (stored == modTKC::Took::No) {
            // The form stays with the note, and the problem's boxes, stored, take no more edits:
            // another Save sends the note alone.
            lockProblemBoxes(true);
            WarningBox(QStringLiteral("The problem is stored, but its note was not. Save tries the note again; Cancel "
                                      "leaves the problem without it."),
                       QStringLiteral("Note Not Saved"));
            if (isVisible())
                txtNotes->setFocus();
            return;
        }
    }
    // The debt ends here, whether the note was stored, is unclear or was emptied by the user.
    m_bNoteOwed = false;
    txtNotes->clear();
    accept();
}

QStringList frmAddProblem::listedNotes() const
{
    QStringList out;
    // Starts below the headings, so a grid without notes gives an empty list.
    for (int row = 1; row < fgNotes->rows(); ++row)
        out << fgNotes->textMatrix(row, noteFacility) + caret + fgNotes->textMatrix(row, noteIEN);
    return out;
}

// Asks whether the patient the form was opened for still stands. If not, the form closes and
// m_bContextLost lets the caller know, unless the owner itself has gone. Nothing is the text for
// what was left undone. On false a caller has to return at once, as the form may already be
// closed.
bool frmAddProblem::keepsContext(const QString &Nothing)
{
    if (m_kept.goOn(QStringLiteral("this form was open"), Nothing))
        return true;
    m_bContextLost = !m_kept.ownerGone();
    if (isVisible())
        reject();
    return false;
}

void frmAddProblem::reject()
{
    // Cancelled while a store the gone session kept from being read waits: its note goes with
    // the control once the problem is found on file, so what the user typed is not lost.
    if (m_pending && SessionGone() && !m_kept.ownerGone()) {
        // Taken out of m_pending before the box is shown, so a second reject() during the box does
        // not offer the same note again.
        const ProblemSetArgs args = *std::exchange(m_pending, std::nullopt);
        const QString note = SanitizeArgumentText(txtNotes->toPlainText()).trimmed();
        const bool noteFollows = args.problemIen.isEmpty() && !txtNotes->isHidden() && !note.isEmpty();
        // Left as built, since with the session gone there is nothing to read it from.
        modTKC::Finding unread;
        bool signedOn = false;
        // Tested in this order: the box comes up only when there is a note to keep, and the note
        // is owed only if the box said so and the owner is still there afterwards.
        if (noteFollows
            && modTKC::TellLostStoreOwing(unread, storeName(args), QStringLiteral("the problem list"), {noteStep}, {}, &signedOn)
            && !m_kept.ownerGone())
            oweNote(args, note, signedOn);
    }
    // Runs whatever the box led to, so Cancel closes the form even while the problem's outcome is
    // unknown.
    QDialog::reject();
}

} // namespace KepTavProblem
