/*
 * Shows a patient's past services in a grid narrowed by a service type filter, building on
 * PatientGridControl through its overrides. SetupGrid fills the columns and the filter box; from
 * then on a change of the filter reloads the grid if the control is shown and stores the chosen
 * index as a user parameter. The argument of the load is put together in one place, so that a
 * later read-back asks for the same list. The selected row, the edit permission and the host's
 * visit together decide which commands are enabled. Asking the host can end the control, so its
 * state is checked again afterwards.
 */
#include "Objects/tavProceduresViewer/tavProcView.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace KepTavProceduresViewer {

using namespace modShared;

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const QString typeParam = QStringLiteral("CptHistory-cboType");

// The entries stand in the order of the Column enum, because cells are read by those indexes; a
// column added or moved here must change there too. The zero-width ones at the end carry the keys
// and flags that the commands and UpdateControls read from the selected row.
const GridColumn columns[tavProcView::ColumnCount] = {
    {QStringLiteral("Visit Date"), 1000, left, false, true},
    {QStringLiteral("CPT Code"), 700, centred},
    {QStringLiteral("Description"), 2000},
    {QStringLiteral("Facility"), 1000},
    {QStringLiteral("Qty"), 1000, centred},
    {QStringLiteral("Diagnosis"), 1000},
    {QStringLiteral("Prim"), 500, centred},
    {QStringLiteral("Modifier 1"), 1000},
    {QStringLiteral("Modifier 2"), 1000},
    {QStringLiteral("Narrative"), 0, {}, true},
    {QStringLiteral("V CPT IEN"), 0, {}, true},
    {QStringLiteral("Visit IEN"), 0, {}, true},
    {QStringLiteral("CPT IEN"), 0, {}, true},
    {QStringLiteral("V File Type"), 0, {}, true},
    {QStringLiteral("Locked"), 0, {}, true},
};

// The stored filter index; anything the filter cannot take counts as its first entry.
int storedTypeIndex()
{
    bool ok = false;
    // Blanks around the number are dropped, so " 1 " reads as 1, while "-1", "abc" or an empty
    // value gives TypeSurgical.
    const int index = GetUserParam(typeParam, QStringLiteral("0")).trimmed().toInt(&ok);
    return ok && index >= 0 && index < HistoricalTypeCount ? index : TypeSurgical;
}

} // namespace

tavProcView::tavProcView(QWidget *parent)
    : PatientGridControl({.module = tavProcViewModule,
                          .securityParam = QStringLiteral("TAV DISABLE CPT EDITING"),
                          .securityKey = QStringLiteral("TAVZ VCPT EDIT"),
                          .columns = columns,
                          .visitColumn = ColVisitIen},
                         parent)
    , m_patientNames(m_events, QStringLiteral("TKC."),
                     {QStringLiteral("CPT"), QStringLiteral("TC"), QStringLiteral("PRC"), QStringLiteral("DEN")})
{
    setObjectName(QStringLiteral("tavProcView"));

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogDetailedView, true);
    lbl = CreateTitle(this, QStringLiteral("lbl"), QStringLiteral("Historical &Services"), font(), font().pointSizeF() * 1.2);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    lbl->setBuddy(cboType);
    cmdAddProcedure = CreateCommandButton(this, QStringLiteral("cmdAddProcedure"), QStringLiteral("Add to &Current Visit"));
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("Edit"), QStringLiteral("&Delete")});
    // Edit is hidden rather than left out, so that the CmdAdd, CmdEdit and CmdDelete indexes still
    // match the positions in the list.
    cmd[CmdEdit]->setVisible(false);
    fgData = CreateDataGrid(this, true);
    fgData->setAccessibleName(QStringLiteral("Historical Services"));

    mnuContextPopup = CreateContextMenu(this);
    mnuAddProcedure = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuAddProcedure"), QStringLiteral("&Add to Current Visit"));
    mnuContextPopup->addSeparator();
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add Historical Procedure"), QStringLiteral("&Edit Historical Procedure"),
                                               QStringLiteral("&Delete Historical Procedure")});
    mnuCmd[CmdEdit]->setVisible(false);
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("&View Visit Detail"));

    resize(TwipsToPixels(this, 9000), TwipsToPixels(this, 2400));
    setTabOrder(cboType, cmdAddProcedure);
    setTabOrder(cmdAddProcedure, cmd[CmdAdd]);
    setTabOrder(cmd[CmdAdd], cmd[CmdDelete]);
    setTabOrder(cmd[CmdDelete], fgData);

    // Enter and a double click run the hidden Edit, which is never enabled.
    connectCommands([this](int i) { cmd_Click(i); });
    using zv::ui::guarded;
    connect(cmdAddProcedure, &QPushButton::clicked, this, guarded([this](bool) { cmdAddProcedure_Click(); }));
    connect(mnuAddProcedure, &QAction::triggered, this, guarded([this](bool) { cmdAddProcedure_Click(); }));
    // This fires for a change made in code as well, which is how Add gets the list loaded when it
    // moves the filter; picking the entry already shown does nothing.
    connect(cboType, &QComboBox::currentIndexChanged, this, guarded([this](int) { cboType_Click(); }));
}

void tavProcView::SetupGrid()
{
    // The container's Initialize sets the property anew.
    m_bAllowAddProcedure = true;
    RunReported(tavProcViewModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
        {
            // Without the blocker, the first addItem on the empty box would select index 0 and run
            // cboType_Click, which would overwrite the stored filter before storedTypeIndex reads
            // it.
            const QSignalBlocker quiet(cboType);
            cboType->clear();
            for (int i = 0; i < HistoricalTypeCount; ++i)
                cboType->addItem(HistoricalTypeText(i));
            cboType->setCurrentIndex(storedTypeIndex());
        }
        // Setting the index is a choice of the filter: not shown yet, it only stores it.
        cboType_Click();
    });
}

void tavProcView::setHideButtons(bool Value)
{
    // The base goes first, so that hiding Edit below has the last word.
    PatientGridControl::setHideButtons(Value);
    // Edit stays hidden whatever the setting.
    cmd[CmdEdit]->setVisible(false);
    cmdAddProcedure->setVisible(!Value);
}

void tavProcView::cboType_Click()
{
    m_life.run(tavProcViewModule, QStringLiteral("cboType_Click"), [&] {
        if (isShown())
            LoadGrid();
        // The position is stored, not the text, so reordering the filter's entries would change
        // what a stored value means.
        SetUserParam(typeParam, QString::number(cboType->currentIndex()));
    });
}

void tavProcView::LoadGrid()
{
    loadRecords<HistoricalServiceRecord>(QStringLiteral("LoadGrid"), QStringLiteral("Loading Historical Procedures"),
                                         QStringLiteral("TAVVCPT GET"), listAfterPatient(), ColModifier2);
}

QString tavProcView::listAfterPatient() const
{
    // The third piece, which names the visit when a single visit's services are read, stays empty
    // here. For DFN 123 and a filter text X the whole argument is 123^250^^X.
    return QStringLiteral("^250^^") + cboType->currentText();
}

QString tavProcView::listArgument(int Dfn) const
{
    return QString::number(Dfn) + listAfterPatient();
}

void tavProcView::UpdateControls()
{
    if (isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    const bool add = patient && CanEdit(true);
    bool remove = false;
    bool toVisit = false;
    bool detail = false;
    // Row 0 or less means that no entry is selected, so everything that needs a row stays
    // disabled.
    if (fgData->row() > 0) {
        // Deleting needs all that adding needs, and a row that is not marked "1" as locked.
        remove = add && cell(ColLocked) != QLatin1String("1");
        detail = !cell(ColVisitIen).isEmpty();
        // The host is asked last, and only about a row that may go onto the visit.
        toVisit = patient && !cell(ColCptIen).isEmpty() && CanEdit(true) && modShared::PrepareEncounter(12);
    }
    // PrepareEncounter hands control to the host, which may end this control meanwhile; the
    // buttons are not touched then.
    if (isTerminated())
        return;
    enableCommands(add, false, remove, detail);
    cmdAddProcedure->setEnabled(toVisit);
    mnuAddProcedure->setEnabled(toVisit);
}

void tavProcView::EncounterCommitted()
{
    if (!isTerminated())
        UpdateControls();
}

void tavProcView::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lbl, 105);
    // The filter starts at 2640 twips unless a wide title reaches further: one ending at about
    // 2600 moves it to about 2720, keeping a gap of 120.
    const int comboLeft = qMax(px(2640), lbl->geometry().right() + px(120));
    cboType->setGeometry(comboLeft, px(90), px(2145), qMax(cboType->sizeHint().height(), px(315)));
    const int buttonHeight = px(360);
    cmdAddProcedure->setGeometry(cboType->geometry().right() + px(225), px(90),
                                 qMax(px(1545), cmdAddProcedure->sizeHint().width()), buttonHeight);
    PlaceCommandButtons(this, {cmd[CmdDelete], cmd[CmdAdd]}, 90, 360);
    PlaceGridUnderStrip(this, fgData);
}

// The names went with the rest: the prefix goes too.
void tavProcView::controlTerminated()
{
    try {
        // Following patient 0 means following none. An exception here is swallowed so that it
        // cannot break off the control's ending.
        m_patientNames.follow(0);
    } catch (...) {
    }
}

} // namespace KepTavProceduresViewer
