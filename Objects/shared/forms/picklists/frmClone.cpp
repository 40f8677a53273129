/*
 * Copies the items of one pick-list category into another on the server. Execute sets the dialog
 * up for one of three kinds, fills the target box, has LoadFrom fill the source box, then runs
 * modally and returns the target's IEN, or 0 when the user leaves without a copy. m_routine,
 * chosen by Execute, prefixes the RPC calls, and m_result carries the outcome from cmdOK_Click
 * back to Execute. When the reply to a copy is lost, the target's items before and after are
 * compared to find out what happened.
 */
#include "Objects/shared/forms/picklists/frmClone.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/picklists/PickListReadBack.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;

struct Kind
{
    const char *caption;
    const char *note;
    bool source;
    const char *option1;
    const char *option2;
    const char *routine;
};

// Indexed by Execute's PickList, so the order of the rows matters to callers: 0 is education, 1
// CPT, 2 ICD. The first row offers no choice of source; its group box is hidden, which is why its
// option captions are empty.
const Kind kinds[] = {
    {"Copy Patient Ed Pick List",
     "NOTE: This utility will copy education topic pick lists from one category to another.", false, "", "",
     "TAVEDTPR"},
    {"Copy CPT Pick List",
     "NOTE: This utility will copy CPT pick lists from one category to another and allows importing of CPT "
     "categories.",
     true, "DYB Super-Bills", "CPT Categories", "TAVCPTPR"},
    {"Copy ICD Pick List",
     "NOTE: This utility will copy ICD pick lists from one category to another and allows importing from TKC+.", true,
     "DYB", "TKC+", "TAVICDPR"},
};

int selectedIen(const QComboBox *box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

frmClone::frmClone(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmClone"));
    setWindowTitle(QStringLiteral("Copy Pick Lists"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    fraSource = new QGroupBox(QStringLiteral("Source"), this);
    fraSource->setObjectName(QStringLiteral("fraSource"));
    optSource1 = new QRadioButton(fraSource);
    optSource1->setObjectName(QStringLiteral("optSource1"));
    optSource1->setChecked(true);
    optSource2 = new QRadioButton(fraSource);
    optSource2->setObjectName(QStringLiteral("optSource2"));
    auto *sourceLayout = new QHBoxLayout(fraSource);
    sourceLayout->addWidget(optSource1);
    sourceLayout->addWidget(optSource2);
    cboFrom = new QComboBox(this);
    cboFrom->setObjectName(QStringLiteral("cboFrom"));
    cboTo = new QComboBox(this);
    cboTo->setObjectName(QStringLiteral("cboTo"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Ca&ncel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // No default button: Enter must not start a copy.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Copy &From"), cboFrom);
    form->addRow(QStringLiteral("Copy &To"), cboTo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addWidget(fraSource);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal fires for the user's clicks but not for setChecked, so Execute can reset
    // the choice without starting a load from here.
    connect(optSource1, &QRadioButton::clicked, this, [this] { LoadFrom(); });
    connect(optSource2, &QRadioButton::clicked, this, [this] { LoadFrom(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Appends one entry for each record, name as text and IEN as data: ASTHMA^12 shows ASTHMA and
// carries 12. It does not clear the box, so callers do that first. An IEN that is not a whole
// number, an empty one included, throws; entries added before it stay.
void frmClone::fill(QComboBox *box, const QString &reply)
{
    for (const QString &record : ReplyRecords(reply)) {
        bool ok = false;
        const int ien = GetPiece(record, caret, 2).toInt(&ok);
        if (!ok)
            throw zv::Error(QStringLiteral("Type mismatch: \"") + GetPiece(record, caret, 2) + QStringLiteral("\""));
        box->addItem(GetPiece(record, caret, 1), ien);
    }
}

int frmClone::Execute(int PickList, int DefaultList)
{
    m_routine.clear();
    if (PickList >= 0 && PickList < 3) {
        const Kind &kind = kinds[PickList];
        setWindowTitle(QString::fromUtf8(kind.caption));
        lblInfo->setText(QString::fromUtf8(kind.note));
        fraSource->setVisible(kind.source);
        optSource1->setText(QString::fromUtf8(kind.option1));
        optSource2->setText(QString::fromUtf8(kind.option2));
        m_routine = QString::fromUtf8(kind.routine);
    }
    // The window keeps the size of its contents, which are made wide enough for the caption.
    const QMargins margins = layout()->contentsMargins();
    lblInfo->setMinimumWidth(TitleWidth(this) - margins.left() - margins.right());
    // Reset here, so a cancelled run returns 0 and not the result of an earlier one.
    m_result = 0;

    // Piece 4 is the user's number, 0 without a host user, piece 5 depends on HasCACKey and piece
    // 6 is 2. User 57 with the key sends ^^^57^-1^2, without it ^^^57^0^2.
    const QString argument = QStringLiteral("^^^") + QString::number(HostUser ? HostUser->Handle() : 0) + caret
        + (HasCACKey ? QStringLiteral("-1") : QStringLiteral("0")) + QStringLiteral("^2");
    const QString reply = RunRPCText(m_routine + QStringLiteral(" GETCATS"), argument);
    // With no target to offer, the dialog is not shown at all.
    if (reply.isEmpty() || CheckRPCError(reply, QString()))
        return 0;

    cboTo->clear();
    fill(cboTo, reply);
    for (int i = 0; i < cboTo->count(); ++i) {
        if (cboTo->itemData(i).toInt() == DefaultList)
            cboTo->setCurrentIndex(i);
    }
    // Qt selects the first entry when an empty box is filled. If DefaultList is not among the
    // entries, say 40 with only 12 and 15 listed, that selection is dropped, so the user has to
    // choose the target.
    if (cboTo->currentData().toInt() != DefaultList)
        cboTo->setCurrentIndex(-1);

    optSource1->setChecked(true);
    LoadFrom();
    zv::ui::runModal(*this);
    hide();
    return m_result;
}

void frmClone::LoadFrom()
{
    try {
        const bool first = optSource1->isChecked();
        // Unlike the target list, the source list is requested without a user number and with 1 in
        // piece 5. The second source has its own call, OTHCATS, with an empty argument.
        const QString reply = first ? RunRPCText(m_routine + QStringLiteral(" GETCATS"), QStringLiteral("^^^^1^2"))
                                    : RunRPCText(m_routine + QStringLiteral(" OTHCATS"), QString());
        // Cleared before the error check, so that an error reply cannot leave the other source's
        // categories on offer.
        cboFrom->clear();
        if (CheckRPCError(reply, QString()))
            return;
        fill(cboFrom, reply);
        // Undoes Qt's selection of the first entry; cmdOK_Click relies on -1 to see that nothing
        // was picked.
        cboFrom->setCurrentIndex(-1);
    } catch (...) {
        ReportError(QStringLiteral("frmClone"), QStringLiteral("LoadFrom"));
    }
}

void frmClone::cmdOK_Click()
{
    try {
        if (cboFrom->currentIndex() < 0) {
            WarningBox(QStringLiteral("You must first select the category from which you wish to copy."),
                       QStringLiteral("Select Category"));
            return;
        }
        if (cboTo->currentIndex() < 0) {
            WarningBox(QStringLiteral("You must first select the category to which you wish to copy."),
                       QStringLiteral("Select Category"));
            return;
        }
        const bool first = optSource1->isChecked();
        const int source = selectedIen(cboFrom);
        const int target = selectedIen(cboTo);
        // Both numbers come from GETCATS only with the first source. With the second, the source
        // number comes from another list, so 12 on both sides is no reason to refuse.
        if (first && source == target) {
            ErrorBox(QStringLiteral("You cannot copy a pick list category to itself."), QStringLiteral("Cannot Copy"));
            return;
        }
        if (!ConfirmBox(QStringLiteral("Are you sure you want to copy items from ") + cboFrom->currentText()
                            + QStringLiteral(" to ") + cboTo->currentText() + QStringLiteral("?"),
                        QString()))
            return;
        const QString from = cboFrom->currentText();
        const QString to = cboTo->currentText();
        // The target as it stands: a lost reply is told by what changed on it.
        const pickLists::ItemsSnapshot before = pickLists::ReadItems(m_routine, target);
        // Source first, then target: copying 12 into 15 sends 12^15.
        const RpcReply reply = RunStepRPC(m_routine + (first ? QStringLiteral(" CLONE") : QStringLiteral(" CLONEOTH")),
                                          QString::number(source) + caret + QString::number(target));
        if (reply.unknown()) {
            const ReadBack changed = pickLists::ItemsChanged(before, pickLists::ReadItems(m_routine, target));
            // The box shown next runs an event loop in which the form may be destroyed, so self is
            // tested before m_result is set or the form closed.
            QPointer<frmClone> self(this);
            pickLists::TellLostCopy(changed, from, to);
            if (!self)
                return;
            // Unchanged: nothing was copied, and the form stays for another try.
            if (changed == ReadBack::Missing)
                return;
            // Copied, or it cannot be told: the caller reads the target again, and no second
            // copy goes from here.
            m_result = target;
            done(QDialog::Accepted);
            return;
        }
        // A call that failed copied nothing: its box has been shown and the form stays open.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The copy")))
            return;
        // Set before done, since Execute returns m_result once the modal run ends.
        m_result = target;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmClone"), QStringLiteral("cmdOK_Click"));
    }
}

} // namespace modShared
