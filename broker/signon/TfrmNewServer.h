#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

// "Define Server Parameters": an ad-hoc server for this connection, at edit level 2 also
// saved to the Servers list under a name.
class TfrmNewServer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmNewServer(int editLevel, QWidget *parent = nullptr);

    // After OK: name=address:port[:UCI], or the bare value when naming was cancelled.
    QString Entry() const { return m_entry; }

    QLabel *lblAddress = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *edtPort = nullptr;
    QLabel *lblUCI = nullptr;
    QLineEdit *edtUCI = nullptr;
    QCheckBox *chkSave = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void onChanged();
    void onOK();

    int m_level = 0;
    QString m_entry;
};

// Runs the form; the entry, or empty when cancelled.
QString NewServerEntry(int editLevel, QWidget *parent = nullptr);

} // namespace zv
