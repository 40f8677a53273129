#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zvManager {

// "Edit Message": the text of a broadcast or shutdown message, which may not carry "^".
class TfrmEditMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditMessage(QWidget *parent = nullptr);

    // True on OK, with the memo's lines joined by CR LF in text; Cancel leaves text as it was.
    static bool Execute(const QString &caption, const QString &information, QString &text, QWidget *parent = nullptr);

    // The memo's text with its lines joined by CR LF.
    QString messageText() const;

    QLabel *lblInformation = nullptr;
    QPlainTextEdit *memMessage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void textChanged();
};

} // namespace zvManager
