#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace KepTavProblem {

// "Add Note": one short note (3 to 60 characters) for a problem. The caller reads txtNote
// afterwards: its text is the note, empty when the user cancelled.
class frmAddNote : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddNote(QWidget *parent = nullptr);

    QString noteText() const;

    QPlainTextEdit *txtNote = nullptr;
    QLabel *lblNoteCount = nullptr; // how much of the note's room it takes
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public Q_SLOTS:
    // Cancel, Esc and the title bar: no note.
    void reject() override;

private:
    void cmdOK_Click();
};

} // namespace KepTavProblem
