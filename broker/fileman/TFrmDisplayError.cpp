/*
 * Builds and runs the window that reports one FileMan error. ShowErrorReport creates the dialog on
 * the stack, fills it through SetError and runs it modally. The constructor only lays out empty
 * widgets and keeps Help hidden; SetError supplies the texts and decides whether Help appears.
 * Pressing Help walks through the borrowed help list and opens a help window for each entry, on
 * top of the report.
 */
#include "broker/fileman/TFrmDisplayError.h"

#include "broker/fileman/TFrmDisplayHelp.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {
namespace {

// Builds a titled box around a label and hands the label back through the reference, so that
// SetError can fill it later. The name "File" yields the object names "grpFile" and "lblFile".
QGroupBox *captionedLabel(const QString &caption, const QString &name, QLabel *&label, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QStringLiteral("grp") + name);
    label = new QLabel(box);
    label->setObjectName(QStringLiteral("lbl") + name);
    // Plain text keeps Qt from reading markup into a value that happens to look like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(label);
    return box;
}

} // namespace

TFrmDisplayError::TFrmDisplayError(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmDisplayError"));
    // Set before the children exist; they inherit the bold font from the dialog.
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    zv::ui::keepTextColour(*this, zv::ui::headingColour());

    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    memMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The message lies on the dialog's face, not on an edit box's white.
    memMessage->viewport()->setBackgroundRole(QPalette::Button);
    zv::ui::keepTextColour(*memMessage, zv::ui::headingColour(), QPalette::Text, QPalette::Button);
    grpFile = captionedLabel(QStringLiteral("File"), QStringLiteral("File"), lblFile, this);
    grpField = captionedLabel(QStringLiteral("Field"), QStringLiteral("Field"), lblField, this);
    grpIENS = captionedLabel(QStringLiteral("IENS"), QStringLiteral("IENS"), lblIENS, this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnHelp = new QPushButton(QStringLiteral("&Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setVisible(false);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(grpFile);
    boxes->addWidget(grpField);
    boxes->addWidget(grpIENS);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    // The stretch factor gives the message any extra height when the window grows.
    layout->addWidget(memMessage, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    resize(420, 260);

    setTabOrder(btnOK, btnHelp);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnHelp, &QPushButton::clicked, this, ui::guarded(this, &TFrmDisplayError::onHelp));
}

void TFrmDisplayError::SetError(const TFMErrorObj &error, bool helpAvailable,
                                const std::vector<TFMHelpObj> *help)
{
    // Error number 701 gives the title "Error # 701 Report".
    setWindowTitle(QStringLiteral("Error # ") + error.ErrorNumber + QStringLiteral(" Report"));
    memMessage->setPlainText(error.ErrorLines.join(QLatin1Char('\n')));
    lblFile->setText(error.FileNumber);
    lblField->setText(error.FieldNumber);
    lblIENS->setText(error.IENS);
    btnHelp->setVisible(helpAvailable);
    // Only the pointer is kept, so Help shows the list as it is when the button is pressed.
    m_help = help;
}

void TFrmDisplayError::onHelp()
{
    if (!m_help)
        return;
    // Each help window runs its own event loop, during which the owner's list could change.
    // Iterating over a copy keeps the loop valid.
    const std::vector<TFMHelpObj> help = *m_help;
    // The windows come one after another, each waiting for the one before to close; an empty list
    // opens none.
    for (const TFMHelpObj &entry : help)
        ShowHelpText(entry, this);
}

void ShowErrorReport(const TFMErrorObj &error, bool helpAvailable, const std::vector<TFMHelpObj> &help,
                     QWidget *parent)
{
    TFrmDisplayError form(parent);
    // The caller's list outlives the form, since the form is destroyed before this function
    // returns.
    form.SetError(error, helpAvailable, &help);
    ui::runModal(form);
}

} // namespace zv
