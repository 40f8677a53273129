/*
 * Keeps one patient's skin tests and skin test refusals in a grid and lets the user add, edit,
 * delete and print them. Server replies become rows in LoadGrid, and each row carries a key by
 * which Delete finds it again after a box or a call. Buttons and menu entries meet in
 * mnuCmd_Click, which checks editing rights before it starts a command. Add and Edit hand over to
 * frmSkinTest, while Delete talks to the server itself. m_loadOwed, m_rowsFor and m_deletesUnsure
 * carry what a lost session left open from one command or load to the next.
 */
#include "Objects/tavSkinTest/keptavSK.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridListReply.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/EventDateOrder.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavSkinTest/SkinTestReadBack.h"
#include "Objects/tavSkinTest/SkinTestRecord.h"
#include "Objects/tavSkinTest/frmSkinTest.h"
#include "Objects/vaccination/RefusedDelete.h"
#include "Objects/vaccination/StandingWords.h"
#include "Objects/vaccination/WhileGone.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "common/session/SignOnOffer.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace KepTavSkinTest {

using namespace modShared;
using namespace Qt::StringLiterals;
using zv::caret;

namespace {

// The order must be that of the Column enum, since cells are addressed by enum value: entry 0 is
// ColVisitDate, the untitled entry 18 is ColRefusalIen and entry 19 is ColComment. Entry 16
// receives only the lock flag, whatever its title says.
const GridColumn columns[] = {
    {.title = u"Visit Date"_s, .alignment = Qt::AlignLeft | Qt::AlignVCenter, .date = true},
    {.title = u"Skin Test"_s},
    {.title = u"Location"_s},
    {.title = u"Age@Visit"_s, .alignment = Qt::AlignCenter},
    {.title = u"Result"_s},
    {.title = u"Reading"_s, .alignment = Qt::AlignCenter},
    {.title = u"Read Date"_s, .alignment = Qt::AlignCenter},
    {.title = u"Reading Provider"_s},
    {.title = u"Administered By"_s},
    {.title = u"Test IEN"_s, .hidden = true},
    {.title = u"VFile IEN"_s, .hidden = true},
    {.title = u"Administered By IEN"_s, .hidden = true},
    {.title = u"Reader IEN"_s, .hidden = true},
    {.title = u"Visit IEN"_s, .hidden = true},
    {.title = u"Visit Cat"_s, .hidden = true},
    {.title = u"Location IEN"_s, .hidden = true},
    {.title = u"Visit Locked/Refusal IEN"_s, .hidden = true},
    {.title = u"Other Location"_s},
    {.title = QString(), .hidden = true},
    {.title = u"Refusal Comment"_s},
};
// This catches an added or dropped column, but not two that changed places.
static_assert(std::size(columns) == keptavSK::ColumnCount);

} // namespace

// The base class is built first, so m_events exists when the two name sets are made from it. One
// set covers skin tests, the other refusals, because the server reports them under different event
// names.
keptavSK::keptavSK(QWidget *parent)
    : PatientGridControl({.module = tavSkinTestModule,
                          .securityParam = QStringLiteral("TAV DISABLE SK EDITING"),
                          .columns = columns,
                          .visitColumn = ColVisitIen,
                          .formsOrder = OpenForms::LastOpenedFirst,
                          .refreshAfterPatient = true},
                         parent)
    , m_skinTestEvents(m_events, QStringLiteral("TKC."), {QStringLiteral("SK")})
    , m_refusalEvents(m_events, QStringLiteral("REFUSAL."), {QStringLiteral("SKIN TEST")})
{
    setObjectName(QStringLiteral("keptavSK"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogInfoView, false);
    lbl0 = CreateTitle(this, QStringLiteral("lbl(0)"), QStringLiteral("Skin Test History"), QFont(QStringLiteral("MS Sans Serif")), 9.75);
    cmdPrintRecord = CreateCommandButton(this, QStringLiteral("cmdPrintRecord"), QStringLiteral("&Print Record"));
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    fgData = CreateDataGrid(this, true);
    lbl0->setBuddy(fgData);
    // Six pixels are added to the font's height, so a 14 pixel font gives 20 pixel rows. The
    // metrics are read after setFont above, because the grid inherits the control's font.
    fgData->verticalHeader()->setDefaultSectionSize(fgData->fontMetrics().height() + 6);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup,
                             {QStringLiteral("&Add Skin Test"), QStringLiteral("&Edit Skin Test"), QStringLiteral("&Delete Skin Test")});
    mnuContextPopup->addSeparator()->setObjectName(QStringLiteral("mnuLine"));
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));

    // A twip is 1/1440 inch, so at 96 dots per inch 4500 by 900 comes to 300 by 60 pixels.
    setMinimumSize(TwipsToPixels(this, 4500), TwipsToPixels(this, 900));
    resize(TwipsToPixels(this, 8640), TwipsToPixels(this, 1560));
    chainTabOrder({cmdPrintRecord, cmd[0], cmd[1], cmd[2], fgData});

    // A button's failure is reported as its menu entry's is.
    GridRowCommands *rowCommands = connectCommands([this](int i) { mnuCmd_Click(i); });
    // This route does not pass through the button, so it asks for the button's state itself;
    // without that, a locked row could reach Delete.
    rowCommands->setDelete([this] {
        if (cmd[2]->isEnabled())
            mnuCmd_Click(2);
    });
    connect(cmdPrintRecord, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { cmdPrintRecord_Click(); }));
}

keptavSK::~keptavSK()
{
    // Ends the control while this class is still whole: from the base destructor, virtual calls
    // would no longer reach the overrides here.
    Terminate();
}

void keptavSK::SetupGrid()
{
    RunReported(tavSkinTestModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
        fgData->horizontalHeader()->setSectionsMovable(true);
    });
}

// The base class knows nothing of the print button, so it is hidden and shown here along with the
// others.
void keptavSK::setHideButtons(bool Value)
{
    PatientGridControl::setHideButtons(Value);
    cmdPrintRecord->setVisible(!Value);
}

// Gives 0 when the host has no patient; callers test for a number above 0.
int keptavSK::dfn() const
{
    return HostPatient ? HostPatient->DFN() : 0;
}

QStringList keptavSK::eventNames() const
{
    return m_skinTestEvents.names() + m_refusalEvents.names();
}

// Both sets must follow the same patient, or the list would miss changes of one kind. A negative
// number is passed on as 0, no patient.
void keptavSK::followPatient(int Dfn)
{
    m_skinTestEvents.follow(Dfn > 0 ? Dfn : 0);
    m_refusalEvents.follow(Dfn > 0 ? Dfn : 0);
}

bool keptavSK::isOwnEvent(const QString &EventType) const
{
    return m_skinTestEvents.isName(EventType) || m_refusalEvents.isName(EventType);
}

// Ends in one of three ways: the rows stay as they are, the list is emptied, or it is filled from
// a new reply. What m_shownRows answers for the patient decides whether the server is asked at
// all.
void keptavSK::LoadGrid()
{
    RunReported(tavSkinTestModule, QStringLiteral("LoadGrid"), [&] {
        const int patient = dfn();
        const ShownRows::Load load = m_shownRows.before(patient);
        // Nothing is read while the session is gone: the next sign-on's REFRESH, or the next
        // command once connected, loads the list.
        m_loadOwed = load != ShownRows::Read && patient > 0;
        if (load == ShownRows::Keep)
            return;
        // No value means nothing was read, while an empty string is an answer that lists no
        // entries; the two are treated differently below.
        std::optional<QString> reply;
        if (patient > 0 && load == ShownRows::Read) {
            reply = GridListReply(QStringLiteral("Loading Skin Tests"), QStringLiteral("TAVVSK GET"), QString::number(patient),
                                  [this] { return m_life.isTerminated(); });
            // The control may have ended while the call was waiting, so this comes before anything
            // touches the grid.
            if (m_life.isTerminated())
                return;
            // The read went with the connection: the patient's rows stay as they were until
            // the next sign-on loads them.
            if (!reply && SessionGone() && m_rowsFor == patient) {
                m_loadOwed = true;
                return;
            }
        }
        // Row 0 is the header, so one row is an empty list. The patient it belongs to is reset
        // with it, so that a missing reply does not leave the former patient's number on an empty
        // list.
        fgData->setRows(1);
        m_shownRows.shownFor(0);
        m_rowsFor = 0;
        UpdateControls();
        if (!reply)
            return;
        m_deletesUnsure.clear(); // the list read now shows what those deletes did
        // The patient has no entries: the list is rightly empty and counts as read for this
        // patient.
        if (reply->isEmpty()) {
            m_rowsFor = patient;
            return;
        }
        {
            GridRedrawPause pause(*fgData);
            // Hidden at first and shown again by addRefusalRow, so the comment column appears only
            // when the list holds a refusal.
            fgData->setColHidden(ColComment, true);
            m_shownRows.shownFor(patient);
            m_rowsFor = patient;
            for (const SkinTestRecord &r : SkinTestRecord::fromReply(*reply)) {
                if (r.kind == QLatin1String("S"))
                    addSkinTestRow(r);
                else if (r.kind == QLatin1String("R"))
                    addRefusalRow(r);
            }
            fgData->autoSize(ColVisitDate, ColAdminBy);
            // The other location and the refusal comment show whole where there is room.
            fgData->fitToView(ColVisitDate, ColumnCount - 1);
            // Back to the header row, which means no entry is chosen: UpdateControls then leaves
            // Edit and Delete disabled until the user picks a row.
            fgData->setRow(0);
            // The newest visit first, a month or a year among the days; tests of one day by name.
            fgData->setComparer([this](int a, int b) {
                const int byDate = CompareNewestFirst(fgData->textMatrix(a, ColVisitDate), fgData->textMatrix(b, ColVisitDate));
                return byDate != 0 ? byDate
                                   : zv::text::asciiCompareNoCase(fgData->textMatrix(a, ColTest), fgData->textMatrix(b, ColTest));
            });
            if (fgData->rows() > 1)
                fgData->sort(ColVisitDate, zv::grid::SortOrder::Custom);
        }
        // Called a second time because the call above saw the emptied list.
        UpdateControls();
        HighlightVisitRows();
    });
}

// Turns one "S" record into a row. The refusal columns stay empty, and an empty ColRefusalIen is
// how Add and Delete tell a skin test from a refusal.
void keptavSK::addSkinTestRow(const SkinTestRecord &r)
{
    QStringList cells(ColumnCount);
    cells[ColVisitDate] = r.piece(2);
    cells[ColVFileIen] = r.piece(3);
    cells[ColOtherLocation] = r.piece(4);
    cells[ColResult] = ProperCaseJoined(r.piece(5));
    cells[ColReading] = r.piece(6);
    cells[ColReadDate] = r.piece(7);
    // Must follow the read date's assignment above, since a test without a result shows no read
    // date. UpdateControls relies on the word "Pending" as well.
    if (cells[ColResult].isEmpty()) {
        cells[ColResult] = QStringLiteral("Pending");
        cells[ColReadDate].clear();
    }
    cells[ColTest] = r.piece(8);
    cells[ColTestIen] = r.piece(9);
    cells[ColAge] = r.piece(10);
    cells[ColAdminByIen] = r.sub(11, 1);
    cells[ColAdminBy] = r.sub(11, 2);
    cells[ColReaderIen] = r.sub(12, 1);
    cells[ColReader] = r.sub(12, 2);
    cells[ColVisitIen] = r.piece(13);
    cells[ColVisitCat] = r.piece(14);
    cells[ColLocked] = r.piece(16);
    // For visit category "E" a reading of 0 is shown as blank; in other categories the 0 stays.
    if (cells[ColReading] == QLatin1String("0") && cells[ColVisitCat] == QLatin1String("E"))
        cells[ColReading].clear();
    // A free-text location takes the place of the coded one, and the location number stays empty
    // so that the two never contradict each other.
    if (!cells[ColOtherLocation].isEmpty()) {
        cells[ColLocationIen].clear();
        cells[ColLocation] = cells[ColOtherLocation];
    } else {
        cells[ColLocationIen] = r.sub(15, 1);
        cells[ColLocation] = r.sub(15, 2);
    }
    const int row = fgData->addRow(cells);
    // The key is made of visit and test: visit 501 and test 12 give "S^501^12". It differs from
    // the "S^<entry>" keys Add gives the form, so the two must not be compared.
    fgData->setRowData(row, QStringLiteral("S^") + r.piece(13) + caret + r.piece(9));
}

// Turns one "R" record into a row. A refusal has no visit or V file number here; Edit recognises
// it by the empty visit, and visit details stay disabled for it.
void keptavSK::addRefusalRow(const SkinTestRecord &r)
{
    QStringList cells(ColumnCount);
    cells[ColVisitDate] = r.piece(9);
    cells[ColResult] = ProperCaseJoined(r.piece(11));
    cells[ColTest] = r.piece(6);
    cells[ColTestIen] = r.piece(5);
    cells[ColRefusalIen] = r.piece(2);
    cells[ColComment] = r.piece(12);
    cells[ColLocked] = r.piece(10);
    cells[ColAdminByIen] = r.piece(7);
    cells[ColAdminBy] = r.piece(8);
    const int row = fgData->addRow(cells);
    fgData->setRowData(row, QStringLiteral("R^") + r.piece(2));
    fgData->setColHidden(ColComment, false);
}

void keptavSK::UpdateControls()
{
    // An ended control's host objects are gone: nothing asks them.
    if (isTerminated())
        return;
    const bool patient = dfn() > 0;
    cmd[0]->setEnabled(patient && CanEdit(true));
    const bool row = fgData->row() > 0;
    const bool locked = cell(ColLocked) == QLatin1String("1");
    // A locked entry may still be edited while its result is pending, so that the result can be
    // entered later; once it has one, the lock holds. Delete has no such exception.
    cmd[1]->setEnabled(row && (!locked || EqualsNoCase(cell(ColResult), QStringLiteral("Pending"))));
    cmd[2]->setEnabled(row && !locked);
    cmdPrintRecord->setEnabled(patient);
    mnuVisitDetail->setEnabled(row && !cell(ColVisitIen).isEmpty());
    // The menu copies the buttons' state, so a new rule needs to be added only to the buttons.
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
}

void keptavSK::HighlightVisitRows()
{
    HighlightActiveVisitRows(*fgData, ColVisitIen, ColVisitDate);
}

// Common entry for the buttons and the menu, with 0, 1 and 2 for Add, Edit and Delete. The right
// to edit is checked again here, whatever state the button was in.
void keptavSK::mnuCmd_Click(int Index)
{
    m_life.run(tavSkinTestModule, QStringLiteral("mnuCmd_Click"), [&] {
        if (!CanEdit(false))
            return;
        // A delete of a row whose earlier delete went unanswered says that itself.
        if (Index != 2 && !mayRunCommand())
            return;
        if (Index == 0)
            Add();
        else if (Index == 1)
            Edit();
        else if (Index == 2)
            Delete();
    });
}

bool keptavSK::mayRunCommand()
{
    if (SessionGone()) {
        // Signed on from the box or not, this command read nothing: it is the user's to do again.
        TellNotConnected();
        return false;
    }
    // The reload may rebuild the rows, which is why Edit checks for a chosen row after this and
    // Delete looks its row up by key.
    if (m_loadOwed) {
        RefreshGrid();
        if (isTerminated())
            return false;
    }
    return true;
}

void keptavSK::Add()
{
    // The form is a child of the control and goes with it if the control is destroyed while the
    // form is open; the QPointer notices that.
    QPointer<frmSkinTest> form = new frmSkinTest(this);
    form->m_sVFileIEN.clear();
    QStringList known;
    for (int row = 1; row < fgData->rows(); ++row) {
        const QString refusal = fgData->textMatrix(row, ColRefusalIen);
        // Entry 345 becomes "S^345" and refusal 78 becomes "R^78", the form that setKnownEntries
        // expects.
        known << (refusal.isEmpty() ? QStringLiteral("S^") + fgData->textMatrix(row, ColVFileIen) : QStringLiteral("R^") + refusal);
    }
    form->setKnownEntries(known);
    // False means the control has gone and its child form with it, so there is nothing left to
    // delete and no member may be used.
    if (!runForm(*form))
        return;
    delete form.data();
}

bool keptavSK::runForm(frmSkinTest &Form)
{
    QPointer<frmSkinTest> form(&Form);
    if (!m_forms.whileOpen(Form, [&] { form->Execute(); }))
        return false;
    // The form is tested first, as it may have been destroyed while open. The list is read here
    // only after a lost reply.
    if (form && form->readAgain() && !isTerminated())
        RefreshGrid();
    return true;
}

// Copies the chosen row into the form's public fields before runForm, because Execute sets the
// form up from them. The values are taken as the grid shows them, "Pending" included.
void keptavSK::Edit()
{
    if (fgData->row() <= 0)
        return;
    QPointer<frmSkinTest> form = new frmSkinTest(this);
    form->m_sVisitDate = cell(ColVisitDate);
    form->m_sResults = cell(ColResult);
    form->m_sReading = cell(ColReading);
    form->m_sDateRead = cell(ColReadDate);
    form->m_sReaderName = cell(ColReader);
    form->m_sProvName = cell(ColAdminBy);
    form->m_sTestIEN = cell(ColTestIen);
    form->m_sTestName = cell(ColTest);
    form->m_sProvIEN = cell(ColAdminByIen);
    form->m_sReaderIEN = cell(ColReaderIen);
    form->m_sVisitIEN = cell(ColVisitIen);
    // A refusal has no visit number, so its own number goes into the field; a skin test gives its
    // V file number.
    form->m_sVFileIEN = form->m_sVisitIEN.isEmpty() ? cell(ColRefusalIen) : cell(ColVFileIen);
    form->m_sVisitCat = cell(ColVisitCat);
    form->m_sLocName = cell(ColLocation);
    form->m_sLocIEN = cell(ColLocationIen);
    form->m_sOtherLocation = cell(ColOtherLocation);
    if (!runForm(*form))
        return;
    delete form.data();
}

// Works in stages: settle an earlier unanswered delete if the session is still gone, check who may
// delete, ask the user, send the call, then deal with its outcome. Boxes and calls let other
// events in, so after them the control, the patient and the row are checked again before going on.
void keptavSK::Delete()
{
    if (fgData->row() <= 0)
        return;
    // Key, numbers and words are copied before the first box or call, since the chosen row can
    // change while one is open.
    const QString key = fgData->rowData(fgData->row()).toString();
    const QString refusal = cell(ColRefusalIen);
    const QString vfile = cell(ColVFileIen);
    const QString test = cell(ColTest);
    const QString what = (refusal.isEmpty() ? QStringLiteral("the ") : QStringLiteral("the refusal of the ")) + test
        + QStringLiteral(" skin test");
    if (SessionGone() && m_deletesUnsure.contains(key)) {
        // The earlier delete may well have gone: nothing is asked or sent before the server tells.
        const KeptContext kept(this);
        // When this ends the command, the key stays in m_deletesUnsure, so the next Delete without
        // a session asks again instead of sending a second delete.
        if (!zv::TellGone(zvVaccination::UnsureWhileGoneText(
                what, QStringLiteral("was deleted"), QStringLiteral("the list shows whether it is still on file")), QStringLiteral("Not Connected")))
            return;
        if (kept.ownerGone())
            return;
        const ReadBack found = ReadBackSkinTestEntry(kept.DFN(), !refusal.isEmpty(), refusal.isEmpty() ? vfile : refusal);
        m_deletesUnsure.removeAll(key);
        // Missing is the good outcome here: the entry is no longer on file, so the earlier delete
        // did take effect.
        zvVaccination::TellStanding(kept, LostDeleteText(found, what), found == ReadBack::Missing,
                                    zvVaccination::DeleteStands(found, what, QStringLiteral("the patient's skin tests")));
        if (!kept.ownerGone())
            RefreshGrid();
        return;
    }
    if (!mayRunCommand() || FindRowAgain(*fgData, key) <= 0)
        return;
    const KeptContext kept(this);
    // Only a skin test belongs to a visit whose primary provider can be asked for; a refusal goes
    // straight to the question.
    if (refusal.isEmpty()) {
        const RpcReply primary = RunRPCReply(QStringLiteral("TAVVPRV PRIPRV"), cell(ColVisitIen));
        // A failed call's box is a door: the host may have taken another patient, or the list
        // reloaded behind it.
        if (kept.ownerGone())
            return;
        if (primary.failed && !kept.goOn(QStringLiteral("the error box was open"), QStringLiteral("nothing was deleted")))
            return;
        // The list may have been rebuilt during the call, and the cells read below must be those
        // of this entry.
        if (FindRowAgain(*fgData, key) <= 0)
            return;
        const QString &reply = primary.text;
        if (!MayDeleteEntry(cell(ColAdminByIen), reply)) {
            // Without the visit's primary provider the rule cannot allow it; the box of the
            // failed call or of the server's refusal said why, and one naming no provider
            // would mislead.
            if (primary.failed || CheckRPCError(reply, QString()))
                return;
            // The provider's name is the second piece of the reply: "12^NAME" shows NAME.
            ErrorBox(QStringLiteral("To delete the skin test, you must either be the person that entered it or be designated as "
                                    "the primary provider for the visit.\r\n\r\nPrimary Provider: ")
                         + GetPiece(reply, caret, 2) + QStringLiteral("\r\nAdministered By: ") + cell(ColAdminBy),
                     QStringLiteral("Cannot Delete"));
            return;
        }
    }
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the ") + test + QStringLiteral(" skin test?"),
                    QStringLiteral("Remove Skin Test?")))
        return;
    // The entry confirmed, of the patient it was asked for, found again by its key: gone
    // meanwhile, nothing is deleted.
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted"))
        || FindRowAgain(*fgData, key) <= 0)
        return;
    // One of the two numbers is always empty: skin test 345 is sent as "345^", refusal 78 as
    // "^78".
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVSK DEL"), vfile + caret + refusal);
    if (kept.ownerGone())
        return;
    // Looks the entry up on the server by the same number that was sent; both the unanswered and
    // the refused delete below use it.
    const auto readBack = [&] { return ReadBackSkinTestEntry(kept.DFN(), !refusal.isEmpty(), refusal.isEmpty() ? vfile : refusal); };
    if (reply.unknown()) {
        // The server may have deleted it: the patient's list tells, and is shown again. With the
        // session gone it tells once signed on; until then a Delete again sends nothing.
        const ReadBack first = readBack();
        const std::optional<ReadBack> found = zvVaccination::ReadAgainOnceSignedOn(first, LostDeleteText(first, what), readBack);
        // Without an answer the key is remembered before the refresh below: a load that succeeds
        // clears it again, one that fails leaves it for the next Delete.
        if (!found)
            m_deletesUnsure << key;
        else
            zvVaccination::TellStanding(kept, LostDeleteText(*found, what), *found == ReadBack::Missing,
                                        zvVaccination::DeleteStands(*found, what, QStringLiteral("the patient's skin tests")));
        if (!kept.ownerGone())
            RefreshGrid();
        return;
    }
    // Not sent, the session being gone: its box said so, and the entry stays as it is.
    if (reply.failed && SessionGone())
        return;
    // A call that never reached the server deleted nothing: the entry is still there.
    if (reply.failed) {
        ErrorBox(zvVaccination::UnsentDeleteText(what), QStringLiteral("Unable to Delete"));
        return;
    }
    // Code 0 means the delete was accepted. The row is not removed here; the server's event brings
    // the list up to date.
    if (RPCErrorCode(reply.text) == 0)
        return;
    SetStatus(QString());
    if (zvVaccination::TellRefusedDelete(reply.text, QStringLiteral("Unable to Delete"), what, readBack) && !kept.ownerGone())
        RefreshGrid();
}

void keptavSK::cmdPrintRecord_Click()
{
    RunReported(tavSkinTestModule, QStringLiteral("cmdPrintRecord_Click"), [&] {
        // The argument is the patient number followed by "^2", so patient 7 is sent as "7^2". An
        // empty report opens no window.
        const QString report = RunRPCText(QStringLiteral("TAVVIMM PRINT"), QString::number(dfn()) + QStringLiteral("^2"));
        if (!report.isEmpty())
            ShowReport(report, QStringLiteral("Print Record"));
    });
}

void keptavSK::mnuVisitDetail_Click()
{
    RunReported(tavSkinTestModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        // Row 0 is the header and has no visit to show.
        if (fgData->row() > 0)
            VisitDetail(cell(ColVisitIen));
    });
}

void keptavSK::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lbl0, 30);
    // At 96 dots per inch this puts the button 168 pixels from the left, 69 wide and 24 high.
    cmdPrintRecord->setGeometry(px(2520), px(80), px(1035), px(360));
    PlaceCommandButtons(this, {cmd[2], cmd[1], cmd[0]}, 80, 360);
    PlaceGridUnderStrip(this, fgData);
}

} // namespace KepTavSkinTest
