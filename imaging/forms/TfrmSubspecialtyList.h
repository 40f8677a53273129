#pragma once

#include "imaging/server/KeptPatient.h"
#include "imaging/zvImagingExport.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {
class TzvListBox;
}

namespace zvImaging70 {

// Ties images to a medicine procedure: a subspecialty, then one of the patient's procedures
// of it or a new procedure date and time (its record made at once when asked).
// The result is a procedure line: date and time ^ subspecialty code ^ patient ^ procedure
// record (empty while it is still to be made) ^ subspecialty name.
class ZV_IMAGING_EXPORT TfrmSubspecialtyList : public QDialog
{
    Q_OBJECT

public:
    // True with the procedure line on OK; False and "" otherwise.
    static bool Execute(QString &Data);

    explicit TfrmSubspecialtyList(QWidget *parent = nullptr);

    // Takes the host's patient, whose procedures the form shows and makes; fills the
    // subspecialties and chooses the first.
    void Load();
    // The date box checked by the server; shown as the server wrote it, without seconds.
    bool ValidateCustomTime();
    QString GetDataString() const;

    QLabel *lblProc = nullptr;
    zv::TzvListBox *lbProc = nullptr;
    QRadioButton *rbUseExisting = nullptr;
    zv::TzvListBox *lbExisting = nullptr;
    QRadioButton *rbCreateNew = nullptr;
    QLineEdit *edtDateTime = nullptr;
    QCheckBox *cbCreateNow = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lbProcChange();
    void rbCreateNewClick(bool Clicked);
    void rbUseExistingClick();
    void btnOKClick();
    // The new procedure's reply was lost: the subspecialty's procedures read again say whether
    // it was made. True when it was, and is now the procedure chosen.
    bool findLostStub(const QString &Code);
    void updateOK();
    QString typeLine() const;
    // The patient the form was opened for.
    int patient() const;

    std::optional<KeptPatient> m_kept;
};

} // namespace zvImaging70
