#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidgetItem;

namespace KepTavPatientED {

// "Education Topic Selection" with the pick lists: besides one topic by category, name,
// diagnosis or procedure, any number of topics ticked on an education pick list, with the
// type of training, comprehension and length that apply to all of them.
class frmLookupEd : public modShared::frmLookupEd2
{
    Q_OBJECT
public:
    explicit frmLookupEd(QWidget *parent = nullptr);
    // Keeps the pick-list choices in the user's parameters.
    ~frmLookupEd() override;

    bool m_bHidePickList = false; // in: the pick list is not offered
    bool m_bCancelled = false;    // out: Cancel was pressed (the close box leaves it false)

    // The comprehension code of the entry chosen in cboComp, "" when none matches.
    QString comprehensionCode() const;
    // The ticked topics' IENs, in list order.
    QStringList tickedTopics() const;
    // The names of the topics of these IENs (ticked or not), in list order.
    QStringList topicNames(const QStringList &Topics) const;
    // Ticks off the topics of these IENs: a quick save stored them.
    void untickTopics(const QStringList &Topics);

    QToolButton *cmdPL = nullptr;
    QLabel *lblItemsCount = nullptr;
    QGroupBox *fraPickList = nullptr;
    QPushButton *cmd = nullptr; // the pick-list manager
    QComboBox *cboCat = nullptr;
    QCheckBox *chkShowAll = nullptr;
    QListWidget *lstItems = nullptr;
    QList<QRadioButton *> optType; // "optType(0)" Individual, "optType(1)" Group
    QComboBox *cboComp = nullptr;
    QLineEdit *txtTime = nullptr;

protected:
    QString moduleName() const override;
    void Activate() override;
    void opt_Click(int Index) override;
    void cmdOK_Click() override;
    qint16 confirmedOption() const override;
    void typesLoaded(const QString &Reply) override;

private:
    void ensureLoaded();
    void categorySetup();
    void nameSetup();
    void diseaseSetup();
    void procedureSetup();
    void cmdPL_Click();
    void LoadCats();
    void LoadPx();
    void cmd_Click();
    void chkShowAll_Click();
    void lstItems_ItemCheck(QListWidgetItem *Item);
    void lstItems_Click(QListWidgetItem *Item);
    // Says how the length is shared out among the ticked topics, each stored with its share.
    void showLengthShare();

    qint16 m_iShowAll = 0;
    int m_lOldCat = 0;
    bool m_bItemChecked = false;
    bool m_bListsLoaded = false;
    bool m_bFilling = false;
    QLabel *m_lengthShare = nullptr;
    // The visit whose pick-list topics are marked: the one of the command that opened it.
    modShared::KeptContext m_kept{this};
};

} // namespace KepTavPatientED
