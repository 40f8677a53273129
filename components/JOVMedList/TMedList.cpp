/*
 * Lists the current patient's medications, narrowed by two radio groups for status and order type.
 * The server call takes only the patient; the choices act in FormatItem, which returns an empty
 * string for a line they exclude. They are also part of LoadKey, so a change of choice changes the
 * key. A click in either group refreshes the list.
 */
#include "components/JOVMedList/TMedList.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "components/zvActiveForms/FormGuard.h"
#include "platform/text/AsciiCase.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace JOVMedList {

namespace {

// The order types each choice of the Inpatient/Outpatient group lets through.
const char16_t *const kOrderTypes[] = {u"IOE", u"OE", u"I"};

// Each button's id is its index in items, and FormatItem relies on that: id 0 is "All" in both
// groups, and the order-type ids index kOrderTypes. The items must not be empty, since button 0 is
// checked at the end.
QButtonGroup *radioGroup(QGroupBox *box, const QStringList &items, int columns, const QString &name)
{
    auto *group = new QButtonGroup(box);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 2, 4, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        button->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i));
        group->addButton(button, i);
        // Fills row by row: with 3 columns, item 2 lands in row 0, column 2, and an item 3 would
        // start row 1.
        grid->addWidget(button, i / columns, i % columns);
    }
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

TMedList::TMedList()
{
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedHeight(37 + 8);
    rgrpStatus = new QGroupBox(QStringLiteral("Status"), pnlButtons);
    rgrpStatus->setObjectName(QStringLiteral("rgrpStatus"));
    m_status = radioGroup(rgrpStatus, {QStringLiteral("All"), QStringLiteral("Active")}, 2, QStringLiteral("rgrpStatus"));
    rgrpInOut = new QGroupBox(QStringLiteral("Inpatient/Outpatient"), pnlButtons);
    rgrpInOut->setObjectName(QStringLiteral("rgrpInOut"));
    m_inOut = radioGroup(rgrpInOut, {QStringLiteral("All"), QStringLiteral("Out"), QStringLiteral("In")}, 3,
                         QStringLiteral("rgrpInOut"));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(rgrpStatus);
    buttons->addWidget(rgrpInOut);
    // The panel sits at the bottom, under the status line.
    layout()->addWidget(pnlButtons);

    // idClicked comes from clicks, not from setChecked, so preselecting button 0 triggers no
    // refresh.
    connect(m_status, &QButtonGroup::idClicked, this, [this] { zvActiveForms::ShowErrors([this] { RadioGroupClick(); }); });
    connect(m_inOut, &QButtonGroup::idClicked, this, [this] { zvActiveForms::ShowErrors([this] { RadioGroupClick(); }); });
}

TMedList::~TMedList() = default;

void TMedList::Initialize()
{
    SetUp(QStringLiteral("Medications"), QStringLiteral("JOVMedList.chm"),
          {QStringLiteral("Medication"), QStringLiteral("Status"), QStringLiteral("Issue Date")}, -3);
    setHelpKeyword(QStringLiteral("Medications"));
    setDetailTitle(QStringLiteral("Medication Detail"));
    setWindowTitle(QStringLiteral("Medications"));
    TzvCoverX::Initialize();
}

QString TMedList::FormatItem(const QString &Line)
{
    const QString status = zv::Piece(Line, u'^', 9);
    // Any choice but "All" wants a status beginning with ACTIVE in either case: "Active" passes,
    // "EXPIRED" does not.
    if (m_status->checkedId() != 0 && !zv::text::asciiStartsWithNoCase(status, u"ACTIVE"))
        return {};
    // The order type is the second part of piece 1; none never passes.
    const QString orderType = zv::Piece(zv::Piece(Line, u'^', 1), u';', 2);
    // checkedId is -1 when no button is checked; the bound turns that into 0, "All", and keeps the
    // index inside kOrderTypes.
    const int inOut = qBound(0, m_inOut->checkedId(), 2);
    // A piece 1 of "12;O" has type O: it is found in "IOE" and "OE" but not in "I", so the line
    // shows under "All" and "Out" only. The match is case-sensitive.
    if (orderType.isEmpty() || !QStringView(kOrderTypes[inOut]).contains(orderType))
        return {};
    return zv::Piece(Line, u'^', 2) + QLatin1Char('^') + status + QLatin1Char('^') + DateOf(zv::Piece(Line, u'^', 15));
}

// With "Active" and "In" chosen the base key gains "^1^2".
QString TMedList::LoadKey()
{
    // Rows filtered by other choices are not the ones the groups now ask for.
    return TzvCoverX::LoadKey() + QStringLiteral("^%1^%2").arg(m_status->checkedId()).arg(m_inOut->checkedId());
}

zv::RpcHandle TMedList::StartLoad()
{
    return zv::CallRPCAsync(QStringLiteral("JOVORXCV LIST"), {DFN()}, sessionSink());
}

void TMedList::LoadDetail(int Index)
{
    const QString id = zv::Piece(ItemLine(Index), u'^', 1);
    // A row without an id has no detail to ask for.
    if (!id.isEmpty())
        LoadDetailLines(QStringLiteral("JOVORXCV DETAIL"), {DFN(), id});
}

void TMedList::RadioGroupClick()
{
    RefreshList();
}

} // namespace JOVMedList
