#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QListWidget;

namespace zvManager {

class TdmodShared;

// What a check list of the object registry shows: the index file of all its entries, the
// multiple of the registry record it edits, the procedure that saves it and its show-all
// menu item. Owned by its check list.
class TCheckListData : public QObject
{
    Q_OBJECT

public:
    TCheckListData(QListWidget *owner, const QString &indexFile, const QString &subfileNumber,
                   const QString &saveProcedure, QAction *showAllItem);

    QString IndexFile;
    QString SubfileNumber;
    QString SaveProcedure;
    QAction *ShowAllItem = nullptr; // not owned: the frame's menu holds it
    QStringList AllNames;
    // The user checked or unchecked an item since the list was last filled or saved.
    bool Changed = false;

    void ClearAll() { AllNames.clear(); }
    // Every entry name of the index file, from "XANQMRPC GETIDX".
    void LoadAll(TdmodShared &shared);
};

TCheckListData *CheckListDataOf(const QListWidget *list);

} // namespace zvManager
