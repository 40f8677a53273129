#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QListWidget;

namespace zv {

// The modeless list of bound controls whose required values are missing; a double-click
// moves the focus to the control.
class TfrmDataProblemList : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmDataProblemList(QWidget *parent = nullptr);

    void SetProblems(const std::vector<std::pair<QString, QPointer<QWidget>>> &problems);
    // The double-click on the selected item.
    void GoToSelectedProblem();

    QListWidget *lstProblems = nullptr;

private:
    std::vector<QPointer<QWidget>> m_controls;
};

} // namespace zv
