/*
 * Shows the long name of a CPT entry in a small fixed-size dialog. The name is fetched when the
 * dialog is shown, not when it is built, so m_sCptIen must be set before that.
 */
#include "Objects/tavEvalMgt/frmLongName.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace KepTavEM {

using namespace modShared;

frmLongName::frmLongName(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLongName"));
    setWindowTitle(QStringLiteral("CPT Long Name"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Sizes are given in twips and converted for this widget.
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    setFixedSize(px(6165), px(2940));
    txtLongName = new QPlainTextEdit(this);
    txtLongName->setObjectName(QStringLiteral("txtLongName"));
    txtLongName->setGeometry(0, 0, px(6165), px(2265));
    txtLongName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text box has the focus while keys are pressed, so the dialog sees them only through this
    // filter.
    txtLongName->installEventFilter(this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(px(2520), px(2460), px(1125), px(405));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmLongName::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every show event, so showing the dialog again fetches the name again.
    Form_Activate();
}

void frmLongName::Form_Activate()
{
    try {
        const QString reply = ProperCase(RunRPC(QStringLiteral("TAVCPTPR GETLNAME"), m_sCptIen));
        // On an error the text box keeps what it held.
        if (CheckRPCError(reply, QString()))
            return;
        txtLongName->setPlainText(m_sCptIen + QStringLiteral(": ") + reply);
    } catch (...) {
    }
}

bool frmLongName::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtLongName && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        int code = key->key();
        // The 2 is passed only when Ctrl is the sole modifier; Ctrl+Shift gives 0.
        HandleEditKeys(code, key->modifiers() == Qt::ControlModifier ? 2 : 0, txtLongName);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace KepTavEM
