#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace KepTavEM {

// Shows the long name of one CPT code, read from the server each time the form is shown.
class frmLongName : public QDialog
{
    Q_OBJECT
public:
    explicit frmLongName(QWidget *parent = nullptr);

    QString m_sCptIen;

    QPlainTextEdit *txtLongName = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
};

} // namespace KepTavEM
