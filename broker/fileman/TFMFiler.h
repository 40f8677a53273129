#pragma once

#include "broker/fileman/TFMAccess.h"
#include "broker/fileman/TfrmDataProblemList.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace zv {

enum TFilerFlag : unsigned { ffLock = 1 };
enum TFilerOption : unsigned { foNotEditable = 1, foProcessProblemList = 2 };

// Collects the bound controls whose values changed, checks required fields and files every
// change in one call ("DDR FILER").
class TFMFiler : public TFMAccess
{
    Q_OBJECT

public:
    explicit TFMFiler(QObject *owner = nullptr);
    ~TFMFiler() override;

    unsigned FilerFlags = 0;
    unsigned FilerOptions = 0;
    std::function<void(TFMFiler *sender)> OnChangedList;
    std::function<void(QWidget *changedControl)> OnModified;

    QStringList DataLines;
    QStringList DataIENs;
    QList<QPointer<QWidget>> FilerControls;
    QList<QPointer<QWidget>> ChangedControls;
    QString FilerAction;
    std::vector<std::pair<QString, QPointer<QWidget>>> Problems;

    void AddControl(QWidget *control);
    void RemoveControl(QWidget *control);
    void AddChangedControl(QWidget *control);
    void NotifyModified(QWidget *control);
    void ClearChanges();
    // True when a required control holds no value.
    bool CheckRequired();
    void ShowProblemList();
    bool HasChanges();
    // True when the server filed every change. A failed filing keeps the changed controls
    // registered, so the user's entries can be filed again.
    bool FileData();
    // The record number the server gave placeholder n ("+n,") of the last filing; empty
    // unless that filing added records.
    QString AddedIEN(int placeholder = 1) const;

    TfrmDataProblemList *ProblemWindow() const { return m_problemWindow; }

private:
    QPointer<TfrmDataProblemList> m_problemWindow;
};

} // namespace zv
