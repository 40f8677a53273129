/*
 * Builds a small modal question in code, without a form file, and turns its answer into a bool:
 * the two buttons end the dialog as accepted or rejected, and the static call creates the dialog,
 * sets its message, runs it and compares the result.
 */
#include "imaging/forms/TfrmCaptureComplete.h"

#include "platform/ui/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace zvImaging70 {

TfrmCaptureComplete::TfrmCaptureComplete(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCaptureComplete"));
    setWindowTitle(QStringLiteral("Capture Complete"));
    imgAsterisk = new QLabel(this);
    imgAsterisk->setObjectName(QStringLiteral("imgAsterisk"));
    imgAsterisk->setFixedSize(32, 32);
    imgAsterisk->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // Spelled as the system has always shown it.
    lblTitle = new QLabel(QStringLiteral("Image sucessfully imported."), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // Titles come from the caller, so plain text keeps a "<" or "&" in one from being read as
    // markup.
    lblTitle->setTextFormat(Qt::PlainText);
    btnMore = new QPushButton(QStringLiteral("Import More Images"), this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(imgAsterisk, 0, 0, Qt::AlignTop);
    layout->addWidget(lblTitle, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnMore);
    buttons->addWidget(btnDone);
    layout->addLayout(buttons, 1, 0, 1, 2);
    setMinimumSize(257, 89);
    setTabOrder(btnMore, btnDone);

    connect(btnMore, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the title bar's close button also end a QDialog as rejected, so dismissing the
    // question counts as Done.
    connect(btnDone, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmCaptureComplete::Execute(const QString &Title)
{
    // Lives on the stack without a parent, so it and its child widgets go when the call returns.
    TfrmCaptureComplete dialog;
    dialog.lblTitle->setText(Title);
    return zv::ui::runModal(dialog) == QDialog::Accepted;
}

} // namespace zvImaging70
