/*
 * Lets the user pick one provider and hands it back through the text box and its tag. The tag
 * lives in the LookupBox, not in the line edit: txtPrvTag reads its key and setTxtPrvTag writes
 * it. The dialog is accepted either by a successful general lookup or by OK once the lookup box
 * has settled, and leaving it by reject empties the tag.
 */
#include "Objects/shared/forms/picklists/frmAddProvider.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
frmAddProvider::frmAddProvider(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddProvider"));
    setWindowTitle(QStringLiteral("Add Manager"));

    auto *label = new QLabel(QStringLiteral("&Provider"), this);
    label->setObjectName(QStringLiteral("lblPrv"));
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    label->setBuddy(txtPrv);
    cmdPrv = new QPushButton(QStringLiteral("..."), this);
    cmdPrv->setObjectName(QStringLiteral("cmdPrv"));
    // With auto-default on, Qt would make this button the default one while it has focus, and
    // Enter would start a lookup instead of pressing OK.
    cmdPrv->setAutoDefault(false);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(false);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *box = new QHBoxLayout;
    box->addWidget(label);
    box->addWidget(txtPrv, 1);
    box->addWidget(cmdPrv);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(box);
    layout->addLayout(buttons);
    resize(360, sizeHint().height());

    m_provider = new LookupBox(txtPrv, cmdPrv, [this] { return cmdPrv_Click(); });
    m_provider->setMode(ProviderMode);
    m_provider->setReportAs(QStringLiteral("frmAddProvider"), QStringLiteral("cmdPrv_Click"));
    // OK closes the dialog only when settleLookupBoxes returns true; otherwise it stays open.
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded([this](bool) {
                if (settleLookupBoxes(this))
                    done(QDialog::Accepted);
            }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddProvider::reject);
}

QString frmAddProvider::txtPrvTag() const
{
    return m_provider->key();
}

void frmAddProvider::setTxtPrvTag(const QString &tag)
{
    m_provider->set(txtPrv->text(), tag);
}

bool frmAddProvider::cmdPrv_Click()
{
    if (!m_provider->lookUpGeneral(this))
        return false;
    done(QDialog::Accepted);
    return true;
}

void frmAddProvider::reject()
{
    // Cancel, Escape and the window's close button all arrive here. The tag goes first, so a
    // caller that reads it after a cancelled dialog gets "" even if a provider had been chosen;
    // the text itself is kept.
    setTxtPrvTag(QString());
    QDialog::reject();
}

void frmAddProvider::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    try {
        if (isVisible())
            txtPrv->setFocus();
    } catch (...) {
        ReportError(QStringLiteral("frmAddProvider"), QStringLiteral("Form_Activate"));
    }
}

} // namespace modShared
