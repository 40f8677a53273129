#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zvManager {

class TdmodShared;

// "Template Associations": every entity that has a default template, as a tree grouped by
// template or by entity. In select mode one association can be chosen and returned.
class TfrmTemplateAssoc : public QDialog
{
    Q_OBJECT

public:
    TfrmTemplateAssoc(TdmodShared &shared, QWidget *parent = nullptr);

    // The association line (template^code^item^IEN) of the chosen leaf, or empty.
    static QString Execute(TdmodShared &shared, bool selectMode);

    void LoadAssociations();
    void BuildTree();
    // The line of the current node when it is a leaf, else empty.
    QString SelectedLine() const;
    void SetSelectMode(bool selectMode);

    // The level names and codes, in the order of the defaults dialog's entities.
    static const QStringList &LevelNames();
    static const QStringList &LevelCodes();
    // Position of a code among the levels; 0 (System) when it is none of them.
    static int LevelIndex(const QString &code);

    QTreeWidget *tvAssoc = nullptr;
    QGroupBox *rgrpGroupBy = nullptr;
    QButtonGroup *groupByButtons = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    QTreeWidgetItem *childNamed(QTreeWidgetItem *parent, const QString &text);
    void nodeDoubleClicked(QTreeWidgetItem *item);

    TdmodShared &m_shared;
    QStringList m_lines;
    bool m_selectMode = false;
};

} // namespace zvManager
