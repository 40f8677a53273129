#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavImmunization/CaseDataArgs.h"
#include "common/session/SentFields.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace modShared {
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KepTavImmunization {

// "Edit Patient Case Data": the patient's immunization registry data, read with "TAVVIMM
// GETCASE" at the first activation and stored with "TAVVIMM SETREG" by OK.
class frmCase : public QDialog
{
    Q_OBJECT
public:
    explicit frmCase(QWidget *parent = nullptr);
    ~frmCase() override;

    // The "TAVVIMM SETREG" argument the dialog stands for.
    QString registryArgument() const;
    QString managerTag() const;
    bool isLoaded() const { return m_loaded; }

    QList<QLabel *> lbl; // "lbl(0)" .. "lbl(10)"
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QLineEdit *txtParent = nullptr;
    QLineEdit *txtOther = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Active, "opt(1)" Inactive
    QGroupBox *fraInactive = nullptr;
    modShared::HostedDate *datInactive = nullptr;
    QComboBox *cboReason = nullptr;
    QLineEdit *txtMoved = nullptr;
    QComboBox *cboInflu = nullptr;
    QComboBox *cboMother = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void opt_Click(int Index);
    void Form_Activate();
    // Reads the patient's case data into the form; while the session is gone it says so, the
    // sign-on offered, and reads once signed on from the box.
    void load();
    void cmdOk_Click();
    CaseDataArgs registryArgs() const;
    // After a lost reply: whether the stored case data read again holds every field sent.
    zv::SentFields::Comparison readBack(const zv::SentFields &Sent) const;
    // The one place a store whose reply was lost ends: the words, for the patient the form was
    // loaded for, and whether the form closes.
    // With the session gone the box offers the sign-on; signed on, it reads Sent back again.
    void endLostStore(const zv::SentFields::Comparison &Found, const zv::SentFields &Sent);
    static QString unclearText();
    static QString unreadWhileGoneText();

    modShared::LookupBox *m_manager = nullptr;
    modShared::KeptContext m_kept{this}; // the patient the form was loaded for
    bool m_loaded = false;
    bool m_activating = false;
    bool m_unsure = false; // a store's reply was lost and not found out since
    bool m_loadSkipped = false; // the session was gone when the data was to be read
};

} // namespace KepTavImmunization
