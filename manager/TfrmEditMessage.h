#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zvManager {

// "Edit Message": the text of a broadcast or shutdown message, which may not carry "^" and
// holds at most kMaxLength characters, said as the user types or pastes.
class TfrmEditMessage : public QDialog
{
    Q_OBJECT

public:
    // The most a message may hold, its line breaks counted as sent (two characters each).
    static constexpr int kMaxLength = 250;

    explicit TfrmEditMessage(QWidget *parent = nullptr);

    // True on OK, with the memo's lines joined by CR LF in text; Cancel leaves text as it was.
    static bool Execute(const QString &caption, const QString &information, QString &text, QWidget *parent = nullptr);

    // The memo's text with its lines joined by CR LF.
    QString messageText() const;

    QLabel *lblInformation = nullptr;
    QPlainTextEdit *memMessage = nullptr;
    // How much of the limit the message holds, and what a paste or typing left out.
    QLabel *lblCount = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void textChanged();
    void showCount(int leftOut);
};

} // namespace zvManager
