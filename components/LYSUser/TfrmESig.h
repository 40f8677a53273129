#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace LYSUser {

// The electronic-signature prompt. OK checks the typed code; a refused code shows the message
// with the text selected for another try, until the user's tries are used up, which closes
// the form as Cancel. The result is the enciphered code the server accepted.
class TfrmESig : public QDialog
{
    Q_OBJECT
public:
    // Check answers the enciphered code, or empty when the server refused it; TriesLeft says
    // whether another try is allowed after a refusal.
    TfrmESig(std::function<QString(const QString &)> Check, std::function<bool()> TriesLeft,
             QWidget *parent = nullptr);
    ~TfrmESig() override;

    QString Result() const { return m_result; }

    QLabel *lblPrompt = nullptr;
    QLineEdit *edtESig = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QLabel *pnlMessage = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void edtESigChange();
    void btnOKClick();

    std::function<QString(const QString &)> m_check;
    std::function<bool()> m_triesLeft;
    QString m_result;
};

} // namespace LYSUser
