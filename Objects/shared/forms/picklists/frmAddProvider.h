#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace modShared {

class LookupBox;

// "Add Manager": chooses a provider who is to manage a pick list. The result is the box
// txtPrv: its text the provider's name, its tag (txtPrvTag) the provider's IEN, "" for none.
class frmAddProvider : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddProvider(QWidget *parent = nullptr);

    QString txtPrvTag() const;
    void setTxtPrvTag(const QString &tag);

    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A chosen provider closes the form.
    bool cmdPrv_Click();

    LookupBox *m_provider = nullptr;
};

} // namespace modShared
