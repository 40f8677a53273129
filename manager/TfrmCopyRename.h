#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zvManager {

// Asks for the name a template is copied or renamed to: letters (shown in upper case),
// digits, blanks, "%" and "_".
class TfrmCopyRename : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCopyRename(QWidget *parent = nullptr);

    // The trimmed name after OK; empty after Cancel.
    static QString Execute(const QString &caption, const QString &prompt, const QString &defaultText);

    static bool IsNameCharacter(QChar c);

    QLabel *lblPrompt = nullptr;
    QLineEdit *edtTemplate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void textChanged(const QString &text);
};

} // namespace zvManager
