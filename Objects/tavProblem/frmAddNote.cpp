/*
 * A modal dialog that takes one short note and leaves it in its text box for the caller to read.
 * Length and characters are held in check while the user types, so OK has only the minimum to
 * test. Cancelling empties the box first, which makes noteText() alone the answer to whether there
 * is a note.
 */
#include "Objects/tavProblem/frmAddNote.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "Objects/tavProblem/EntryBoxes.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KepTavProblem {

frmAddNote::frmAddNote(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddNote"));
    setWindowTitle(QStringLiteral("Add Note"));

    auto *lblNote = new QLabel(QStringLiteral("&Note (3-60 characters):"), this);
    txtNote = new QPlainTextEdit(this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    // Tab moves on to the buttons instead of typing a tab into the note.
    txtNote->setTabChangesFocus(true);
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lblNote->setBuddy(txtNote);
    lblNoteCount = new QLabel(this);
    lblNoteCount->setObjectName(QStringLiteral("lblNoteCount"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // The key filter passes Enter in the note box on to the form, and the default button is what
    // then answers it.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblNote);
    layout->addWidget(txtNote, 1);
    layout->addWidget(lblNoteCount);
    layout->addLayout(buttons);
    resize(360, 150);
    setTabOrder(txtNote, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    modShared::guardArgumentText(txtNote);
    modShared::limitPlainText(txtNote, 60, lblNoteCount); // the most the server stores of a note
    installKeyFilter(txtNote, isPrintableAscii, true);
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded(this, &frmAddNote::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddNote::reject);
}

QString frmAddNote::noteText() const
{
    return txtNote->toPlainText();
}

void frmAddNote::cmdOK_Click()
{
    // Three characters are the least that passes; the text is counted as it stands in the box,
    // blanks included.
    if (noteText().size() > 2) {
        accept();
        return;
    }
    modShared::ErrorBox(QStringLiteral("Note must be at least 3 characters in length."), QStringLiteral("Note too Short"));
    // The dialog stays open with the text kept, so the user can add to it.
    txtNote->setFocus();
}

void frmAddNote::reject()
{
    // The clearing has to stay here: frmAddProblem::AddNote does not look at the dialog's result,
    // only at the text.
    txtNote->clear();
    QDialog::reject();
}

} // namespace KepTavProblem
