/*
 * Builds the functional status entry dialog from the functionalStatusItems table, one drop-down
 * list per item, and loads and stores the choices as text. Position ties everything together:
 * cbo[i], functionalStatusItems[i], the reply piece at FirstItemPiece - 1 + i and the argument
 * piece after record and visit are the same item, so the table's order can't change on its own.
 * The caller sets m_sIEN and m_sVisit before showing the dialog; Form_Activate then loads the
 * record or retitles the form for a new one.
 */
#include "Objects/tavRepHist/frmElder.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/tavRepHist/FormParts.h"
#include "Objects/tavRepHist/FunctionalStatusItems.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KEPtavRepHist {

using namespace modShared;

namespace {
const QString elderModule = QStringLiteral("frmElder");
} // namespace

// Gives the entries for an item's list kind. The texts are data as well as captions: SaveArgument
// sends the chosen one as it stands, and LoadEld looks for the stored one among them, so a new
// wording changes what is stored and what is recognised.
QStringList functionalStatusChoices(int List)
{
    switch (List) {
    case 1:
        return {QStringLiteral("Same"), QStringLiteral("Improvement"), QStringLiteral("Decline")};
    case 2:
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    // Any number other than 1 or 2 gets the three levels of independence.
    default:
        return {QStringLiteral("Independent"), QStringLiteral("Needs Help"), QStringLiteral("Totally Dependent")};
    }
}

frmElder::frmElder(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmElder"));
    setWindowTitle(QStringLiteral("Update Functional Status Record"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *adl = new QGroupBox(QStringLiteral("Activities of Daily Living (ADL)"), this);
    adl->setObjectName(QStringLiteral("fraADL"));
    auto *iadl = new QGroupBox(QStringLiteral("Instrumental Activities of Daily Living (IADL)"), this);
    iadl->setObjectName(QStringLiteral("fraIADL"));
    auto *adlGrid = new QGridLayout(adl);
    auto *iadlGrid = new QGridLayout(iadl);
    auto *below = new QGridLayout;
    // Items 0 to 5 go into the ADL frame, 6 to 11 into the IADL frame and the rest below both.
    // Labels and lists are children of the frame they appear in.
    for (int i = 0; i < FunctionalStatusItemCount; ++i) {
        const FunctionalStatusItem &item = functionalStatusItems[i];
        QWidget *owner = i < 6 ? static_cast<QWidget *>(adl) : i < 12 ? static_cast<QWidget *>(iadl) : this;
        QComboBox *list = choiceList(owner, QStringLiteral("cbo(%1)").arg(i), functionalStatusChoices(item.choices));
        QLabel *label = buddyLabel(QString::fromLatin1(item.editLabel), list, owner);
        if (item.tip) {
            label->setToolTip(QString::fromLatin1(item.tip));
            list->setToolTip(QString::fromLatin1(item.tip));
        }
        QGridLayout *grid = i < 6 ? adlGrid : i < 12 ? iadlGrid : below;
        // Rows restart in each grid: item 8 is row 8 % 6 = 2 of the IADL frame, item 13 is row 13
        // - 12 = 1 below the frames.
        const int row = i < 12 ? i % 6 : i - 12;
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(list, row, 1);
        // Appended in table order, which the loading and saving loops rely on.
        cbo << list;
    }
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    cmdAdd->setDefault(true);

    auto *frames = new QHBoxLayout;
    frames->addWidget(adl);
    frames->addWidget(iadl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(frames);
    layout->addLayout(below);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // setTabOrder links two widgets at a time, so the chain is built pair by pair: through the
    // lists in item order, then to OK and Cancel.
    for (int i = 1; i < cbo.size(); ++i)
        setTabOrder(cbo[i - 1], cbo[i]);
    setTabOrder(cbo.last(), cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after the first show, when the caller has already set the record and visit.
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

void frmElder::Form_Activate()
{
    QCoreApplication::processEvents();
    // Set before a store is possible, because cmdAdd_Click passes m_stored to both settle
    // functions.
    m_stored.setRecord(m_kept.DFN(), m_sIEN, m_sVisit);
    if (!m_sIEN.isEmpty())
        LoadEld();
    else
        setWindowTitle(QStringLiteral("Enter Functional Status Record"));
    // Comes last, so the first item has the focus whether a record was loaded or a new one is
    // begun.
    cbo.first()->setFocus(Qt::OtherFocusReason);
}

// Chooses the stored level in each list. An empty reply or a reported error leaves the lists as
// built, and an exception is reported without closing the form.
void frmElder::LoadEld()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVELD GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // FirstItemPiece counts from 1 and the list from 0, hence the - 1. The text before "|" is
        // what is matched here, unlike the emergency room form, which goes by the code after it.
        for (const QStringList &pieces : ReplyLines(reply, 18)) {
            // A stored level that is none of the entries leaves its list as it was.
            for (int i = 0; i < FunctionalStatusItemCount; ++i)
                chooseEntry(cbo[i], pieces[FirstItemPiece - 1 + i].section(QLatin1Char('|'), 0, 0));
        }
    } catch (...) {
        ReportError(elderModule, QStringLiteral("LoadEld"));
    }
}

// Sends the choices and closes the dialog only when no failure is reported. The outcomes are
// tested in a fixed order: form gone, outcome unknown, failed, stored.
void frmElder::cmdAdd_Click()
{
    try {
        if (!m_kept.goOn())
            return;
        const QString argument = SaveArgument();
        // Copied to the stack so that it can be asked after the call, even when the form that
        // holds m_kept no longer exists.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVELD SET"), argument);
        if (kept.ownerGone())
            return;
        // With the reply lost, the record may or may not be stored, so settleLostStore takes over
        // with the same argument.
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the functional status record"));
            return;
        }
        // Not stored: the choices stay for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The functional status record")))
            return;
        accept();
    } catch (...) {
        ReportError(elderModule, QStringLiteral("cmdAdd_Click"));
    }
}

// Joins record, visit and one text per list. A list without a choice gives an empty piece, which
// keeps the later items in place. A new record has an empty first piece, so for visit 40 the
// argument begins "^40^".
QString frmElder::SaveArgument() const
{
    QStringList pieces{m_sIEN, m_sVisit};
    for (QComboBox *list : std::as_const(cbo))
        pieces << list->currentText();
    return pieces.join(QLatin1Char('^'));
}

} // namespace KEPtavRepHist
