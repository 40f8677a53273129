/*
 * Runs the modal dialog in which one of five infant feeding choices is ticked and stored. After
 * the first show, Form_Activate loads the record named by m_sIEN, or retitles the form for a new
 * one. Ticking an entry unticks the others, by hand and during the load alike. OK builds an
 * argument from the ticked entry's code, first settles a store whose outcome is still open, then
 * sends its own and accepts the dialog once the reply shows no error.
 */
#include "Objects/tavRepHist/frmInf.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/tavRepHist/FormParts.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString infModule = QStringLiteral("frmInf");

// The codes are what is stored and sent; the texts are just shown. Load and save go by the code
// kept on each list item, so neither depends on a row's place or wording.
const struct
{
    const char *text;
    int code;
} feedingChoices[] = {
    {"Exclusive Breastfeeding", 1}, {"Mostly Breastfeeding", 2}, {"1/2 Breast & 1/2 Formula", 3},
    {"Mostly Formula", 4},          {"Formula Only", 5},
};

// One line of a list reply, its choice read afterwards.
struct FeedingLine
{
    QString choice;
    static FeedingLine fromLine(QStringView Line) { return {RecordPieces(Line)[4]}; }
};

} // namespace

frmInf::frmInf(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInf"));
    setWindowTitle(QStringLiteral("Infant Feeding Choice"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    lstINF = new QListWidget(this);
    lstINF->setObjectName(QStringLiteral("lstINF"));
    for (const auto &c : feedingChoices) {
        auto *item = new QListWidgetItem(QString::fromLatin1(c.text), lstINF);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, c.code);
    }
    // The 5 stands for the number of feedingChoices rows: a longer table needs it raised, or the
    // list scrolls.
    lstINF->setFixedHeight(lstINF->sizeHintForRow(0) * 5 + 2 * lstINF->frameWidth() + 4);
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    cmdAdd->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstINF);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The caption "Add ... Record" the opening gives a new entry shows whole.
    keepTitleWhole(this, {QStringLiteral("Add Infant Feeding Record")});
    setTabOrder(lstINF, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);

    using zv::ui::guarded;
    // Connected after the list is filled, so the setCheckState calls above do not reach
    // lstINF_ItemCheck.
    connect(lstINF, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstINF_ItemCheck(item); }));
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    // Escape rejects the dialog, as Cancel does.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

// Takes the second '|' piece and reads its leading digits: "Mostly Formula|4" gives "4" and so 4.
// A choice without a bar, or without digits right after it, gives 0, which LoadIF takes as nothing
// to tick.
int frmInf::StoredCode(const QString &Choice)
{
    static const QRegularExpression leading(QStringLiteral("^\\d+"));
    const QRegularExpressionMatch m = leading.match(Choice.section(QLatin1Char('|'), 1, 1));
    return m.hasMatch() ? m.captured(0).toInt() : 0;
}

void frmInf::Form_Activate()
{
    QCoreApplication::processEvents();
    // m_sIEN and m_sVisit must be set before the dialog is shown: they are read here for the
    // lost-store check that cmdAdd_Click makes through m_stored.
    m_stored.setRecord(m_kept.DFN(), m_sIEN, m_sVisit);
    if (!m_sIEN.isEmpty())
        LoadIF();
    else
        setWindowTitle(QStringLiteral("Add Infant Feeding Record"));
    lstINF->setFocus(Qt::OtherFocusReason);
}

void frmInf::LoadIF()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVIF GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const FeedingLine &line : ReadReplyRecords<FeedingLine>(reply)) {
            const int code = StoredCode(line.choice);
            // Ticking raises itemChanged, so lstINF_ItemCheck clears a tick set by an earlier
            // line: with several lines the last known choice stays. A code outside the table ticks
            // nothing.
            for (int i = 0; code != 0 && i < lstINF->count(); ++i) {
                QListWidgetItem *item = lstINF->item(i);
                if (item->data(Qt::UserRole).toInt() == code) {
                    lstINF->setCurrentItem(item);
                    item->setCheckState(Qt::Checked);
                }
            }
        }
    } catch (...) {
        ReportError(infModule, QStringLiteral("LoadIF"));
    }
}

void frmInf::lstINF_ItemCheck(QListWidgetItem *Item)
{
    if (m_checking || !Item || Item->checkState() != Qt::Checked)
        return;
    // Each setCheckState below that changes an item raises itemChanged again; the flag turns those
    // nested calls away, and the rollback resets it on the way out.
    const QScopedValueRollback<bool> checking(m_checking, true);
    for (int i = 0; i < lstINF->count(); ++i) {
        if (lstINF->item(i) != Item)
            lstINF->item(i)->setCheckState(Qt::Unchecked);
    }
}

void frmInf::cmdAdd_Click()
{
    try {
        if (!m_kept.goOn())
            return;
        const QString argument = SaveArgument();
        // The code is the last piece, so a trailing '^' means no entry is ticked: "12^345^" is
        // refused, "12^345^3" goes on.
        if (argument.endsWith(QLatin1Char('^'))) {
            WarningBox(QStringLiteral("You must select the infant feeding option, before the record can be saved."),
                       QStringLiteral("Type Missing"));
            return;
        }
        // m_kept goes with the dialog, so a local copy is what ownerGone() is asked on after the
        // call.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVIF SET"), argument);
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the infant feeding record"));
            return;
        }
        // Not stored: the choice stays for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The infant feeding record")))
            return;
        accept();
    } catch (...) {
        ReportError(infModule, QStringLiteral("cmdAdd_Click"));
    }
}

// Sends the first ticked entry: record 12, visit 345 and "Mostly Formula" give "12^345^4"; a new
// record gives "^345^4", its first piece empty.
QString frmInf::SaveArgument() const
{
    QString code;
    for (int i = 0; i < lstINF->count() && code.isEmpty(); ++i) {
        if (lstINF->item(i)->checkState() == Qt::Checked)
            code = QString::number(lstINF->item(i)->data(Qt::UserRole).toInt());
    }
    return QStringList{m_sIEN, m_sVisit, code}.join(QLatin1Char('^'));
}

} // namespace KEPtavRepHist
