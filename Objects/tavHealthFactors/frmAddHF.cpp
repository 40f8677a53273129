#include "Objects/tavHealthFactors/frmAddHF.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/modShared.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KepTavHealthFactors {

using namespace modShared;

namespace {

constexpr int CommentLimit = 245;

} // namespace

frmAddHF::frmAddHF(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddHF"));
    setWindowTitle(QStringLiteral("Add Health Factor"));

    fgHF = new zv::grid::Grid(this);
    fgHF->setObjectName(QStringLiteral("fgHF"));
    setUpHealthFactorGrid(*fgHF);
    fraHF1 = new QFrame(this);
    fraHF1->setObjectName(QStringLiteral("fraHF1"));
    fraHF1->setFrameShape(QFrame::NoFrame);
    txtComment = new QPlainTextEdit(fraHF1);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    // " " to "]" and "_" to "~" only, typed or pasted: no "^" and no line break.
    keepPrintable(txtComment);
    // Two lines under the outline, as much of the fixed window as the outline leaves.
    txtComment->setFixedHeight(txtComment->fontMetrics().lineSpacing() * 2 + 2 * txtComment->frameWidth() + 8);
    lbl4 = buddyLabel(QStringLiteral("C&omment"), txtComment, fraHF1);
    lbl4->setObjectName(QStringLiteral("lbl(4)"));
    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&Add"));
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    auto *comment = new QHBoxLayout(fraHF1);
    comment->setContentsMargins(0, 0, 0, 0);
    comment->addWidget(lbl4, 0, Qt::AlignTop);
    comment->addWidget(txtComment, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QGridLayout(this);
    layout->addWidget(fgHF, 0, 0);
    layout->addLayout(buttons, 0, 1);
    layout->addWidget(fraHF1, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    setFixedSize(TwipsToPixels(this, 7635), TwipsToPixels(this, 4275));
    chainTabOrder({fgHF, txtComment, cmdOK, cmdCancel});

    // Only a click, an arrow or Space chooses a type; the focus alone does not.
    keepFocusFromChoosing(fgHF);
    fgHF->installEventFilter(this);
    using zv::ui::guarded;
    connect(fgHF, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdOK->setDefault(true); });
    connect(fgHF, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) { fgHF_DblClick(row); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The types' load may show an error box: it runs once the form is drawn.
    modShared::runAfterFirstShow(this, [this] { Form_Activate(); });
}

void frmAddHF::Form_Activate()
{
    if (!m_sVHFien.isEmpty())
        cmdOK->setText(QStringLiteral("&Save"));
    repaint();
    LoadHF();
    selectHealthFactorType(*fgHF, m_sHFType);
    m_bLoaded = true;
    fgHF->setFocus();
}

void frmAddHF::LoadHF()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVHF GETTYPES"), QStringLiteral("1"));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        loadHealthFactorTypes(*fgHF, reply);
        m_bLoaded = true;
    } catch (...) {
        fgHF->setRedraw(true);
        ReportError(frmAddHFModule, QStringLiteral("LoadHF"));
    }
}

void frmAddHF::fgHF_DblClick(int Row)
{
    if (!fgHF->isDataRow(Row))
        return;
    if (fgHF->isNode(Row))
        fgHF->toggleNode(Row);
    else
        cmdOK_Click();
}

bool frmAddHF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fgHF && event->type() == QEvent::KeyPress) {
        bool handled = false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        zv::ui::guard([&] { handled = toggleHealthFactorCategory(*fgHF, key); });
        if (handled)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddHF::cmdOK_Click()
{
    try {
        // A copy: it tells whether the form is still there after each question.
        KeptContext kept = m_kept;
        // A category row names no type.
        const QString type = chosenHealthFactorType(*fgHF);
        if (type.isEmpty())
            return;
        const QString comment = Translate(txtComment->toPlainText(), QStringLiteral("\r\n^"), QString());
        if (comment != txtComment->toPlainText())
            txtComment->setPlainText(comment);
        // Checked here only: a box on leaving the comment as well would ask twice for one click.
        if (!checkCommentLength(comment, CommentLimit)) {
            if (!kept.ownerGone())
                txtComment->setFocus();
            return;
        }
        // Nothing the form holds goes to another patient or visit.
        if (!kept.goOn())
            return;
        if (!healthFactorVisit(kept, m_sVisit))
            return;
        m_kept = kept;
        if (m_sUser.isEmpty())
            m_sUser = QString::number(HostUser ? HostUser->Handle() : 0);
        HealthFactorSaveArgs sent;
        sent.type = type;
        sent.entry = m_sVHFien;
        sent.visit = m_sVisit;
        sent.user = m_sUser;
        // An empty comment goes as "@", so that a change clears it.
        sent.comment = comment.isEmpty() ? QStringLiteral("@") : comment;
        const QString what = healthFactorWhat(fgHF->textMatrix(fgHF->row(), ColItems));
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVHF SET"), sent.text());
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            settleLostStore(kept, readBackHealthFactor(kept.DFN(), sent), what);
            return;
        }
        // A failed call stored nothing: its box has been shown and the entries stay.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The health factor")) || kept.ownerGone())
            return;
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("cmdOK_Click"));
    }
}

void frmAddHF::settleLostStore(const KeptContext &Kept, const SentReadBack &Found, const QString &What)
{
    m_bReadAgain = true;
    // Named for the patient the form was opened for, should the host hold another by now.
    TellLostStoreWords(Found, What, &Kept, QStringLiteral("the patient's health factors"));
    if (Kept.ownerGone())
        return;
    // Not on file: nothing was stored, and the entries stay for another try. Otherwise the form
    // closes, so that no second press stores it again.
    if (Found.found == ReadBack::Missing)
        return;
    m_bAdded = Found.found == ReadBack::Found;
    done(m_bAdded ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace KepTavHealthFactors
