#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/entry/EducationEventFields.h"

#include <QDialog>
#include <QList>
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace modShared {
class LookupBox;
} // namespace modShared

namespace KepTavItems {

// "Add Patient Education Event": one education event on the visit for a topic the caller
// names; the user may choose another topic, and saves with "TAVVPED SET".
class frmAddPatEd2 : public QDialog, public modShared::EducationEventFields
{
    Q_OBJECT
public:
    explicit frmAddPatEd2(QWidget *parent = nullptr);

    bool m_bAdded = false;
    QString m_sEDTien;
    QString m_sVPEDien;
    QString m_sIcdIen;
    QString m_sICD;
    QString m_sCPTien;
    QString m_sCPT;
    QString m_sName;
    QString m_sVien;
    qint16 m_iLookupOpt = 0;
    QString m_sGoal; // the objectives of Goal Set, Goal Met and Goal Not Met, "^"-joined
    bool m_bRequireCACKey = false;

    QLineEdit *txtEd = nullptr;
    QPushButton *cmdEd = nullptr;
    QLabel *lblEd = nullptr;
    QGroupBox *fraStatus = nullptr;
    QPushButton *cmdStandard = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QFrame *Line2 = nullptr;

    // The record numbers the boxes stand for (their tags).
    QString topicTag() const;
    QString providerTag() const;
    // The form ended because the host took another patient or visit, and said so.
    bool contextLost() const { return m_contextLost; }

    // The comprehension levels, each with its code.
    static QList<std::pair<QString, int>> ComprehensionLevels();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    // True when a topic was chosen.
    bool cmdEd_Click();
    void cmdStandard_Click();
    void cmdOK_Click();
    void setTopicName();
    // False when the form must stop: it closed, its control ended, or the host holds another
    // patient or visit than it was opened for (the user is told); a shown form closes.
    bool keepsContext(bool AfterPrepare = false);

    modShared::LookupBox *m_topic = nullptr;
    bool m_loaded = false;
    bool m_activated = false;
    bool m_lookupOpen = false;
    QWidget *m_failedCheck = nullptr; // the box whose check failed as it was left
    modShared::KeptContext m_kept{this}; // the patient and visit the form was opened for
    bool m_contextLost = false;
};

} // namespace KepTavItems
