#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zvManager {

class TdmodShared;

// "Default Templates": the default template of one entity (the system, a division, location,
// service, role or user), shown and changed through the "XANQM DEFAULT TEMPLATE" parameter.
class TfrmTemplateDefaults : public QDialog
{
    Q_OBJECT

public:
    enum Level { levelSystem, levelDivision, levelLocation, levelService, levelRole, levelUser };

    TfrmTemplateDefaults(TdmodShared &shared, const QStringList &templateNames, QWidget *parent = nullptr);

    // Changes are written as they are made; nothing is returned.
    static void Execute(TdmodShared &shared, const QStringList &templateNames);

    // Opening: "<none>" chosen and the checked level shown.
    void Open();
    void EntityChanged(int level);
    void ShowCurrentSetting();
    void ApplyClicked();
    void AssocClicked();
    // The entity text of the chosen level and item: "SYS", or the code, ".`" and the IEN; empty
    // while no item is chosen (current and selected).
    QString EntityText() const;
    int Entity() const { return m_entity; }

    QGroupBox *rgrpEntity = nullptr;
    QButtonGroup *entityButtons = nullptr;
    QListWidget *lboxItems = nullptr;
    QGroupBox *grpTemplates = nullptr;
    QLabel *lblTemplate = nullptr;
    QListWidget *lboxTemplates = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnAssoc = nullptr;
    QPushButton *btnClose = nullptr;

private:
    QString chosenIen() const;
    // The system, or the chosen item by name, as a message names it.
    QString entityName() const;
    void selectLevel(int level);
    void selectItem(const QString &ien);

    TdmodShared &m_shared;
    QStringList m_names;
    int m_entity = levelSystem;
    bool m_filling = false;
    QString m_shownIen; // the item whose setting is shown (empty: none, or the system)
};

} // namespace zvManager
