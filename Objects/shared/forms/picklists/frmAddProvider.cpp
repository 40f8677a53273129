#include "Objects/shared/forms/picklists/frmAddProvider.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/lookups/PendingLookup.h"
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
namespace {

const char *const TagProperty = "Tag";

} // namespace

frmAddProvider::frmAddProvider(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddProvider"));
    setWindowTitle(QStringLiteral("Add Manager"));

    auto *label = new QLabel(QStringLiteral("&Provider"), this);
    label->setObjectName(QStringLiteral("lblPrv"));
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    guardArgumentText(txtPrv);
    label->setBuddy(txtPrv);
    cmdPrv = new QPushButton(QStringLiteral("..."), this);
    cmdPrv->setObjectName(QStringLiteral("cmdPrv"));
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

    txtPrv->installEventFilter(this);
    m_provider = new PendingLookup(txtPrv, cmdPrv, [this] { return txtPrvTag(); }, [this] {
        if (txtPrvTag().isEmpty() && !txtPrv->text().isEmpty())
            cmdPrv_Click();
    });
    connect(txtPrv, &QLineEdit::textChanged, this, [this] {
        setTxtPrvTag(QString());
        cmdPrv->setDefault(true);
    });
    connect(cmdPrv, &QPushButton::clicked, this, [this] { cmdPrv_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded([this](bool) {
                if (settleLookupBoxes(this))
                    done(QDialog::Accepted);
            }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddProvider::reject);
}

QString frmAddProvider::txtPrvTag() const
{
    return txtPrv->property(TagProperty).toString();
}

void frmAddProvider::setTxtPrvTag(const QString &tag)
{
    txtPrv->setProperty(TagProperty, tag);
}

void frmAddProvider::cmdPrv_Click()
{
    try {
        frmLookup lookup(this);
        const QString param = txtPrvTag().isEmpty() ? txtPrv->text() : QString();
        if (!lookup.RunQuery(ProviderMode, param, false, QStringLiteral("*")))
            return;
        if (lookup.m_sRecId.isEmpty()) {
            txtPrv->clear();
            setTxtPrvTag(QString());
            return;
        }
        // The text first: changing it clears the tag.
        txtPrv->setText(lookup.m_sName);
        setTxtPrvTag(lookup.m_sRecId);
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmAddProvider"), QStringLiteral("cmdPrv_Click"));
    }
}

void frmAddProvider::reject()
{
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

bool frmAddProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtPrv) {
        if (event->type() == QEvent::FocusIn) {
            txtPrv->selectAll();
            cmdPrv->setDefault(true);
        } else if (event->type() == QEvent::FocusOut && txtPrvTag().isEmpty() && !txtPrv->text().isEmpty()
                   && QApplication::focusWidget() != cmdCancel && !m_provider->leavesForOwnButton(event)) {
            // Not inside the focus change: the lookup runs a modal form.
            m_provider->lookupAfterLeaving();
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace modShared
