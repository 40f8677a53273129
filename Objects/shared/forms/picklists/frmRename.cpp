#include "Objects/shared/forms/picklists/frmRename.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/modTKCReadBack.h"
#include "common/session/SentFields.h"
#include "common/mstrings/Delimiters.h"
#include "platform/ui/PaletteColours.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace modShared {

frmRename::frmRename(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRename"));
    setWindowTitle(QStringLiteral("Rename Item"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    lblItem = new QLabel(this);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    lblItem->setTextFormat(Qt::PlainText);
    zv::ui::keepTextColour(*lblItem, zv::ui::headingColour());
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setValidator(new PrintableArgumentValidator(txtName));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Education Topic"), lblItem);
    form->addRow(QStringLiteral("Quick Pick Name"), txtName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, sizeHint().height());

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmRename::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmRename::Form_Activate()
{
    try {
        repaint();
        // Shown as it comes, an error reply too; never as rich text.
        lblItem->setText(RunRPC(QStringLiteral("TAVEDTPR GETLNAME"), m_sTableIen));
    } catch (...) {
        ReportError(QStringLiteral("frmRename"), QStringLiteral("Form_Activate"));
    }
}

void frmRename::cmdOK_Click()
{
    try {
        // The owner may have filled the box with a name that carries characters typing cannot.
        const QString name = PrintableArgumentText(txtName->text());
        // A rename whose reply was lost while signed off is looked for first.
        if (!m_owedName.isEmpty()) {
            settleLostRename(m_owedName);
            return;
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVEDTPR SETNAME"),
                                          m_sCat + QLatin1Char('^') + m_sItemIen + QLatin1Char('^') + name);
        if (reply.unknown()) {
            settleLostRename(name);
            return;
        }
        // A failed call renamed nothing: stay open for another try, as after an error reply.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The new name")))
            return;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmRename"), QStringLiteral("cmdOK_Click"));
    }
}

void frmRename::settleLostRename(QString Name)
{
    // A rename is the same done twice: the list's items read again tell whether the name went.
    // Not there, the dialog stays for another OK; otherwise it closes and the manager lists the
    // items as they are. Name is a copy: it may be the one owed, cleared here.
    m_owedName.clear();
    zv::SentFields sent;
    sent.add(QStringLiteral("the name"), Name, modTKC::SameNarrative);
    const SentReadBack found = ReadBackSent(QStringLiteral("TAVEDTPR GETITEMS"), m_sCat, sent,
                                            [&](const QString &Line) -> std::optional<zv::HeldFields> {
                                                if (GetPiece(Line, zv::caret, 6).trimmed() != m_sItemIen.trimmed())
                                                    return std::nullopt;
                                                return zv::HeldFields().set(QStringLiteral("the name"), GetPiece(Line, zv::caret, 2));
                                            });
    const QString what = QStringLiteral("the name ") + Name;
    // Not read because the connection is gone: the dialog keeps the name rather than close on
    // an outcome nobody knows.
    if (found.found == ReadBack::Unreadable && !found.read) {
        QPointer<frmRename> self(this);
        switch (toldLostWhileGone(what, cmdOK->text(), this)) {
        case LostWhileGone::Connected:
            break;
        case LostWhileGone::KeptOpen:
            if (self)
                m_owedName = Name;
            return;
        case LostWhileGone::SignedOn:
            if (self && isVisible())
                settleLostRename(Name);
            return;
        }
    }
    TellLostStoreWords(found, what, nullptr, QStringLiteral("the pick list"));
    if (found.found != ReadBack::Missing)
        done(QDialog::Accepted);
}

} // namespace modShared
