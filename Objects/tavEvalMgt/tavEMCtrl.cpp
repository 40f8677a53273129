/*
 * Shows the evaluation and management levels of one visit as a table with check boxes, and stores
 * or removes CPT entries on the server as rows are ticked. LoadServices fills the type list, whose
 * selection runs lstType_Click to build the table and tick what the visit holds. Clicks and typed
 * minutes reach the server through addEntry and deleteEntry. A handler keeps its patient and visit
 * in a KeptContext and compares m_builds, raised at each rebuild, after calls or boxes during
 * which either may change. A step whose outcome is unknown is kept in m_owed, and settleOwed
 * finishes it after a later read.
 */
#include "Objects/tavEvalMgt/tavEMCtrl.h"

#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/tavEvalMgt/EMCodeTable.h"
#include "Objects/tavEvalMgt/EMServiceRecord.h"
#include "Objects/tavEvalMgt/frmLongName.h"
#include "common/host/IJEX.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

namespace KepTavEM {

using namespace modShared;
using namespace Qt::StringLiterals;
using zv::crlf;

namespace {

// Compared exactly with a row's description to choose its pair of codes: 99291 and 99292 on a
// match, 99289 and 99290 otherwise. The table's description text must therefore stay equal to this
// one.
const QString criticalCare = u"Critical Care"_s;
// How a command that stops is told, after a door that asked nothing of its own.
const QString storingLevel = u"the level of service was being stored"_s;
// Has no closing full stop because levelsHeld and minutesHeld append a clause to it, such as ", so
// that visit holds 99213".
const QString nothingMore = u"nothing more was stored or removed"_s;
// tableKind knows a minutes table by this header alone, compared exactly, so the time caption that
// the table supplies must be the same text.
const QString minutesCaption = u"Physician (minutes)"_s;
// Added to the typed minutes to make the stored narrative, "75" giving "75 MINUTES", and searched
// for when the narrative is read back, so that the cell shows "75" again. The leading space
// belongs to the suffix: without it the cell would keep a trailing blank.
const QString minutesSuffix = u" MINUTES"_s;

// 0 stands for no patient: LoadServices then stops with an empty list, and owedHere does not
// match.
int patientDfn()
{
    return HostPatient ? HostPatient->DFN() : 0;
}

// 0 stands for no visit: lstType_Click then reads no services and leaves the rows without ticks.
int visitIen()
{
    return HostEncounter ? HostEncounter->VisitIEN() : 0;
}

QString piece(const QString &Text, int N)
{
    return GetPiece(Text, u"^"_s, N);
}

// The office-visit and consultation levels a new exclusive level replaces.
bool isReplacedLevel(int Code)
{
    // The bounds are exclusive, so the ranges are 99201 to 99215, 99241 to 99245 and 99271 to
    // 99275. A code that is not a number reaches this as 0 from toInt and matches none of them,
    // which the callers that pass Code.toInt() unchecked rely on.
    return (Code > 99200 && Code < 99216) || (Code > 99240 && Code < 99246) || (Code > 99270 && Code < 99276);
}

// The add-on's quantity in a minutes row's code text ("99291, 99292 x 2", "99292 x 2"), "" when none.
QString addOnQuantity(const QString &Codes)
{
    // In "99291, 99292 x 2" the separator is found at 12, and skipping its three characters leaves
    // "2".
    const qsizetype times = Codes.indexOf(u" x "_s);
    return times < 0 ? QString() : Codes.mid(times + 3);
}

// Codes joined for a sentence: "99213", "99213 and 99203", "99213, 99203 and 99245".
QString joinCodes(const QStringList &Codes)
{
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    if (Codes.size() < 2)
        return Codes.value(0);
    return QStringList(Codes.mid(0, Codes.size() - 1)).join(u", "_s) + u" and "_s + Codes.last();
}

// Minutes as typed: a whole or decimal number, nothing after it.
std::optional<double> readMinutes(const QString &Text)
{
    // "45", "1.5", ".5" and "-5" match, while "45 min", "1e3" and an empty text do not. A sign is
    // let through here, and the caller refuses what is not above zero.
    static const QRegularExpression number(u"^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"_s);
    if (!number.match(Text).hasMatch())
        return std::nullopt;
    return Text.trimmed().toDouble();
}

// Sets a column's width, never narrower than its header needs to show whole in the style and
// font at hand ("History and Exam", "Approx. Time"); a column hidden by width 0 stays hidden.
void setColWidthForHeader(zv::grid::Grid &grid, int col, int twips)
{
    // The header's need is measured in pixels and converted, because grid widths are kept in
    // twips. A width of 0 skips this step, or a hidden column would open again to the width of its
    // header.
    if (twips > 0)
        twips = std::max(twips, grid.pixelsToTwips(grid.horizontalHeader()->sectionSizeHint(col)));
    grid.setColWidth(col, twips);
}

// What a tick while the session is gone leaves the user to do, naming the host's way back
// ("Session > Sign On Again...") where it names one.
QString signOnFirst()
{
    return u"Sign on again"_s + HostSignOnWay() + u": the table then shows the levels the visit holds, and the level can be chosen again."_s;
}

// The parent owns the label, as Qt does for child widgets, so the members that hold these pointers
// never delete them.
QLabel *label(QWidget *parent, const char *name, const char *caption)
{
    auto *l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Builds and wires the widgets only: keys are read in Initialize, and the patient and visit once
// Show is called. The signals are connected after the widgets have their first state, so setting
// them up runs no handler.
tavEMCtrl::tavEMCtrl(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavEMCtrl>>(this))
    , m_events(m_sessionSink)
{
    setObjectName(QStringLiteral("tavEMCtrl"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    QFont sans(QStringLiteral("MS Sans Serif"));
    sans.setPointSizeF(8.25);

    AppIcon = label(this, "AppIcon", "");
    AppIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(TwipsToPixels(this, 480)));
    Label1 = label(this, "Label1", "Evaluation and Management");
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    Label1->setFont(bold);
    lbl0 = label(this, "lbl(0)", "&Type of Service");
    lblLevel = label(this, "lblLevel", "&Level of Service");
    for (QLabel *l : {lbl0, lblLevel})
        l->setFont(sans);
    opt << new QRadioButton(QStringLiteral("&New Patient"), this) << new QRadioButton(QStringLiteral("&Established"), this);
    for (int i = 0; i < 2; ++i) {
        opt[i]->setObjectName(QStringLiteral("opt(%1)").arg(i));
        opt[i]->setFont(sans);
    }
    opt[0]->setChecked(true);
    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    SSSplitter1->setChildrenCollapsible(false);
    lstType = new QListWidget(SSSplitter1);
    lstType->setObjectName(QStringLiteral("lstType"));
    lstType->setAccessibleName(QStringLiteral("Type of Service"));
    lstType->setFont(sans);
    fgData = new zv::grid::Grid(SSSplitter1);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setSpaceClicksChecks(true);
    fgData->verticalHeader()->setDefaultSectionSize(fgData->fontMetrics().height() + 6);
    SSSplitter1->addWidget(lstType);
    SSSplitter1->addWidget(fgData);
    SSSplitter1->setSizes({TwipsToPixels(this, 2537), TwipsToPixels(this, 6808)});
    // With a buddy set, the mnemonics in the label captions work: Alt+T moves to the type list and
    // Alt+L to the grid.
    lbl0->setBuddy(lstType);
    lblLevel->setBuddy(fgData);

    mnuContextPopup = new QMenu(this);
    mnuContextPopup->setObjectName(QStringLiteral("mnuContextPopup"));
    mnuMenu0 = mnuContextPopup->addAction(QStringLiteral("&View CPT Long Name"));
    mnuMenu0->setObjectName(QStringLiteral("mnuMenu(0)"));

    setMinimumSize(TwipsToPixels(this, 4000), TwipsToPixels(this, 2000));
    resize(TwipsToPixels(this, 9465), TwipsToPixels(this, 4860));
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], lstType);
    setTabOrder(lstType, fgData);
    // The pair is one Tab stop, the chosen button; the arrows move between the two.
    const auto chosenTakesTab = [this] {
        // ClickFocus leaves a button out of the Tab order but still lets the mouse focus it. Both
        // buttons are set each time, since a change of choice toggles the two of them.
        for (QRadioButton *o : opt)
            o->setFocusPolicy(o->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    };
    for (QRadioButton *o : opt)
        connect(o, &QRadioButton::toggled, this, chosenTakesTab);
    // Run once by hand, because opt[0] was checked before the toggled signals were connected.
    chosenTakesTab();

    using zv::ui::guarded;
    // This signal also comes when code changes the current row. LoadServices blocks it while
    // clearing and filling the list, and lets it through for its final setCurrentRow, so that the
    // table is built once.
    connect(lstType, &QListWidget::currentRowChanged, this, guarded([this](int) { lstType_Click(); }));
    // clicked comes from the user and not from setChecked, so LoadServices can choose New or
    // Established without a rebuild of its own.
    for (QRadioButton *o : opt)
        connect(o, &QRadioButton::clicked, this, guarded([this](bool) { lstType_Click(); }));
    // Editing is refused except for the check box, and for the time column while the minutes table
    // is shown. The other cells hold table text or what the server reported.
    connect(fgData, &zv::grid::Grid::beforeEdit, this, [this](int, int Col, bool *Cancel) {
        *Cancel = !(Col == ColCheck || (Col == ColTime && tableKind() == Minutes));
    });
    connect(fgData, &zv::grid::Grid::afterEdit, this, [this](int Row, int Col) {
        // Tells fgData_Click that the grid has already flipped this row's box, which a click
        // elsewhere in the row does not do. That handler takes the value and resets it to -1, so
        // it counts for one click.
        if (Col == ColCheck)
            m_toggledRow = Row;
        // Blanks are no minutes: the cell is empty, and asks for the time as an empty one does.
        else if (Col == ColTime && tableKind() == Minutes && !cell(Row, ColTime).isEmpty() && minutesEmpty(Row))
            fgData->setTextMatrix(Row, ColTime, QString());
    });
    connect(fgData, &zv::grid::Grid::cellClicked, this, guarded([this](int, int) { fgData_Click(); }));
    connect(fgData, &zv::grid::Grid::validateEdit, this, [this](int Row, int Col, const QString &Text, bool *Cancel) {
        // An exception must not leave a slot called by Qt. *Cancel keeps whatever ApplyCareMinutes
        // had set by then.
        try {
            ApplyCareMinutes(Row, Col, Text, Cancel);
        } catch (...) {
        }
    });
    connect(fgData, &zv::grid::Grid::beforeRowColChange, this,
            guarded([this](int OldRow, int OldCol, int NewRow, int NewCol, bool *Cancel) {
                fgData_BeforeRowColChange(OldRow, OldCol, NewRow, NewCol, Cancel);
            }));
    connect(fgData, &zv::grid::Grid::mouseReleased, this,
            guarded([this](Qt::MouseButton Button, int Row, int) { fgData_MouseUp(Button, Row); }));
    connect(mnuMenu0, &QAction::triggered, this, guarded([this](bool) { mnuMenu_Click(0); }));
    connect(SSSplitter1, &QSplitter::splitterMoved, this, [this](int, int) { layoutControls(); });
    // The splitter places the grid only once it is shown, after the first layout: the level
    // label follows the grid, or it stands over "Type of Service".
    fgData->installEventFilter(this);
}

// Terminate may have been called already. markTerminated lets only the first call through, so this
// one then does nothing.
tavEMCtrl::~tavEMCtrl()
{
    Terminate();
}

// Must come before Show, because SetupGrid creates the columns and headers that the later code
// fills and reads. The context is connected after the try block, so an error in the setup is
// reported and the control still follows the patient and visit.
void tavEMCtrl::Initialize()
{
    try {
        m_life.holdObjects();
        CheckSecurity(QStringLiteral("TAV DISABLE E&M EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
        AppIcon->setToolTip(VersionText());
        // Two keys are asked for in one call and answered by position: "1^0" suppresses the
        // hospital types and keeps the emergency ones. Without a user the text is empty and both
        // flags stay false.
        const QString keys = HostUser ? HostUser->HasKeys(QStringLiteral("@TAV E&M SUPPRESS HOSP CODES^@TAV E&M SUPPRESS ER CODES"))
                                      : QString();
        m_bSuppressHosp = piece(keys, 1) == QLatin1String("1");
        m_bSuppressER = piece(keys, 2) == QLatin1String("1");
        SetupGrid();
        m_events.add(QStringLiteral("NOTIFY.VEM"));
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("UserControl_Initialize"));
    }
    m_life.connectContext();
}

void tavEMCtrl::SetupGrid()
{
    GridRedrawPause pause(*fgData);
    fgData->clear();
    fgData->setCols(ColumnCount);
    // Row 0 is the header and levels start at row 1. Elsewhere a current row below 1 therefore
    // means that no level is chosen, and setRow(0) is used to leave the table with none.
    fgData->setRows(1);
    fgData->setFixedRows(1);
    fgData->setFixedCols(0);
    // These captions are more than display text: tableKind reads the description and time headers
    // to decide how a click is handled.
    fgData->setHeaders({QString(), u"History and Exam"_s, u"Complexity"_s, u"Approx. Time"_s, u"CPT Codes"_s, u"VCPT ien"_s});
    fgData->setHeaderAccessibleName(ColCheck, u"Selected"_s);
    // Widths in twips for the first five columns. The sixth holds the IENs of the stored entries,
    // which the handlers need and the user does not, and is hidden below.
    const int widths[] = {300, 1000, 1000, 1000, 700};
    for (int c = 0; c < 5; ++c)
        setColWidthForHeader(*fgData, c, widths[c]);
    fgData->setColAlignment(ColCode, Qt::AlignLeft | Qt::AlignVCenter);
    fgData->setColHidden(ColVcptIen, true);
    fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgData->setSelectionMode(QAbstractItemView::SingleSelection);
}

// m_bShown is set before the load because EncounterCommitted returns at once while it is false.
// The refresh event is added last, so it cannot ask for a load before the first one has been made.
void tavEMCtrl::Show()
{
    if (m_life.isTerminated())
        return;
    m_bShown = true;
    try {
        EncounterCommitted();
        m_events.add(RefreshEvent);
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("UserControl_Show"));
    }
}

void tavEMCtrl::PatientCommitted()
{
    if (!m_bShown || m_life.isTerminated())
        return;
    // The tables follow the patient as well (new or established, the age): a host that keeps
    // the visit commits no encounter, so the load comes from here. It waits until the host's
    // notices are through, and a host that commits the visit too has reloaded by then.
    QTimer::singleShot(0, this, [this] {
        // LoadServices notes the patient it loaded, so an equal number means that an encounter
        // commit has done the work in the meantime. Giving the timer this control as its context
        // also drops the call if the control is destroyed first.
        if (m_bShown && !m_life.isTerminated() && patientDfn() != m_loadedDfn)
            LoadServices();
    });
}

void tavEMCtrl::EncounterCommitted()
{
    if (m_bShown && !m_life.isTerminated())
        LoadServices();
}

// Handles two events: a refresh reloads everything, and "NOTIFY.VEM" takes over the visit named in
// the stub and brings the control forward. Errors stop here and do not travel back to the sender
// of the event.
void tavEMCtrl::EventCallback(const QString &EventType, const QString &EventStub)
{
    if (m_life.isTerminated())
        return;
    try {
        if (IsRefreshEvent(EventType)) {
            LoadServices();
        } else if (EventType == QLatin1String("NOTIFY.VEM")) {
            bool ok = false;
            // A stub such as "A^VSIT=123^B" is cut at "VSIT=", leaving "123^B", and then at the
            // caret, leaving 123. Without a number ok is false and the host's visit is left as it
            // is.
            const int visit = piece(GetPiece(EventStub, QStringLiteral("VSIT="), 2), 1).toInt(&ok);
            if (ok && HostEncounter) {
                // Has a try of its own so that the control is still activated when the host does
                // not take the visit.
                try {
                    HostEncounter->SetVisitIEN(visit);
                } catch (...) {
                }
            }
            ActivateInHost();
        }
    } catch (...) {
    }
}

void tavEMCtrl::ActivateInHost()
{
    try {
        if (HostJEX)
            HostJEX->ActivateControl(this);
    } catch (...) {
    }
}

// Reads whether the patient is new and which clinic the visit belongs to, fills the type list from
// that, and selects the first type, which builds the table. Each server call can let other
// handlers run, so the load gives way when m_builds has moved on: a later load or rebuild is then
// in charge.
void tavEMCtrl::LoadServices()
{
    try {
        // With the session gone nothing can be read (the host would refuse every call with a
        // box): the types and ticks shown stay while they are this patient's and visit's, and
        // the REFRESH of the next sign-on loads them again.
        if (SessionGone()) {
            if (patientDfn() != m_loadedDfn || visitIen() != m_loadedVisit) {
                // Raising the count makes handlers still waiting behind a call or box stop at
                // their next check, before they write to rows that no longer exist.
                ++m_builds;
                fgData->setRows(1);
                const QSignalBlocker quiet(lstType);
                lstType->clear();
                m_loadedDfn = m_loadedVisit = 0;
            }
            return;
        }
        const bool enabled = PrepareEncounter(12) && CanEdit(true);
        // The control can have been terminated by the time the two calls above return, and its
        // widgets are then left alone.
        if (m_life.isTerminated())
            return;
        fgData->setEnabled(enabled);
        for (QRadioButton *o : opt)
            o->setEnabled(enabled);
        ++m_builds;
        fgData->setRows(1);
        {
            const QSignalBlocker quiet(lstType);
            lstType->clear();
        }
        const int dfn = patientDfn();
        // Noted before the server is asked, and also when there is no patient, so that
        // PatientCommitted and the session check above compare with what the table now stands for.
        m_loadedDfn = dfn;
        m_loadedVisit = visitIen();
        if (dfn == 0)
            return;
        QPointer<tavEMCtrl> self(this);
        const int build = m_builds;
        const QString first = RunRPC(QStringLiteral("TAVUTL FIRVIS"), QString::number(dfn));
        if (!self || build != m_builds)
            return;
        // A reply of "1" chooses New Patient and any other reply Established. This must come
        // before the first type is selected, because lstType_Click picks the table by the chosen
        // button.
        opt[first == QLatin1String("1") ? 0 : 1]->setChecked(true);
        const int visit = visitIen();
        // The clinic is asked for only when there is a visit. With none, the types are chosen with
        // an empty clinic.
        const QString clinic = visit >= 1 ? RunRPC(QStringLiteral("TAVUTL VCLN"), QString::number(visit)) : QString();
        if (!self || build != m_builds)
            return;
        const bool inpatient = HostEncounter && HostEncounter->Inpatient();
        {
            const QSignalBlocker quiet(lstType);
            lstType->addItems(EMServiceTypes(inpatient, clinic, m_bSuppressHosp, m_bSuppressER));
        }
        // The signals are on again here, so this selection runs lstType_Click and the table is
        // built and ticked.
        if (lstType->count() > 0)
            lstType->setCurrentRow(0);
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("LoadServices"));
    }
}

// Reads the kind from the headers that lstType_Click has just set. In an Exclusive table a new
// level replaces the stored one, in a Minutes table the typed time decides the codes, and in an
// Open table each row is stored and removed on its own. The description header is tested first, so
// it wins over the time caption.
tavEMCtrl::TableKind tavEMCtrl::tableKind() const
{
    const QString first = fgData->header(ColDescription);
    for (const char *exclusive : {"Preventive Medicine", "Consultation", "History and Exam"}) {
        if (EqualsNoCase(first, QString::fromLatin1(exclusive)))
            return Exclusive;
    }
    return fgData->header(ColTime) == minutesCaption ? Minutes : Open;
}

QString tavEMCtrl::cell(int Row, int Col) const
{
    return fgData->textMatrix(Row, Col);
}

bool tavEMCtrl::minutesEmpty(int Row) const
{
    return cell(Row, ColTime).trimmed().isEmpty();
}

bool tavEMCtrl::isChecked(int Row) const
{
    return fgData->cellChecked(Row, ColCheck) == zv::grid::CheckState::Checked;
}

void tavEMCtrl::setChecked(int Row, bool Checked)
{
    fgData->setCellChecked(Row, ColCheck, Checked ? zv::grid::CheckState::Checked : zv::grid::CheckState::Unchecked);
}

// Works in two stages: the rows are built from the code table for the type, the New or Established
// choice and the age, and then the visit's services are read and the matching rows ticked. It also
// runs for a click on New Patient or Established and from rebuildSoon, so it has to start from a
// clean table each time.
void tavEMCtrl::lstType_Click()
{
    try {
        ++m_builds;
        const QPointer<tavEMCtrl> self(this);
        const int build = m_builds;
        const QString type = lstType->currentItem() ? lstType->currentItem()->text() : QString();
        {
            GridRedrawPause pause(*fgData);
            // The previous type may have changed the captions, hidden columns by width 0 or
            // centred them. All of it goes back to the defaults before the new table applies its
            // own, or tableKind would judge this table by the last one's headers.
            fgData->setHeader(ColDescription, u"History and Exam"_s);
            fgData->setHeader(ColTime, u"Approx. Time"_s);
            fgData->fitRowHeights(ColDescription, ColCode);
            setColWidthForHeader(*fgData, ColComplexity, 1000);
            setColWidthForHeader(*fgData, ColTime, 1000);
            setColWidthForHeader(*fgData, ColCode, 700);
            fgData->setColAlignment(ColTime, Qt::AlignLeft | Qt::AlignVCenter);
            fgData->setColAlignment(ColCode, Qt::AlignLeft | Qt::AlignVCenter);
            fgData->setWordWrap(false);
            const double age = HostPatient ? HostPatient->Age() : 0;
            // The age is 0 when there is no patient. The second argument is true for Established,
            // so the same type can give a different table for each button.
            if (const std::optional<EMTable> table = FindEMTable(type, opt[1]->isChecked(), age)) {
                fgData->setHeader(ColDescription, table->caption);
                if (!table->timeCaption.isEmpty())
                    fgData->setHeader(ColTime, table->timeCaption);
                for (QRadioButton *o : opt)
                    o->setVisible(table->showsOptions);
                for (const int c : table->hidden)
                    fgData->setColWidth(c, 0);
                const bool minutes = type == OtherErServices;
                if (minutes) {
                    setColWidthForHeader(*fgData, ColTime, 1900);
                    setColWidthForHeader(*fgData, ColCode, 1700);
                    // The description gets what the other columns leave, and at least 1000 twips.
                    // With a viewport of 6000 twips and columns of 300, 1900 and 1700, that is
                    // 2100.
                    const int rest = fgData->pixelsToTwips(fgData->viewport()->width()) - fgData->colWidth(ColCheck)
                                     - fgData->colWidth(ColTime) - fgData->colWidth(ColCode);
                    setColWidthForHeader(*fgData, ColDescription, std::max(rest, 1000));
                    fgData->setColAlignment(ColTime, Qt::AlignCenter);
                    fgData->setColAlignment(ColCode, Qt::AlignCenter);
                    fgData->setWordWrap(true);
                }
                // One more than the number of levels, for the header row. Row r therefore shows
                // levels[r - 1].
                fgData->setRows(int(table->levels.size()) + 1);
                fgData->setEditable(true);
                for (int r = 1; r <= table->levels.size(); ++r) {
                    const EMLevel &level = table->levels[r - 1];
                    fgData->setCellChecked(r, ColCheck, zv::grid::CheckState::Unchecked);
                    fgData->setTextMatrix(r, ColDescription, level.description);
                    fgData->setTextMatrix(r, ColComplexity, level.complexity);
                    fgData->setTextMatrix(r, ColTime, level.time);
                    fgData->setTextMatrix(r, ColCode, level.code);
                }
                if (minutes) {
                    fgData->fitRowHeights(ColDescription, ColDescription);
                    fgData->autoSize(ColDescription, ColDescription);
                } else {
                    fgData->autoSize(table->fitFirst, table->fitLast);
                }
                fgData->setRow(0);
            }
            // An IEN left over from the table shown before would make a click on the row remove
            // that entry, so the column is emptied before the services are read.
            for (int r = 1; r < fgData->rows(); ++r)
                fgData->setTextMatrix(r, ColVcptIen, QString());
        }
        // For these four types the visit's services are not read, so their rows start without
        // ticks even when a code is already stored.
        for (const char *never : {"Confirmatory Consult", "Observation Inpatient Care", "Follow-up Inpatient Consult",
                                  "Subsequent Hospital Care"}) {
            if (EqualsNoCase(type, QString::fromLatin1(never))) {
                fgData->autoSize(ColDescription, ColComplexity);
                return;
            }
        }
        const int visit = visitIen();
        // Gone, the visit's services cannot be read: the table shows no tick it cannot know.
        if (visit == 0 || SessionGone())
            return;
        bool failed = false;
        // The argument names patient and visit by position: patient 25 and visit 310 give
        // "25^^310^MEDICAL".
        const QString reply = RunRPCText(QStringLiteral("TAVVCPT GET"),
                                         QStringLiteral("%1^^%2^MEDICAL").arg(patientDfn()).arg(visit), &failed);
        // Another type may have been selected while the call ran. Its own run has filled the grid
        // by then, and this reply would tick the wrong rows.
        if (!self || build != m_builds)
            return;
        // The visit is read again: a change of it whose outcome was not known is finished from
        // what it holds, once the handlers running now have returned.
        if (!failed && owedHere())
            QTimer::singleShot(0, this, [this] { settleOwed(); });
        GridRedrawPause pause(*fgData);
        for (const EMServiceRecord &record : EMServiceRecord::fromReply(reply)) {
            // Remembers the code of each entry read, so that a later removal, which is given only
            // an IEN, can name the code to the user.
            if (!record.vcptIen.isEmpty())
                m_entryCodes.insert(record.vcptIen, record.code);
            // A record without a code (a short line) matches no level.
            if (record.code.isEmpty())
                continue;
            for (int r = 1; r < fgData->rows(); ++r) {
                const QString description = cell(r, ColDescription);
                const bool care = description == criticalCare;
                const bool transport = description.contains(u"Interfacility Transport"_s);
                const QString firstCode = care ? u"99291"_s : u"99289"_s;
                const QString addCode = care ? u"99292"_s : u"99290"_s;
                if (cell(r, ColCode) == record.code) {
                    setChecked(r, true);
                    fgData->setTextMatrix(r, ColVcptIen, record.vcptIen);
                    fgData->setRow(r);
                } else if ((care || transport) && (record.code == firstCode || record.code == addCode)) {
                    // "75 MINUTES" is cut at the suffix and shows "75". A narrative without the
                    // suffix is shown whole.
                    const qsizetype cut = record.narrative.indexOf(minutesSuffix);
                    fgData->setTextMatrix(r, ColTime, cut < 0 ? record.narrative : record.narrative.left(cut));
                    setChecked(r, true);
                    fgData->setRow(r);
                    const QString old = cell(r, ColVcptIen);
                    if (record.code == firstCode) {
                        // The records may come with the add-on first. The cell then already reads
                        // "99291, 99292 x 2", and writing the first code alone would lose the
                        // add-on.
                        if (!cell(r, ColCode).startsWith(firstCode))
                            fgData->setTextMatrix(r, ColCode, firstCode);
                        // A minutes row holds two IENs as "first^add-on", each half written
                        // without touching the other. First code 501 and then add-on 502 give
                        // "501^" and "501^502"; in the other order they give "^502" and "501^502".
                        fgData->setTextMatrix(r, ColVcptIen, record.vcptIen + u'^' + piece(old, 2));
                    } else {
                        fgData->setTextMatrix(r, ColCode, firstCode + u", "_s + addCode + u" x "_s + record.quantity);
                        fgData->setTextMatrix(r, ColVcptIen, piece(old, 1) + u'^' + record.vcptIen);
                    }
                }
            }
        }
        // An add-on code stored without its first code shows alone: the row shows what the
        // visit holds.
        for (int r = 1; r < fgData->rows(); ++r) {
            const QString entries = cell(r, ColVcptIen);
            // "^502" means that only the add-on is stored. The loop above wrote "99291, 99292 x 2"
            // for it, which becomes "99292 x 2" here.
            if (entries.contains(u'^') && piece(entries, 1).isEmpty() && !piece(entries, 2).isEmpty())
                fgData->setTextMatrix(r, ColCode, minutesCodes(r, false, true, addOnQuantity(cell(r, ColCode))));
        }
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("lstType_Click"));
    }
}

void tavEMCtrl::fgData_MouseUp(Qt::MouseButton Button, int Row)
{
    m_bRightClick = Button == Qt::RightButton;
    if (!m_bRightClick)
        return;
    // No left click follows a right release in this grid: nothing is left to skip.
    m_bRightClick = false;
    try {
        // A right click on the header or below the rows leaves no row current, and mnuMenu_Click
        // then opens no form.
        fgData->setRow(Row > 0 ? Row : -1);
        mnuContextPopup->popup(QCursor::pos());
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("fgData_MouseUp"));
    }
}

// Turns one click into a store, a removal or the opening of the minutes cell. The order of the
// cases matters: settling an owed change comes first, then the removals of rows whose box was
// cleared, which need no new visit, and only then the search for a visit to store on. After each
// call or box that can let other code run, stale() decides whether the row number still means
// anything.
void tavEMCtrl::fgData_Click()
{
    const int r = fgData->row();
    // True when the grid has just flipped the box of this very row. The remembered row is cleared
    // in either case, so a later click does not inherit it.
    const bool toggled = r > 0 && std::exchange(m_toggledRow, -1) == r;
    m_toggledRow = -1;
    if (std::exchange(m_bRightClick, false))
        return;
    const QPointer<tavEMCtrl> self(this);
    const int build = m_builds;
    // Counts the handlers under way, so that settleOwed does not start sending steps in the middle
    // of one. The guard goes through a QPointer because the control may be destroyed while a box
    // is open.
    ++m_running;
    const auto running = qScopeGuard([self] {
        if (self)
            --self->m_running;
    });
    // The patient and visit the user clicked for, kept across every door below.
    KeptContext kept(this);
    // Taken before the first call that can rebuild the table: the words built in stale() must
    // describe the row that was clicked, not what stands there later.
    const TableKind kindClicked = tableKind();
    // Only the first code of a minutes row is kept: "99291, 99292 x 2" gives "99291".
    const QString rowCode = r > 0 ? piece(cell(r, ColCode), 1).section(u',', 0, 0) : QString();
    const bool care = r > 0 && cell(r, ColDescription) == criticalCare;
    // Should the host move on behind a door, the words say what that visit holds by then.
    std::optional<QString> stands;
    // True means stop: the control is gone, the kept patient or visit no longer holds, or the
    // table was rebuilt. self is tested before any member is touched. The codes held by the kept
    // visit are read at most once, since stands keeps the words for later checks.
    const auto stale = [&] {
        if (!self || m_life.isTerminated())
            return true;
        if (!stands && !kept.holds() && HostPatient)
            stands = nothingMore
                + (kindClicked == Minutes ? minutesHeld(kept, care ? u"99291"_s : u"99289"_s, care ? u"99292"_s : u"99290"_s)
                                          : levelsHeld(kept, [&](const QString &Code) { return Code == rowCode; }));
        return !kept.goOnOnce(storingLevel, stands.value_or(nothingMore)) || build != m_builds;
    };
    // A click that is refused leaves the box as it was.
    const auto putBack = [&] {
        // The grid flips the box before this handler runs, so flipping it again restores it. A
        // click beside the box changed nothing, and there is nothing to undo.
        if (toggled)
            setChecked(r, !isChecked(r));
    };
    try {
        if (r < 1)
            return;
        if (!CanEdit(false)) {
            if (!stale())
                putBack();
            return;
        }
        if (stale())
            return;
        // A change whose outcome was not known is finished first: the table is read again.
        if (settleBeforeCommand(rowCode + (isChecked(r) ? u" was not stored"_s : u" was not removed"_s))) {
            if (self && build == m_builds)
                putBack();
            return;
        }
        const TableKind kind = tableKind();
        // The box of a stored minutes row was cleared. Its time was typed by hand, so the user is
        // asked before the entries are removed; the other tables remove without a question.
        if (kind == Minutes && !isChecked(r) && !cell(r, ColVcptIen).isEmpty()) {
            const bool remove = ConfirmBox(QStringLiteral("Do you wish to delete this record?"), QStringLiteral("Delete Record?"));
            if (!kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")) || stale())
                return;
            if (!remove) {
                setChecked(r, true);
                if (minutesEmpty(r))
                    openMinutes(r);
                return;
            }
            const bool removed = deleteRowEntries(r, kept) == Outcome::Done;
            if (stale())
                return;
            // The box follows the server: ticked again if anything is still stored.
            setChecked(r, !removed);
            if (removed) {
                // Code and time of a minutes row come from what was typed and stored, not from the
                // table, so they go together with the IENs.
                for (const int c : {int(ColVcptIen), int(ColCode), int(ColTime)})
                    fgData->setTextMatrix(r, c, QString());
            }
            fgData->setRow(0);
            return;
        }
        if (kind != Minutes && !cell(r, ColVcptIen).isEmpty() && !isChecked(r)) {
            const bool removed = deleteRowEntries(r, kept) == Outcome::Done;
            if (stale())
                return;
            setChecked(r, !removed);
            fgData->setRow(0);
            return;
        }
        const VisitStep visit = visitToStoreOn(kept, stale);
        // Stop means that the host has moved on, so the box is not touched. NoVisit means the user
        // has been told that there is no visit, and the box goes back.
        if (visit != VisitStep::Ready) {
            if (visit == VisitStep::NoVisit && !stale())
                putBack();
            return;
        }
        if (kind == Minutes) {
            // A box just checked opens its minutes as a click on the row does.
            if (!isChecked(r) || (toggled && cell(r, ColVcptIen).isEmpty() && minutesEmpty(r))) {
                // Nothing is stored yet. The codes depend on the minutes, so ApplyCareMinutes does
                // the storing when the edit is validated.
                setChecked(r, true);
                openMinutes(r);
            }
            return;
        }
        // Rows whose box was cleared are dealt with above. What arrives here is a stored row that
        // is still ticked, so a click on the row itself also takes the level off.
        if (isChecked(r) && !cell(r, ColVcptIen).isEmpty()) {
            const bool removed = deleteRowEntries(r, kept) == Outcome::Done;
            if (stale())
                return;
            setChecked(r, !removed);
            fgData->setRow(0);
            return;
        }
        if (kind == Exclusive) {
            storeExclusive(r, kept);
            return;
        }
        // In this kind of table the other rows stay as they are. The tick is shown while the store
        // runs and taken back if nothing was stored.
        setChecked(r, true);
        const Step stored = addEntry(kept, cell(r, ColCode), QString(), QString(), QString());
        if (stale())
            return;
        if (!stored.done()) {
            setChecked(r, false);
            fgData->setRow(0);
        } else {
            fgData->setTextMatrix(r, ColVcptIen, stored.ien);
        }
    } catch (...) {
        if (self)
            ReportError(tavEvalMgtModule, QStringLiteral("fgData_Click"));
    }
}

// Replaces the visit's level in a fixed order: read the services, work out what the new level
// takes over, store it, and only then remove the old ones. A failure before the store leaves the
// visit as it was, and a failed removal can still be answered by taking the new level off again.
void tavEMCtrl::storeExclusive(int Row, const KeptContext &Kept)
{
    const QPointer<tavEMCtrl> self(this);
    const int build = m_builds;
    const QString code = cell(Row, ColCode);
    // Copied now because the grid may show another table by the time the words in stale() are put
    // together.
    QStringList tableCodes;
    for (int i = 1; i < fgData->rows(); ++i)
        tableCodes << cell(i, ColCode);
    // What the user hears should the host move on behind one of the boxes below: what the
    // visit holds by then, read from it once the change is met.
    std::optional<QString> stands;
    const auto stale = [&] {
        if (!self || m_life.isTerminated())
            return true;
        if (!stands && !Kept.holds() && HostPatient)
            stands = nothingMore + levelsHeld(Kept, [&](const QString &Code) {
                return tableCodes.contains(Code) || isReplacedLevel(Code.toInt());
            }, code);
        return !Kept.goOnOnce(storingLevel, stands.value_or(nothingMore)) || build != m_builds;
    };
    const QString notChanged = QStringLiteral("Level of Service Not Changed");
    // This table's other stored rows: the levels the new one replaces that the grid shows.
    QList<int> rows;
    QStringList rowEntries;
    for (int i = 1; i < fgData->rows(); ++i) {
        if (i != Row && isChecked(i) && !cell(i, ColVcptIen).isEmpty()) {
            rows << i;
            rowEntries << cell(i, ColVcptIen);
        }
    }
    const auto codesOf = [this](const QList<int> &Rows) {
        QStringList out;
        for (const int i : Rows)
            out << cell(i, ColCode);
        return out;
    };

    // With the session gone the visit's services cannot be read, nor anything sent: nothing
    // is known of what the visit holds now, and nothing was stored.
    if (SessionGone()) {
        setChecked(Row, false);
        fgData->setRow(Row);
        WarningBox(QStringLiteral("The server is not connected, so %1 was not stored: nothing was sent.").arg(code) + crlf
                       + crlf + signOnFirst(),
                   notChanged);
        return;
    }
    // The visit's services first, while nothing has changed: what the replaced levels hold is
    // taken over from them, and the visit's other levels are found among them. Unread, nothing
    // is known of either, so the level is not changed.
    bool failed = false;
    const QString reply = RunRPCText(QStringLiteral("TAVVCPT GET"),
                                     QStringLiteral("%1^^%2^MEDICAL").arg(Kept.DFN()).arg(Kept.VisitIEN()), &failed);
    // A failed call and a reply that carries an error both count as unread. Neither may pass for a
    // visit without services, or the levels to be replaced would be missed.
    const bool unread = failed || CheckRPCError(reply, QString());
    if (stale())
        return;
    if (unread) {
        setChecked(Row, false);
        fgData->setRow(Row);
        WarningBox(QStringLiteral("The visit's services could not be read, so %1 was not stored.").arg(code) + crlf + crlf
                       + standingText(codesOf(rows), QStringLiteral("No other level of this table is stored on the visit.")),
                   notChanged);
        return;
    }
    const QList<EMServiceRecord> records = EMServiceRecord::fromReply(reply);
    for (const EMServiceRecord &r : records) {
        if (!r.vcptIen.isEmpty())
            m_entryCodes.insert(r.vcptIen, r.code);
    }
    const auto recordOf = [&](const QString &Ien) -> EMServiceRecord {
        for (const EMServiceRecord &r : records) {
            if (r.vcptIen == Ien)
                return r;
        }
        return {};
    };
    QList<EMServiceRecord> replaced;
    for (const int i : std::as_const(rows)) {
        // The grid's code and IEN are put over the record, so a ticked row is still replaced when
        // the reply does not list its entry. It then has no diagnosis, modifiers or flag to hand
        // on.
        EMServiceRecord r = recordOf(cell(i, ColVcptIen));
        r.code = cell(i, ColCode);
        r.vcptIen = cell(i, ColVcptIen);
        replaced << r;
    }
    // The visit's other office-visit and consultation levels.
    QList<EMServiceRecord> others;
    for (const EMServiceRecord &r : records) {
        bool numeric = false;
        const int c = r.code.toInt(&numeric);
        // Levels that this table does not show as stored: with 99213 ticked, 99203 also on the
        // visit and 99214 chosen, rows covers 99213 and this finds 99203. Entries with the chosen
        // code itself are passed over, and those in rowEntries are already counted.
        if (numeric && r.code != code && isReplacedLevel(c) && !rowEntries.contains(r.vcptIen))
            others << r;
    }
    // Table rows first, then the others. source is an index into this joined list.
    replaced << others;
    QStringList standing;
    for (const EMServiceRecord &r : std::as_const(replaced))
        standing << r.code;

    // What the new level takes over is known before it is stored: it is stored whole, with
    // it, or not at all.
    Carried carry;
    QStringList dropped;
    qsizetype source = -1;
    const bool took = takeOver(replaced, Kept, carry, dropped, source);
    if (stale())
        return;
    if (!took) {
        setChecked(Row, false);
        fgData->setRow(Row);
        WarningBox(QStringLiteral("The visit's diagnoses could not be read, so %1 was not stored: it could not take over the "
                                  "diagnosis of %2.")
                           .arg(code, replaced[source].code)
                       + crlf + crlf + standingText(standing),
                   notChanged);
        return;
    }

    // The steps of the change after the store: the removal of each level it replaces. Should
    // one's outcome not be known, it and those after it are owed, and the user told so.
    QList<OwedStep> removals;
    // Same order as the two removal loops below, which share the counter step. The parts must stay
    // in step, because removals from that position on are what is owed when an outcome is unknown.
    for (const int i : std::as_const(rows))
        removals << OwedStep{OwedStep::Remove, cell(i, ColCode), cell(i, ColVcptIen), {}, {}, {}};
    for (const EMServiceRecord &record : std::as_const(others))
        removals << OwedStep{OwedStep::Remove, record.code, record.vcptIen, {}, {}, {}};
    const QString change = QStringLiteral("the level change to %1").arg(code);
    const auto removalsFrom = [&](qsizetype From) { return removals.mid(From); };

    // The new level is stored before any level it replaces goes.
    setChecked(Row, true);
    // The entries known before the store, taken from the reply already at hand so that addEntry
    // need not read them again. An entry of the same code in this set is not mistaken for the new
    // one.
    const QSet<QString> before = entriesOf(ReplyRecords(reply));
    const Step stored = addEntry(Kept, code, QString(), QString(), QString(), carry, stepNames(removals), &before);
    if (stored.outcome == Outcome::Unclear) {
        // Whether the new level stands is found at the next read; only then do the levels it
        // replaces go, so the principal flag stays where the visit holds it.
        const VCptSaveArgs args = storeArgs(Kept, code, QString(), QString(), QString(), carry);
        // The store comes first among the owed steps and the removals after it. With 99213
        // replaced by 99214, settleOwed removes 99213 only after it has found 99214 on the visit
        // with the fields that were sent.
        owe(Kept, change, QList<OwedStep>{OwedStep{OwedStep::Store, code, QString(), {}, {}, carry}} + removals, sentOf(args),
            before);
    }
    if (stale())
        return;
    // An unclear store normally stops at the check above, because rebuildSoon raises m_builds.
    // With the session gone it does not, and the row then loses its tick here while the change
    // stays owed.
    if (!stored.done()) {
        setChecked(Row, false);
        fgData->setTextMatrix(Row, ColVcptIen, QString());
        if (stored.outcome == Outcome::Refused && !standing.isEmpty())
            WarningBox(QStringLiteral("%1 could not be stored.").arg(code) + crlf + crlf + standingText(standing), notChanged);
        return;
    }
    fgData->setTextMatrix(Row, ColVcptIen, stored.ien);

    QStringList notRemoved;
    bool removedAny = false;
    qsizetype step = 0;
    for (const int i : std::as_const(rows)) {
        const QString levelEntry = cell(i, ColVcptIen);
        // The names of the steps after this one are passed along, so that the message for a lost
        // answer can list what was not sent.
        const Outcome removed = deleteRowEntries(i, Kept, stepNames(removals, step + 1));
        // Unknown: nothing after it is sent until the next read tells.
        if (removed == Outcome::Unclear)
            owe(Kept, change, removalsFrom(step));
        ++step;
        if (stale() || removed == Outcome::Unclear)
            return;
        if (removed == Outcome::Done) {
            setChecked(i, false);
            removedAny = true;
            continue;
        }
        // Nothing has been removed yet, so the old state can be restored. If 99213 cannot go when
        // 99214 replaces it, 99214 is taken off and 99213 stays. Once another level has gone this
        // is no longer possible: the new level stays and the failure is listed at the end.
        if (!removedAny) {
            // The table keeps one level: the one that could not go stays, and the new one is
            // taken off again. It may have taken the principal flag from the level that stays,
            // which then gets it back.
            const bool givesBack = carry.principal == QLatin1String("Y") && source >= 0 && replaced[source].vcptIen == levelEntry;
            QList<OwedStep> undo{OwedStep{OwedStep::Remove, code, stored.ien, {}, {}, {}}};
            if (givesBack)
                undo << OwedStep{OwedStep::Store, replaced[source].code, levelEntry, {}, replaced[source].narrative, carry};
            const QString undoing = QStringLiteral("taking %1 off the visit again").arg(code);
            const Outcome undone = removeEntry(stored.ien, Kept, stepNames(undo, 1));
            if (undone == Outcome::Unclear)
                owe(Kept, undoing, undo);
            if (stale() || undone == Outcome::Unclear)
                return;
            if (undone == Outcome::Done) {
                setChecked(Row, false);
                fgData->setTextMatrix(Row, ColVcptIen, QString());
                fgData->setRow(i);
                QString flag;
                if (givesBack) {
                    const EMServiceRecord &from = replaced[source];
                    // Passing the old entry's IEN changes that entry where an empty one would add
                    // a second. Its own narrative is sent again along with what the new level had
                    // carried.
                    const Step back = addEntry(Kept, from.code, levelEntry, QString(), from.narrative, carry);
                    // Whether the flag came back is found at the next read, and told.
                    if (back.outcome == Outcome::Unclear)
                        owe(Kept, QStringLiteral("giving the principal procedure flag back to %1").arg(from.code), undo.mid(1),
                            sentOf(storeArgs(Kept, from.code, levelEntry, QString(), from.narrative, carry)));
                    if (stale() || back.outcome == Outcome::Unclear)
                        return;
                    if (!back.done())
                        flag = u' ' + QStringLiteral("%1 is no longer the visit's principal procedure.").arg(from.code);
                }
                WarningBox(QStringLiteral("%1 could not be removed, so %2 was taken off the visit again.")
                                   .arg(cell(i, ColCode), code)
                               + flag + crlf + crlf + standingText(standing),
                           notChanged);
                return;
            }
            fgData->setRow(Row);
            WarningBox(QStringLiteral("%1 could not be removed, and %2 could not be taken off the visit again: both are on "
                                      "the visit. Clear the one that should go.")
                           .arg(cell(i, ColCode), code),
                       QStringLiteral("Level of Service Changed"));
            return;
        }
        notRemoved << cell(i, ColCode);
    }
    // These entries are not the table's stored rows, so they are removed by IEN. The new level is
    // in place by now, and a refusal is only noted for the closing message.
    for (const EMServiceRecord &record : std::as_const(others)) {
        const Outcome removed = removeEntry(record.vcptIen, Kept, stepNames(removals, step + 1));
        if (removed == Outcome::Unclear)
            owe(Kept, change, removalsFrom(step));
        ++step;
        if (stale() || removed == Outcome::Unclear)
            return;
        if (removed != Outcome::Done) {
            notRemoved << record.code;
            continue;
        }
        // Should the table have a row for this code, its tick and IEN must go as well, or a later
        // click would try to remove an entry that is gone.
        for (int r = 1; r < fgData->rows(); ++r) {
            if (cell(r, ColCode) == record.code) {
                setChecked(r, false);
                fgData->setTextMatrix(r, ColVcptIen, QString());
            }
        }
    }
    fgData->setRow(Row);
    // A change that went through whole is silent: the tick is the only sign.
    if (dropped.isEmpty() && notRemoved.isEmpty())
        return;
    QString told = QStringLiteral("The level %1 is stored").arg(code);
    if (!dropped.isEmpty())
        told += QStringLiteral(", but it did not take over from the level it replaced:") + crlf + crlf + dropped.join(crlf);
    else
        told += u'.';
    if (!notRemoved.isEmpty())
        told += crlf + crlf + QStringLiteral("Could not be removed: ") + standingText(notRemoved);
    InfoBox(told, QStringLiteral("Level of Service Changed"));
}

QString tavEMCtrl::standingText(const QStringList &Codes, const QString &None)
{
    if (Codes.isEmpty())
        return None;
    return joinCodes(Codes) + (Codes.size() == 1 ? QStringLiteral(" stays on the visit.") : QStringLiteral(" stay on the visit."));
}

// Chooses one replaced entry as the source and fills Carry from it; what the others held goes to
// Dropped for the closing message. Source stays -1 when none holds anything, and the result is
// still true. False means that the diagnoses could not be read or the control is gone, and the
// caller then stores nothing.
bool tavEMCtrl::takeOver(const QList<EMServiceRecord> &Replaced, const KeptContext &Kept, Carried &Carry,
                         QStringList &Dropped, qsizetype &Source)
{
    const auto holds = [](const EMServiceRecord &r) {
        return !r.diagnosis.isEmpty() || r.principal == QLatin1String("Y") || !r.modifier1.isEmpty() || !r.modifier2.isEmpty();
    };
    // One entry gives what the new level takes: the principal procedure if one is replaced,
    // otherwise the first that holds anything.
    Source = -1;
    for (qsizetype i = 0; i < Replaced.size() && Source < 0; ++i) {
        if (Replaced[i].principal == QLatin1String("Y"))
            Source = i;
    }
    for (qsizetype i = 0; i < Replaced.size() && Source < 0; ++i) {
        if (holds(Replaced[i]))
            Source = i;
    }
    // What an entry held, as the user saw it in the services list.
    const auto held = [](const EMServiceRecord &r) {
        QStringList parts;
        if (!r.diagnosis.isEmpty())
            parts << u"the diagnosis "_s + ProperCase(r.diagnosis);
        if (r.principal == QLatin1String("Y"))
            parts << u"the principal procedure flag"_s;
        for (const QString &m : {r.modifier1, r.modifier2}) {
            if (!m.isEmpty())
                parts << u"the modifier "_s + (GetPiece(m, u"~"_s, 2).isEmpty() ? m : GetPiece(m, u"~"_s, 2));
        }
        return parts;
    };
    for (qsizetype i = 0; i < Replaced.size(); ++i) {
        if (i != Source && holds(Replaced[i]))
            Dropped << Replaced[i].code + u": "_s + held(Replaced[i]).join(u", "_s);
    }
    if (Source < 0)
        return true;

    const QPointer<tavEMCtrl> self(this);
    const EMServiceRecord &from = Replaced[Source];
    if (!from.diagnosis.isEmpty()) {
        // The service names its diagnosis; the new level is linked to it by the diagnosis's ICD IEN.
        bool failed = false;
        const QString povs = RunRPCText(QStringLiteral("TAVVPOV GET"), QString::number(Kept.VisitIEN()), &failed);
        if (!self || failed || RPCErrorCode(povs) != 0)
            return false;
        for (const VPovRecord &pov : VPovRecord::fromReply(povs)) {
            // The service record gives the diagnosis as text, so it is matched by name without
            // regard to case, or by IEN when the text is one. The first match wins.
            if (!pov.icdIen.isEmpty() && (EqualsNoCase(pov.icdName, from.diagnosis) || pov.icdIen == from.diagnosis)) {
                Carry.diagnosis = pov.icdIen;
                Carry.diagnosisName = from.diagnosis;
                break;
            }
        }
        // A diagnosis without a match does not stop the change. It is put at the head of the list
        // of what was not taken over.
        if (Carry.diagnosis.isEmpty())
            Dropped.prepend(from.code + u": the diagnosis "_s + ProperCase(from.diagnosis)
                            + u" (not found among the visit's diagnoses)"_s);
    }
    // Piece 1 before the tilde is what the server is sent; piece 2, where there is one, is what
    // the user is shown in held.
    Carry.modifier1 = GetPiece(from.modifier1, u"~"_s, 1);
    Carry.modifier2 = GetPiece(from.modifier2, u"~"_s, 1);
    // A lone second modifier moves to the first place. Carry.modifier2 is then filled only when
    // there are two, and that is what makes storeArgs and addEntry use the longer layout.
    if (Carry.modifier1.isEmpty())
        std::swap(Carry.modifier1, Carry.modifier2);
    if (from.principal == QLatin1String("Y"))
        Carry.principal = u"Y"_s;
    return true;
}

// Builds the code cell from what is stored: both codes with quantity 2 give "99291, 99292 x 2",
// the first alone "99291", the add-on alone "99292 x 2", and neither an empty text. addOnQuantity
// reads the quantity back from the same form.
QString tavEMCtrl::minutesCodes(int Row, bool First, bool AddOn, const QString &Quantity) const
{
    const bool care = cell(Row, ColDescription) == criticalCare;
    const QString first = care ? u"99291"_s : u"99289"_s;
    const QString addOn = care ? u"99292"_s : u"99290"_s;
    if (First && AddOn)
        return first + u", "_s + addOn + u" x "_s + Quantity;
    if (First)
        return first;
    if (AddOn)
        return addOn + u" x "_s + Quantity;
    return {};
}

// Removes the one entry of an ordinary row or the two of a minutes row. Done means that the row
// holds nothing more, Refused that something is still stored, and Unclear that the caller must
// stop, which is also the answer when the table was rebuilt meanwhile.
tavEMCtrl::Outcome tavEMCtrl::deleteRowEntries(int Row, const KeptContext &Kept, const QStringList &Later)
{
    const QPointer<tavEMCtrl> self(this);
    const int build = m_builds;
    const QString entries = cell(Row, ColVcptIen);
    // Without a caret the cell holds a single IEN. Minutes rows can hold "501^502", "501^" or
    // "^502".
    if (!entries.contains(u'^')) {
        const Outcome removed = removeEntry(entries, Kept, Later);
        if (removed == Outcome::Done && self && build == m_builds)
            fgData->setTextMatrix(Row, ColVcptIen, QString());
        return removed;
    }
    const QString first = piece(entries, 1);
    const QString second = piece(entries, 2);
    const bool care = cell(Row, ColDescription) == criticalCare;
    const QString firstCode = m_entryCodes.value(first, care ? u"99291"_s : u"99289"_s);
    const QString secondCode = m_entryCodes.value(second, care ? u"99292"_s : u"99290"_s);
    const QStringList secondStep = second.isEmpty() ? QStringList() : QStringList{u"the removal of "_s + secondCode};
    const Outcome firstRemoved = removeEntry(first, Kept, secondStep + Later);
    // Both removals are owed, because the second has not been sent. Without a second entry no step
    // is left over, and nothing is recorded here.
    if (firstRemoved == Outcome::Unclear && !second.isEmpty())
        owe(Kept, QStringLiteral("the removal of these minutes"),
            {OwedStep{OwedStep::Remove, firstCode, first, {}, {}, {}}, OwedStep{OwedStep::Remove, secondCode, second, {}, {}, {}}});
    if (!self || build != m_builds || firstRemoved == Outcome::Unclear)
        return Outcome::Unclear;
    const Outcome secondRemoved = removeEntry(second, Kept, Later);
    if (!self || build != m_builds || secondRemoved == Outcome::Unclear)
        return Outcome::Unclear;
    // What the server still holds stays listed, and the codes show it.
    const bool firstGone = first.isEmpty() || firstRemoved == Outcome::Done;
    const bool secondGone = second.isEmpty() || secondRemoved == Outcome::Done;
    if (firstGone && secondGone) {
        fgData->setTextMatrix(Row, ColVcptIen, QString());
        return Outcome::Done;
    }
    // Keeps the half that the server did not give up: with the first of "501^502" gone the cells
    // read "^502" and "99292 x 2", so another click removes only the add-on.
    fgData->setTextMatrix(Row, ColVcptIen, (firstGone ? QString() : first) + u'^' + (secondGone ? QString() : second));
    fgData->setTextMatrix(Row, ColCode, minutesCodes(Row, !firstGone, !secondGone, addOnQuantity(cell(Row, ColCode))));
    return Outcome::Refused;
}

// An empty, non-numeric or non-positive IEN names nothing on the server and counts as removed.
// Callers can therefore pass the empty half of a minutes row without a test.
tavEMCtrl::Outcome tavEMCtrl::removeEntry(const QString &IEN, const KeptContext &Kept, const QStringList &Later)
{
    if (IEN.isEmpty() || IEN.toInt() < 1)
        return Outcome::Done;
    return deleteEntry(Kept, IEN, Later).outcome;
}

void tavEMCtrl::rebuildSoon()
{
    // With the session gone nothing can be read: the handler goes on to put its row back as
    // it was before the click, the other ticks stay as last read, and the REFRESH of the next
    // sign-on reads the table again.
    if (SessionGone())
        return;
    // The handler that met the unclear step stops at its next check; the table is read
    // again, from the server, once it has returned.
    const int build = ++m_builds;
    // The timer lets the running handler return before the rows are replaced beneath it. Comparing
    // the build means that of several requests only the latest reads the table, and none does
    // after a newer build has begun.
    QTimer::singleShot(0, this, [this, build] {
        if (build == m_builds && !m_life.isTerminated())
            lstType_Click();
    });
}

void tavEMCtrl::openMinutes(int Row)
{
    fgData->setRow(Row);
    fgData->setCol(ColTime);
    fgData->editCell(Row, ColTime);
}

// Keeps a ticked minutes row from being left without a time. The user either goes back to the cell
// or gives the entry up, which also removes what is stored. Once the question has been asked the
// grid's own move stays cancelled, and this handler sets the position itself.
void tavEMCtrl::fgData_BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool *Cancel)
{
    Q_UNUSED(NewCol);
    // Only a move out of the time cell of a ticked, empty minutes row asks the question. The upper
    // bound matters because the old row may lie beyond the table after it was made shorter.
    if (OldRow < 1 || OldRow >= fgData->rows() || OldCol != ColTime || tableKind() != Minutes || !isChecked(OldRow)
        || !minutesEmpty(OldRow))
        return;
    const QPointer<tavEMCtrl> self(this);
    const int build = m_builds;
    KeptContext kept(this);
    const auto stale = [&] {
        return !self || m_life.isTerminated() || !kept.goOnOnce(storingLevel, nothingMore) || build != m_builds;
    };
    try {
        const bool stored = !cell(OldRow, ColVcptIen).isEmpty();
        const bool leave = ConfirmBox(QStringLiteral("Entry of the provider's time is required.\r\nDo you wish to ")
                                          + (stored ? QStringLiteral("delete the record") : QStringLiteral("Cancel the Entry"))
                                          + QLatin1Char('?'),
                                      QStringLiteral("Time Required"));
        *Cancel = true;
        if (!kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")) || stale())
            return;
        if (!leave) {
            // Opened from the event loop, since the grid is still in the middle of the cancelled
            // move. The build check keeps the row number from being used on another table.
            QTimer::singleShot(0, this, [this, OldRow, build] {
                if (build == m_builds)
                    openMinutes(OldRow);
            });
            return;
        }
        if (stored) {
            const bool removed = deleteRowEntries(OldRow, kept) == Outcome::Done;
            // A removal that did not succeed leaves the row ticked, since the visit still holds
            // the entry.
            if (stale() || !removed)
                return;
            for (const int c : {int(ColVcptIen), int(ColCode), int(ColTime)})
                fgData->setTextMatrix(OldRow, c, QString());
        }
        setChecked(OldRow, false);
        // The grid's own move is cancelled: the control makes it, into the new row's minutes.
        if (NewRow > 0 && NewRow != OldRow && NewRow < fgData->rows()) {
            setChecked(NewRow, true);
            QTimer::singleShot(0, this, [this, NewRow, build] {
                if (build == m_builds)
                    openMinutes(NewRow);
            });
        } else {
            fgData->setRow(0);
        }
    } catch (...) {
        if (self)
            ReportError(tavEvalMgtModule, QStringLiteral("fgData_BeforeRowColChange"));
    }
}

// Makes sure there is a visit before anything is stored. The check that the host has not moved on
// comes before the error box, so a user who has changed patient is not told about a missing visit
// that no longer matters.
tavEMCtrl::VisitStep tavEMCtrl::visitToStoreOn(modShared::KeptContext &Kept, const std::function<bool()> &Stale)
{
    const bool prepared = PrepareEncounter(44);
    if (!Kept.goOnAfterPrepare(storingLevel, QStringLiteral("nothing was stored")) || Stale())
        return VisitStep::Stop;
    if (!prepared) {
        ErrorBox(QStringLiteral("Cannot add the E&M code because an active visit has not been selected."),
                 QStringLiteral("Active Visit Not Selected"));
        return VisitStep::NoVisit;
    }
    return VisitStep::Ready;
}

// Turns typed minutes into one or two codes and brings the server in line: the first code is
// stored or removed, then the add-on. Local copies of the IENs and the quantity change only after
// a step is done, so the row can show at any point what the visit holds. Setting *Cancel keeps the
// cell open with the text as typed.
void tavEMCtrl::ApplyCareMinutes(int Row, int Col, const QString &Text, bool *Cancel)
{
    if (Col != ColTime || tableKind() != Minutes || Row < 1)
        return;
    const QPointer<tavEMCtrl> self(this);
    const int build = m_builds;
    ++m_running;
    const auto running = qScopeGuard([self] {
        if (self)
            --self->m_running;
    });
    KeptContext kept(this);
    const bool care = cell(Row, ColDescription) == criticalCare;
    const QString firstCode = care ? u"99291"_s : u"99289"_s;
    const QString addCode = care ? u"99292"_s : u"99290"_s;
    // Should the host move on behind a door, the words say which codes that visit holds then.
    std::optional<QString> stands;
    const auto stale = [&] {
        if (!self || m_life.isTerminated())
            return true;
        if (!stands && !kept.holds() && HostPatient)
            stands = nothingMore + minutesHeld(kept, firstCode, addCode);
        return !kept.goOnOnce(storingLevel, stands.value_or(nothingMore)) || build != m_builds;
    };
    if (!CanEdit(false) || stale())
        return;
    // An empty cell changes nothing here; leaving it is dealt with by fgData_BeforeRowColChange.
    if (Text.trimmed().isEmpty())
        return;
    // A text that is not a positive number of minutes as a whole is refused and stays open.
    const std::optional<double> minutes = readMinutes(Text);
    if (!minutes || *minutes <= 0) {
        *Cancel = true;
        return;
    }
    // A change whose outcome was not known is finished first: the table is read again, and
    // while it cannot be the minutes stay open as typed.
    if (settleBeforeCommand(u"the minutes were not stored"_s)) {
        *Cancel = SessionGone() || (self && owedHere());
        return;
    }
    const QString before = cell(Row, ColCode);
    QString codes = CareCodeText(*minutes, before);
    // CareCodeText answers with the critical care codes. A transport row uses the same form with
    // its own pair, so "99291, 99292 x 2" becomes "99289, 99290 x 2".
    if (!care)
        codes.replace(u"99291"_s, u"99289"_s).replace(u"99292"_s, u"99290"_s);
    const bool wantFirst = codes.startsWith(firstCode);
    // The add-on may stand alone at the start or follow the first code after a comma, so both
    // places are tested.
    const bool wantAddOn = codes.startsWith(addCode) || codes.contains(u", "_s + addCode);
    // Minutes typed straight into a row whose box is clear came without the click that asks
    // for a visit to store on: they ask for it here, before a code is stored.
    if (!isChecked(Row) && wantFirst) {
        const VisitStep visit = visitToStoreOn(kept, stale);
        if (visit != VisitStep::Ready) {
            if (visit == VisitStep::NoVisit)
                *Cancel = true;
            return;
        }
    }
    const QString narrative = Text.trimmed() + minutesSuffix;
    const QString quantity = addOnQuantity(codes);
    // What the row holds, changed step by step as the server takes each one: its two entries
    // and the add-on's quantity.
    const QString entries = cell(Row, ColVcptIen);
    // Works for a cell with or without a caret: "501" gives 501 and an empty add-on, "501^502"
    // gives both.
    QString first = piece(entries, 1);
    QString addOn = piece(entries, 2);
    QString heldQuantity = addOnQuantity(before);
    // Writes the row from the local copies, not from the codes wanted, so a change that stops half
    // way shows only what was carried out.
    const auto show = [&] {
        const QString shown = minutesCodes(Row, !first.isEmpty(), !addOn.isEmpty(), heldQuantity);
        fgData->setTextMatrix(Row, ColCode, shown);
        fgData->setTextMatrix(Row, ColVcptIen, addOn.isEmpty() ? first : first + u'^' + addOn);
    };
    // The add-on's step, sent once the first code's is done.
    const auto addOnStep = [&]() -> QList<OwedStep> {
        if (wantAddOn)
            return {OwedStep{OwedStep::Store, addCode, addOn, quantity, narrative, {}}};
        if (!addOn.isEmpty())
            return {OwedStep{OwedStep::Remove, addCode, addOn, {}, {}, {}}};
        return {};
    };
    const QString change = QStringLiteral("the change to %1 minutes").arg(Text.trimmed());
    // A step the server did not take ends the change: the row shows the codes the visit holds
    // now, and the minutes stay open to be entered again, which sends only what is missing.
    const auto stopAt = [&] {
        show();
        *Cancel = true;
    };

    if (wantFirst) {
        // An empty first makes a new entry, while an IEN changes the stored one, so correcting the
        // minutes does not add a second 99291.
        const Step stored = addEntry(kept, firstCode, first, u"1"_s, narrative, {}, stepNames(addOnStep()));
        // The add-on's step is owed behind the first one and is sent by settleOwed only after the
        // first code is found stored.
        if (stored.outcome == Outcome::Unclear)
            owe(kept, change, QList<OwedStep>{OwedStep{OwedStep::Store, firstCode, first, u"1"_s, narrative, {}}} + addOnStep(),
                sentOf(storeArgs(kept, firstCode, first, u"1"_s, narrative, {})), stored.before);
        if (stale())
            return;
        if (!stored.done()) {
            stopAt();
            return;
        }
        // A code on the visit is a checked row, whether its box or its minutes came first.
        setChecked(Row, true);
        if (first.isEmpty())
            first = stored.ien;
        show();
    } else if (!first.isEmpty()) {
        const Outcome removed = removeEntry(first, kept, stepNames(addOnStep()));
        if (removed == Outcome::Unclear)
            owe(kept, change, QList<OwedStep>{OwedStep{OwedStep::Remove, firstCode, first, {}, {}, {}}} + addOnStep());
        if (stale())
            return;
        if (removed != Outcome::Done) {
            stopAt();
            return;
        }
        first.clear();
        show();
    }

    if (wantAddOn) {
        // This is the last step. If its outcome is unknown nothing further waits on it, so no
        // change is owed, and the next read shows what the visit holds.
        const Step stored = addEntry(kept, addCode, addOn, quantity, narrative);
        if (stale())
            return;
        if (!stored.done()) {
            stopAt();
            return;
        }
        setChecked(Row, true);
        if (addOn.isEmpty())
            addOn = stored.ien;
        // The quantity shown changes only now. Before this point the visit still held the earlier
        // one.
        heldQuantity = quantity;
    } else if (!addOn.isEmpty()) {
        const Outcome removed = removeEntry(addOn, kept);
        if (stale())
            return;
        if (removed != Outcome::Done) {
            stopAt();
            return;
        }
        addOn.clear();
    }
    show();
    // Column 2 stays hidden in this table.
    fgData->autoSize(ColDescription, ColDescription);
    fgData->autoSize(ColTime, ColCode);
}

// Stores for the patient and visit of the moment. It returns the entry's IEN on success and
// otherwise the server's reply text, which is empty when nothing was sent. An empty IEN adds an
// entry; a given one is changed.
QString tavEMCtrl::AddEM(const QString &Code, const QString &IEN, const QString &Quantity, const QString &Narrative)
{
    const KeptContext now(this);
    const Step stored = addEntry(now, Code, IEN, Quantity, Narrative);
    return stored.done() ? stored.ien : stored.reply;
}

// Also used after an unclear store to work out again what was sent. It must give the same fields
// for the same arguments, or the later comparison in findIn would look for something else.
VCptSaveArgs tavEMCtrl::storeArgs(const KeptContext &Kept, const QString &Code, const QString &IEN, const QString &Quantity,
                                  const QString &Narrative, const Carried &Carry) const
{
    VCptSaveArgs args;
    args.visitIen = QString::number(Kept.VisitIEN());
    args.cptIen = Code;
    args.dfn = QString::number(Kept.DFN());
    args.quantity = Quantity;
    args.visitEntry = IEN;
    args.narrative = Narrative;
    args.diagnosis = Carry.diagnosis;
    args.modifier1 = Carry.modifier1;
    args.principal = Carry.principal;
    args.modifier2 = Carry.modifier2;
    // A second modifier needs the twelfth piece, and that layout names the provider.
    if (!args.modifier2.isEmpty() && HostUser)
        args.provider = QString::number(HostUser->Handle());
    return args;
}

// Must choose the layout just as addEntry does for the text it sends: Level without a second
// modifier, Basic with one. Otherwise fields that were never sent would be compared.
zv::SentFields tavEMCtrl::sentOf(const VCptSaveArgs &Args)
{
    return Args.sentFields(Args.modifier2.isEmpty() ? VCptSaveArgs::Level : VCptSaveArgs::Basic);
}

// The server is sent IENs but lists names. These functions turn a listed name back into the IEN
// that was sent, so that findIn compares like with like; a diagnosis name that was not carried
// gives an empty text.
VCptNames tavEMCtrl::namesOf(const Carried &Carry) const
{
    VCptNames names;
    // The services name the diagnosis the level took over as the replaced one showed it.
    const QString diagnosis = Carry.diagnosis;
    const QString diagnosisName = Carry.diagnosisName;
    // Captures copies, so the function does not depend on Carry living on.
    names.diagnosis = [diagnosis, diagnosisName](const QString &Name) {
        return !diagnosisName.isEmpty() && EqualsNoCase(Name.trimmed(), diagnosisName.trimmed()) ? diagnosis : QString();
    };
    // The only provider a level names is the user.
    QString user;
    QString userName;
    try {
        if (HostUser) {
            user = QString::number(HostUser->Handle());
            userName = HostUser->Name();
        }
    } catch (...) {
    }
    names.provider = ProviderNamed(userName, user);
    return names;
}

// Looks for a store among the visit's lines. A new entry is sought among those not in Before, a
// change only in the line with its IEN. The first full match ends the search; otherwise the best
// verdict is returned, and Unshown names the fields that could not be compared.
ReadBack tavEMCtrl::findIn(const QStringList &Lines, const zv::SentFields &Sent, const QString &IEN, const QSet<QString> &Before,
                           const VCptNames &Names, QString *Found, QStringList *Unshown)
{
    QList<ReadBack> verdicts;
    for (const QString &line : Lines) {
        const EMServiceRecord r = EMServiceRecord::fromLine(line);
        // A change is the entry it changed; a new entry one the visit did not hold before.
        if (r.vcptIen.isEmpty() || (IEN.isEmpty() ? Before.contains(r.vcptIen) : r.vcptIen != IEN))
            continue;
        zv::HeldFields held = VCptHeldFields(line, Names);
        // A level is sent by its code, and the services show the code.
        held.set(vcptField::code, r.code);
        const zv::SentFields::Comparison c = Sent.compare(held);
        const ReadBack verdict = VerdictOf(c, IEN.isEmpty());
        verdicts << verdict;
        if (verdict == ReadBack::Found) {
            if (Found)
                *Found = r.vcptIen;
            return ReadBack::Found;
        }
        if (verdict == ReadBack::Unreadable && Unshown)
            *Unshown = c.unshown;
    }
    return zv::BestOf(verdicts);
}

// No value means that the visit could not be read, while an empty list means that it was read and
// holds nothing. Callers must keep the two apart, as only the second allows conclusions.
std::optional<QStringList> tavEMCtrl::readServices(const KeptContext &Kept) const
{
    const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVVCPT GET"),
                                           QStringLiteral("%1^^%2^MEDICAL").arg(Kept.DFN()).arg(Kept.VisitIEN()));
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return std::nullopt;
    QStringList lines = ReplyRecords(reply.text);
    lines.removeAll(QString());
    return lines;
}

QSet<QString> tavEMCtrl::entriesOf(const QStringList &Lines)
{
    QSet<QString> entries;
    for (const QString &line : Lines) {
        const QString ien = EMServiceRecord::fromLine(line).vcptIen;
        if (!ien.isEmpty())
            entries.insert(ien);
    }
    return entries;
}

// Stores one entry and finds out what became of it. If the call has no certain outcome, the
// services are read back and compared: Found counts as done, Missing as not stored, and Unreadable
// as Unclear, which the caller must record when further steps depend on it. Later only serves to
// name those steps in the message.
tavEMCtrl::Step tavEMCtrl::addEntry(const KeptContext &Kept, const QString &Code, const QString &IEN, const QString &Quantity,
                                    const QString &Narrative, const Carried &Carry, const QStringList &Later,
                                    const QSet<QString> *Before)
{
    try {
        if (!CanEdit(false))
            return {};
        if (Code.isEmpty()) {
            ErrorBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
            return {};
        }
        if (!Kept.goOnOnce(storingLevel, nothingMore))
            return {};
        // A new entry is told apart from what the visit held before it: an entry of the same
        // code listed then is none of this store's.
        QSet<QString> before;
        if (IEN.isEmpty()) {
            // The caller's set spares a second read. Without it the services are read here, and if
            // that fails nothing is sent, since a lost answer could not be settled afterwards.
            if (Before) {
                before = *Before;
            } else {
                const std::optional<QStringList> lines = readServices(Kept);
                if (!lines) {
                    ErrorBox(QStringLiteral("The visit's services could not be read, so %1 was not stored: nothing was sent.")
                                 .arg(Code),
                             QStringLiteral("Level of Service Not Stored"));
                    return {};
                }
                before = entriesOf(*lines);
                for (const QString &line : *lines) {
                    const EMServiceRecord r = EMServiceRecord::fromLine(line);
                    if (!r.vcptIen.isEmpty())
                        m_entryCodes.insert(r.vcptIen, r.code);
                }
            }
        }
        const VCptSaveArgs args = storeArgs(Kept, Code, IEN, Quantity, Narrative, Carry);
        // The patient and visit in the arguments come from Kept, not from the host, so the entry
        // goes to the visit the user acted on.
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVCPT SET"),
                                          args.text(args.modifier2.isEmpty() ? VCptSaveArgs::Level : VCptSaveArgs::Basic));
        if (reply.unknown()) {
            // The server may have stored it: the visit's services tell, every field compared.
            QString found;
            QStringList unshown;
            const std::optional<QStringList> lines = readServices(Kept);
            const ReadBack back = lines ? findIn(*lines, sentOf(args), IEN, before, namesOf(Carry), &found, &unshown)
                                        : ReadBack::Unreadable;
            // A level changed to take the flag back is told by the flag.
            const QString what = !IEN.isEmpty() && Carry.principal == QLatin1String("Y")
                ? QStringLiteral("the principal procedure flag of %1").arg(Code)
                : Code;
            QString told = back == ReadBack::Unreadable && !unshown.isEmpty()
                ? zv::UnshownFieldsText(what, unshown, QStringLiteral("the visit's services"))
                : LostStoreText(back, what);
            if (back == ReadBack::Unreadable && !Later.isEmpty())
                told += crlf + crlf + zv::StepsNotSentText(Later);
            zv::TellLost(told, back == ReadBack::Found);
            if (back == ReadBack::Found) {
                m_entryCodes.insert(found, Code);
                return {Outcome::Done, found, QString(), {}};
            }
            if (back == ReadBack::Unreadable) {
                rebuildSoon();
                // Hands back the entries known before the store, which owe keeps so that
                // settleOwed can recognise the new one.
                return {Outcome::Unclear, QString(), QString(), before};
            }
            return {};
        }
        // A reply with no entry stored none.
        if (reply.failed || CheckRPCError(reply.text, QString(), Code) || reply.text.trimmed().isEmpty())
            return {Outcome::Refused, QString(), reply.text, {}};
        // The reply to a store is the IEN of the entry. It is kept with the code for naming a
        // later removal.
        const QString stored = reply.text.trimmed();
        m_entryCodes.insert(stored, Code);
        return {Outcome::Done, stored, reply.text, {}};
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("AddEM"));
        return {};
    }
}

// Returns the server's reply text. An IEN that is not a positive number gives "-1" without a call.
QString tavEMCtrl::DeleteEM(const QString &IEN)
{
    const KeptContext now(this);
    return deleteEntry(now, IEN).reply;
}

// Removes one entry. After a lost answer the reading is the reverse of addEntry's: the entry
// missing from the visit means success, and the entry still listed means that it was not removed.
tavEMCtrl::Step tavEMCtrl::deleteEntry(const KeptContext &Kept, const QString &IEN, const QStringList &Later)
{
    try {
        if (IEN.isEmpty())
            return {};
        if (!CanEdit(false))
            return {};
        // toInt gives 0 for a text that is not a number, so this covers that case as well as zero
        // and negative values.
        if (IEN.toInt() < 1)
            return {Outcome::Refused, QString(), QStringLiteral("-1"), {}};
        if (!Kept.goOnOnce(storingLevel, nothingMore))
            return {};
        const QString code = m_entryCodes.value(IEN);
        const QString what = code.isEmpty() ? QStringLiteral("the entry") : code;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVCPT DEL"), IEN);
        if (reply.unknown()) {
            const ReadBack back = ReadBackRecords(
                QStringLiteral("TAVVCPT GET"), QStringLiteral("%1^^%2^MEDICAL").arg(Kept.DFN()).arg(Kept.VisitIEN()),
                [&](const QString &Line) { return EMServiceRecord::fromLine(Line).vcptIen == IEN; });
            QString told = LostDeleteText(back, what);
            if (back == ReadBack::Unreadable && !Later.isEmpty())
                told += crlf + crlf + zv::StepsNotSentText(Later);
            zv::TellLost(told, back == ReadBack::Missing);
            if (back == ReadBack::Missing)
                return {Outcome::Done, IEN, QString(), {}};
            if (back == ReadBack::Unreadable) {
                rebuildSoon();
                return {Outcome::Unclear, IEN, QString(), {}};
            }
            return {Outcome::Refused, IEN, QString(), {}};
        }
        // Only an error reply is a refusal: a server that answers nothing has removed it.
        if (reply.failed || CheckRPCError(reply.text, QString(), what))
            return {Outcome::Refused, IEN, reply.text, {}};
        return {Outcome::Done, IEN, reply.text, {}};
    } catch (...) {
        ReportError(tavEvalMgtModule, QStringLiteral("DeleteEM"));
        return {};
    }
}

// Lists the relevant codes of the kept visit, which need not be the host's visit any more. First
// is moved to the head of the list, and AddOn is shown with its quantity, "x 1" when the record
// names none. No value means that the services could not be read.
std::optional<QStringList> tavEMCtrl::heldCodes(const KeptContext &Kept, const std::function<bool(const QString &Code)> &Relevant,
                                                 const QString &First, const QString &AddOn) const
{
    if (SessionGone())
        return std::nullopt;
    const std::optional<QStringList> lines = readServices(Kept);
    if (!lines)
        return std::nullopt;
    QStringList codes;
    bool first = false;
    for (const QString &line : *lines) {
        const EMServiceRecord r = EMServiceRecord::fromLine(line);
        // Only one entry with this code is set aside. A second one falls through to Relevant and
        // is listed if that accepts it.
        if (!First.isEmpty() && r.code == First && !first)
            first = true;
        else if (!r.code.isEmpty() && r.code == AddOn)
            codes << r.code + u" x "_s + (r.quantity.isEmpty() ? u"1"_s : r.quantity);
        else if (!r.code.isEmpty() && Relevant(r.code))
            codes << r.code;
    }
    if (first)
        codes.prepend(First);
    return codes;
}

// Gives a full sentence or a clause to append: 99213 and 99203 become "That visit holds 99213 and
// 99203." or ", so that visit holds 99213 and 99203". An unread visit is worded differently while
// the session is gone, because checking its services is then no use.
QString tavEMCtrl::heldWords(const std::optional<QStringList> &Codes, bool Sentence, const QString &None)
{
    if (!Codes)
        return SessionGone() ? (Sentence ? u"What that visit holds cannot be read now."_s : u", and what that visit holds cannot be read now"_s)
                             : (Sentence ? u"What that visit holds could not be read: check its services."_s
                                         : u", and what that visit holds could not be read: check its services"_s);
    const QString holds = Codes->isEmpty() ? None : joinCodes(*Codes);
    return Sentence ? u"That visit holds "_s + holds + u'.' : u", so that visit holds "_s + holds;
}

QString tavEMCtrl::levelsHeld(const KeptContext &Kept, const std::function<bool(const QString &Code)> &Relevant,
                              const QString &First) const
{
    return heldWords(heldCodes(Kept, Relevant, First), false, u"none of these levels"_s);
}

QString tavEMCtrl::minutesHeld(const KeptContext &Kept, const QString &FirstCode, const QString &AddCode) const
{
    const std::optional<QStringList> codes =
        heldCodes(Kept, [&](const QString &Code) { return Code == FirstCode; }, QString(), AddCode);
    // Two codes are joined as the grid shows them, "99291, 99292 x 2", where heldWords would put
    // "and" between them.
    if (codes && codes->size() == 2)
        return u", so that visit holds "_s + codes->join(u", "_s);
    return heldWords(codes, false, u"no code of these minutes"_s);
}

// A quantity of 1 or none is left out: 99292 with quantity 2 reads "99292 x 2", with 1 just
// "99292".
QString tavEMCtrl::OwedStep::name() const
{
    if (kind == Remove)
        return u"the removal of "_s + code;
    return quantity.isEmpty() || quantity == QLatin1String("1") ? code : code + u" x "_s + quantity;
}

// A store of 99214 followed by removals of 99213 and 99203 gives two names, the second covering
// both removals. A From beyond the last step gives an empty list, so callers can pass step + 1 at
// the end.
QStringList tavEMCtrl::stepNames(const QList<OwedStep> &Steps, qsizetype From)
{
    // Removals in a row are named as one: "the removal of 99213 and 99203".
    QStringList names;
    QStringList removed;
    const auto endRemovals = [&] {
        // Emptying the collected codes while naming them lets the next run of removals start
        // afresh.
        if (!removed.isEmpty())
            names << u"the removal of "_s + zv::JoinNames(std::exchange(removed, {}));
    };
    for (qsizetype i = From; i < Steps.size(); ++i) {
        if (Steps[i].kind == OwedStep::Remove) {
            removed << Steps[i].code;
            continue;
        }
        endRemovals();
        names << Steps[i].name();
    }
    endRemovals();
    return names;
}

// Holds one change at a time, and a new one takes the place of the old. The commands therefore
// call settleBeforeCommand before they send anything. Sent and Before serve only when the first
// step is a store, to recognise it later.
void tavEMCtrl::owe(const KeptContext &Kept, const QString &Change, const QList<OwedStep> &Steps, const zv::SentFields &Sent,
                    const QSet<QString> &Before)
{
    if (Steps.isEmpty())
        return;
    m_owed = Owed{Kept.DFN(), Kept.VisitIEN(), Change, Sent, Before, Steps};
}

// An owed change counts only while its own patient and visit are current. Otherwise it stays in
// m_owed untouched until they are back or another change replaces it.
bool tavEMCtrl::owedHere() const
{
    return m_owed && m_owed->dfn == patientDfn() && m_owed->visit == visitIen() && m_owed->dfn != 0;
}

// True tells the caller to drop its command, whether the owed change was finished or not. Even
// after success the table is about to be read again, so the row that was clicked may stand for
// something else.
bool tavEMCtrl::settleBeforeCommand(const QString &NotDone)
{
    if (!owedHere())
        return false;
    if (SessionGone()) {
        WarningBox(QStringLiteral("The server is not connected, so %1: nothing was sent. It is not yet known how %2 came out.")
                           .arg(NotDone, m_owed->change)
                       + crlf + crlf + zv::StepsNotSentText(stepNames(m_owed->steps, 1)) + crlf + crlf + signOnFirst(),
                   QStringLiteral("Level of Service Not Changed"));
        return true;
    }
    const QPointer<tavEMCtrl> self(this);
    // The 1 stands for the calling handler itself, which has already counted itself in m_running.
    if (!settleOwed(1, NotDone) && self && owedHere())
        WarningBox(QStringLiteral("%1: nothing was sent, because it is not yet known how %2 came out and the visit's services "
                                  "could not be read now. Try again in a moment.")
                       .arg(zv::SentenceStart(NotDone), m_owed->change),
                   QStringLiteral("Level of Service Not Changed"));
    return true;
}

// Finishes a change whose first step had no known outcome, going by what the visit holds now. For
// 99214 replacing 99213: if 99214 is found as sent, 99213 is removed; if not, nothing further is
// sent and the user is told. False means that nothing was settled, and true that the user was told
// or the rest is owed again.
bool tavEMCtrl::settleOwed(int Running, const QString &NotDone)
{
    if (!owedHere() || m_life.isTerminated() || m_running > Running || SessionGone())
        return false;
    const QPointer<tavEMCtrl> self(this);
    ++m_running;
    const auto running = qScopeGuard([self] {
        if (self)
            --self->m_running;
    });
    const KeptContext kept(this);
    const std::optional<QStringList> lines = readServices(kept);
    // Unread, nothing can be told yet: the change stays owed for the next read.
    if (!self || !lines || !owedHere())
        return false;
    // The command that asked for the settling was not carried out: the words say so.
    const QString notDone = NotDone.isEmpty()
        ? QString()
        : crlf + crlf + zv::SentenceStart(NotDone) + QStringLiteral(": nothing of it was sent. Do it again if it is still wanted.");
    // Taken out of m_owed before the steps are sent, so that a step that is again unclear can
    // record the remainder with owe.
    Owed owed = *std::exchange(m_owed, std::nullopt);
    const QSet<QString> held = entriesOf(*lines);
    // The words name the codes of the change and the levels a level change replaces.
    QStringList codesOfChange;
    for (const OwedStep &step : std::as_const(owed.steps))
        codesOfChange << step.code;
    const auto concerned = [codesOfChange](const QString &Code) {
        return codesOfChange.contains(Code) || isReplacedLevel(Code.toInt());
    };
    QStringList onFile;       // found stored as sent
    QStringList storedNow;    // stored now
    QStringList removedCodes; // gone, at first or now
    QString problem;
    QList<OwedStep> steps = owed.steps;
    const OwedStep &first = steps.first();
    if (first.kind == OwedStep::Store) {
        QString found;
        QStringList unshown;
        const ReadBack back = findIn(*lines, owed.sent, first.ien, owed.before, namesOf(first.carry), &found, &unshown);
        // The steps behind a store depend on it. If the new level is not known to be there,
        // removing the old ones could leave the visit without a level.
        if (back != ReadBack::Found) {
            QString told = back == ReadBack::Missing
                ? (first.ien.isEmpty() ? QStringLiteral("%1 is not on file: the server did not store it, so %2 did not take.")
                                       : QStringLiteral("%1 was not changed: the server did not store the change, so %2 did not take."))
                      .arg(first.code, owed.change)
                : QStringLiteral("It cannot be told whether %1 is on file as it was sent: the visit's services do not show %2. "
                                 "Check them before you choose a level again.")
                      .arg(first.code, zv::JoinNames(unshown));
            if (steps.size() > 1)
                told += u' ' + QStringLiteral("Not sent: ") + zv::JoinNames(stepNames(steps, 1)) + u'.';
            told += crlf + crlf + heldWords(heldCodes(kept, concerned), true, u"none of these levels"_s) + notDone;
            WarningBox(told, QStringLiteral("Level of Service Not Changed"));
            if (self)
                rebuildSoon();
            return true;
        }
        m_entryCodes.insert(found, first.code);
        onFile << first.code;
        steps.removeFirst();
    } else if (!held.contains(first.ien)) {
        // The entry is no longer listed, so the first removal did happen. If it is still listed
        // the step stays in the list and is sent again below.
        removedCodes << first.code;
        steps.removeFirst();
    }
    // The steps still missing, in order; the visit's entries as read tell what is left to do.
    QSet<QString> before = held;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const OwedStep &step = steps[i];
        const QStringList later = stepNames(steps, i + 1);
        if (step.kind == OwedStep::Remove) {
            if (!held.contains(step.ien))
                continue;
            const Outcome removed = removeEntry(step.ien, kept, later);
            if (!self)
                return true;
            if (removed == Outcome::Unclear) {
                // Only the steps from this one on are owed again; those before it are done.
                owe(kept, owed.change, steps.mid(i));
                return true;
            }
            if (removed != Outcome::Done) {
                // The steps after a refusal are not tried, and the message names them as not sent.
                problem = QStringLiteral("%1 could not be removed").arg(step.code);
                if (!later.isEmpty())
                    problem += QStringLiteral(" (not sent: ") + zv::JoinNames(later) + u')';
                break;
            }
            removedCodes << step.code;
            continue;
        }
        const Step stored = addEntry(kept, step.code, step.ien, step.quantity, step.narrative, step.carry, later, &before);
        if (!self)
            return true;
        if (stored.outcome == Outcome::Unclear) {
            const VCptSaveArgs args = storeArgs(kept, step.code, step.ien, step.quantity, step.narrative, step.carry);
            owe(kept, owed.change, steps.mid(i), sentOf(args), before);
            return true;
        }
        if (!stored.done()) {
            problem = QStringLiteral("%1 could not be stored").arg(step.name());
            if (!later.isEmpty())
                problem += QStringLiteral(" (not sent: ") + zv::JoinNames(later) + u')';
            break;
        }
        before.insert(stored.ien);
        storedNow << step.name();
    }
    QStringList done;
    if (!onFile.isEmpty())
        done << zv::JoinNames(onFile) + (onFile.size() == 1 ? u" is on file"_s : u" are on file"_s);
    if (!storedNow.isEmpty())
        done << zv::JoinNames(storedNow) + (storedNow.size() == 1 ? u" is stored now"_s : u" are stored now"_s);
    if (!removedCodes.isEmpty())
        done << zv::JoinNames(removedCodes) + (removedCodes.size() == 1 ? u" was removed"_s : u" were removed"_s);
    // For the example of 99214 replacing 99213 this reads "99214 is on file; 99213 was removed"
    // after the opening words. With nothing left to do it says that nothing more was needed.
    QString told = QStringLiteral("The server did not answer at first, and %1 is finished now from what the visit holds: ")
                       .arg(owed.change)
        + (done.isEmpty() ? u"nothing more was needed"_s : done.join(u"; "_s)) + u'.';
    if (!problem.isEmpty())
        told += u' ' + problem + u'.';
    told += crlf + crlf + heldWords(heldCodes(kept, concerned), true, u"none of these levels"_s) + notDone;
    if (problem.isEmpty())
        InfoBox(told, QStringLiteral("Level of Service Changed"));
    else
        WarningBox(told, QStringLiteral("Level of Service Changed"));
    if (self)
        rebuildSoon();
    return true;
}

// Row 0 is the header and -1 means no row, so neither opens the form. It runs through m_forms,
// which lets Terminate close it while it is open.
void tavEMCtrl::mnuMenu_Click(int Index)
{
    if (Index != 0)
        return;
    const int r = fgData->row();
    if (r <= 0)
        return;
    frmLongName form(this);
    form.m_sCptIen = piece(cell(r, ColCode), 1);
    m_forms.run(form);
}

void tavEMCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        layoutControls();
    } catch (...) {
    }
}

// Only watches: the event is passed on in either case, so the grid handles its own move as usual.
bool tavEMCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fgData && event->type() == QEvent::Move)
        lblLevel->move(SSSplitter1->x() + fgData->x(), lblLevel->y());
    return QWidget::eventFilter(watched, event);
}

// Places everything from measures in twips converted for this widget. The splitter goes first
// because the level label and the two buttons are placed from its position.
void tavEMCtrl::layoutControls()
{
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    AppIcon->setGeometry(px(30), px(30), px(480), px(480));
    Label1->setGeometry(px(600), px(30), std::max(px(3105), Label1->sizeHint().width()), px(255));
    lbl0->setGeometry(px(105), px(525), px(1800), px(195));
    const int top = px(735);
    // The limits at 0 keep the size from going negative when the control is smaller than its
    // margins.
    SSSplitter1->setGeometry(px(15), top, std::max(0, width() - px(15) - px(30)), std::max(0, height() - top - px(30)));
    lblLevel->setGeometry(SSSplitter1->x() + fgData->x(), px(525), px(5130), px(195));
    const int right = SSSplitter1->x() + SSSplitter1->width();
    // Never narrower than their captions need in the font at hand.
    const int established = std::max(px(1155), opt[1]->sizeHint().width());
    const int newPatient = std::max(px(1215), opt[0]->sizeHint().width());
    // Laid out from the right edge: Established ends 90 twips before it, and New Patient ends 90
    // twips before Established, so a wider caption pushes to the left.
    opt[1]->setGeometry(right - established - px(90), px(285), established, px(210));
    opt[0]->setGeometry(opt[1]->x() - newPatient - px(90), px(285), newPatient, px(210));
}

// Runs once. The events and the context are cut off before the forms close, so no notice starts a
// new load meanwhile, and the host's objects are released last, after everything here that might
// still use them.
void tavEMCtrl::Terminate()
{
    if (!m_life.markTerminated())
        return;
    m_bShown = false;
    // Every name goes, "NOTIFY.VEM" with "REFRESH"; only this control's own forms close.
    m_events.removeAll();
    m_life.disconnectContext();
    m_forms.closeAll();
    m_life.releaseObjects();
}

} // namespace KepTavEM
