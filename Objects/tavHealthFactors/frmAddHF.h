#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/HealthFactorForms.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavHealthFactors {

// The source name the form gives its error reports.
inline const QString frmAddHFModule = QStringLiteral("tavAddHF");

// "Add Health Factor": one health factor type picked from the outline of categories, with an
// optional comment, stored on the active visit; given an entry, the same form changes its type
// and comment on the entry's own visit.
class frmAddHF : public QDialog
{
    Q_OBJECT
public:
    using enum modShared::HealthFactorColumn;

    explicit frmAddHF(QWidget *parent = nullptr);

    QString m_sVHFien; // the entry to change; "" to add one
    QString m_sVisit;  // the entry's visit; "" for the active visit, taken at the save
    QString m_sUser;   // "" for the signed-on user, taken at the save
    QString m_sHFType; // the type to select when the form opens, named as the list shows it
    bool m_bAdded = false;
    // A save's reply was lost: whatever the read-back found, the list is read again.
    bool m_bReadAgain = false;

    // Loads the type outline (the first activation does).
    void LoadHF();

    zv::grid::Grid *fgHF = nullptr;
    QFrame *fraHF1 = nullptr;
    QLabel *lbl4 = nullptr; // "lbl(4)"
    QPlainTextEdit *txtComment = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void fgHF_DblClick(int Row);
    void cmdOK_Click();
    // After a lost reply to the save: tells what the read-back Found, and closes the form
    // unless nothing was stored.
    void settleLostStore(const modShared::KeptContext &Kept, const modShared::SentReadBack &Found, const QString &What);

    // The patient and visit the form was opened for: its save goes only to them, and it closes
    // once it told the user that the host holds another.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bLoaded = false;
};

} // namespace KepTavHealthFactors
