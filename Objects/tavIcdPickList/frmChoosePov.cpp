/*
 * Lets the user pick one of several diagnoses that share a code. setChoices fills the list and
 * selects a row, and has to run before the dialog is shown; chosen() then reads the entry number
 * kept on the current row. It reports that row after a cancel too, so its answer counts only when
 * the dialog was accepted.
 */
#include "Objects/tavIcdPickList/frmChoosePov.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace KepTavIcdPickList {

frmChoosePov::frmChoosePov(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChoosePov"));
    setWindowTitle(QStringLiteral("Remove Which Diagnosis?"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setWordWrap(true);
    lstPov = new QListWidget(this);
    lstPov->setObjectName(QStringLiteral("lstPov"));
    lblPrompt->setBuddy(lstPov);
    cmdOK = new QPushButton(QStringLiteral("&Remove"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(lstPov, 1);
    layout->addLayout(buttons);
    setTabOrder(lstPov, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // Remove does nothing while no row is current, so accepting the dialog implies a choice.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (!chosen().isEmpty())
            accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the button, so it meets the same condition as Remove.
    connect(lstPov, &QListWidget::itemDoubleClicked, this, [this] { cmdOK->click(); });
}

void frmChoosePov::setChoices(const QString &Code, const QList<Choice> &Choices, const QString &Current)
{
    lblPrompt->setText(QStringLiteral("The visit holds %1 diagnoses of %2. Which one is to be removed?")
                           .arg(Choices.size())
                           .arg(Code));
    lstPov->clear();
    for (const Choice &c : Choices) {
        // Two diagnoses of one narrative are told apart by their entry numbers.
        auto *entry = new QListWidgetItem(QStringLiteral("%1  (entry %2)").arg(c.narrative, c.povIen), lstPov);
        // The entry number travels with the row as data, so chosen() never has to take it out of
        // the shown text.
        entry->setData(Qt::UserRole, c.povIen);
        if (c.povIen == Current)
            lstPov->setCurrentItem(entry);
    }
    // When Current is empty or matches no choice, the first row is selected, so Remove works at
    // once.
    if (!lstPov->currentItem() && lstPov->count() > 0)
        lstPov->setCurrentRow(0);
    // Every narrative shows whole.
    const int widest = lstPov->sizeHintForColumn(0) + 2 * lstPov->frameWidth()
        + lstPov->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The width covers the text, both frame edges and a scroll bar: 300 + 2 * 1 + 17 asks for 319
    // pixels. The demand stops at 900, so one very long narrative cannot force the dialog wider.
    lstPov->setMinimumWidth(std::min(widest, 900));
    adjustSize();
}

QString frmChoosePov::chosen() const
{
    return lstPov->currentItem() ? lstPov->currentItem()->data(Qt::UserRole).toString() : QString();
}

} // namespace KepTavIcdPickList
