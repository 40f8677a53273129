/*
 * Attaches the data of a check list to its QListWidget as a child object, which CheckListDataOf
 * finds again and Qt deletes with the list.
 */
#include "manager/TCheckListData.h"

#include "manager/TdmodShared.h"

#include <QListWidget>

namespace zvManager {

TCheckListData::TCheckListData(QListWidget *owner, const QString &indexFile, const QString &subfileNumber,
                               const QString &saveProcedure, QAction *showAllItem)
    : QObject(owner)
    , IndexFile(indexFile)
    , SubfileNumber(subfileNumber)
    , SaveProcedure(saveProcedure)
    , ShowAllItem(showAllItem)
{
    setObjectName(QStringLiteral("CheckListData"));
}

void TCheckListData::LoadAll(TdmodShared &shared)
{
    QStringList reply;
    shared.SharedListCall(QStringLiteral("XANQMRPC GETIDX"), {IndexFile}, reply);
    // Blank reply lines are no entries; a null QString equals an empty one, so both go.
    reply.removeAll(QString());
    AllNames = reply;
}

TCheckListData *CheckListDataOf(const QListWidget *list)
{
    // A null list gives nullptr, as does a list without such a child.
    return list ? list->findChild<TCheckListData *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace zvManager
