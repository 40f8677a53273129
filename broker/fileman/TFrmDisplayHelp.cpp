/*
 * Shows one help entry in a read-only window. ShowHelpText builds the dialog on the stack, fills
 * it and runs it modally, so the window is gone when the call returns.
 */
#include "broker/fileman/TFrmDisplayHelp.h"

#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TFrmDisplayHelp::TFrmDisplayHelp(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmDisplayHelp"));
    setWindowTitle(QStringLiteral("Help Display"));
    memHelp = new QPlainTextEdit(this);
    memHelp->setObjectName(QStringLiteral("memHelp"));
    memHelp->setReadOnly(true);
    memHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK also answers the Enter key.
    btnOK->setDefault(true);
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnPrint);
    auto *layout = new QVBoxLayout(this);
    // The text takes all extra height on resizing, and the button row keeps its own.
    layout->addWidget(memHelp, 1);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowHelpText(const TFMHelpObj &help, QWidget *parent)
{
    TFrmDisplayHelp form(parent);
    // The help lines become one plain text, one line each, so any markup in them shows literally.
    form.memHelp->setPlainText(help.HelpLines.join(QLatin1Char('\n')));
    form.btnPrint->setVisible(false);
    ui::runModal(form);
}

} // namespace zv
