#pragma once

#include "Objects/shared/forms/lookups/frmLookup.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace modShared {
class LookupBox;
}

namespace KepTavItems {

// "Add/Edit Pick List Association": one further record a super-bill item adds to a visit
// with its procedure. The user picks the data type, finds the record with that type's lookup,
// sets the flags, and the association is stored at once; a failed store keeps the dialog open.
class frmAssoc : public QDialog
{
    Q_OBJECT
public:
    // Lookup modes of the data types (item data of lstDataType's entries).
    enum TypeMode { Immunization = modShared::ImmunizationMode, SkinTest = modShared::SkinTestMode, Exam = modShared::ExamMode,
                    IcdDiagnosis = modShared::DiagnosisMode, Cpt = modShared::CptMode, CptModifier = modShared::ModifierMode,
                    HealthFactor = modShared::HealthFactorMode, EducationTopic = modShared::EducationTopicMode,
                    IcdProcedure = modShared::IcdProcedureMode };

    explicit frmAssoc(QWidget *parent = nullptr);

    QString m_sCPTien;
    QString m_sItemIen;
    QString m_sAssocIen; // empty: a new association
    QString m_sCat;

    // The record chosen: txtItem's text is its name, this its number ("" for none).
    QString itemTag() const;
    // The record's key for the text the item box holds.
    void setItemTag(const QString &Tag);
    // Makes the entry current and checked, as a click on it does.
    void chooseType(int Row);

    QLabel *lblPickList = nullptr;
    QListWidget *lstDataType = nullptr;
    QLabel *lblItem = nullptr;
    QLineEdit *txtItem = nullptr;
    QPushButton *cmdItem = nullptr;
    std::array<QCheckBox *, 3> chkFlag{}; // "chk(0)" auto add, "chk(1)" default to add, "chk(2)" no duplicates
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lstDataType_Click();
    void lstDataType_ItemCheck(QListWidgetItem *Item);
    void txtItem_Change();
    // True when the item box names a record afterwards.
    bool cmdItem_Click();
    // False when the store failed or was not tried (the dialog stays).
    bool cmdOK_Click();
    void flagClicked(int Index);
    void checkOnly(int Row);
    void setItem(const QString &Text, const QString &Tag);
    // The chosen type: the selected entry (a list given the focus makes its first entry
    // current without choosing it), -1 for none.
    int typeRow() const;
    QString currentTypeText() const;

    bool m_bActivated = false;
    bool m_bInTypeClick = false;
    bool m_bSettingText = false;
    bool m_bSettling = false; // a save is looking up the typed text
    modShared::LookupBox *m_item = nullptr;
};

} // namespace KepTavItems
