/*
 * Lists data problems and leads the user from a list row to the control behind it. SetProblems
 * fills the list widget and m_controls in step, so a row number indexes both. A double-click
 * reaches GoToSelectedProblem, which focuses the control or, if it cannot take the focus, names it
 * in a message.
 */
#include "broker/fileman/TfrmDataProblemList.h"

#include "broker/fileman/IFMControl.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace zv {

TfrmDataProblemList::TfrmDataProblemList(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDataProblemList"));
    setWindowTitle(QStringLiteral("Data Problem List"));
    setToolTip(QStringLiteral("Double click on Item in box to correct data problem."));
    lstProblems = new QListWidget(this);
    lstProblems->setObjectName(QStringLiteral("lstProblems"));
    lstProblems->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstProblems);
    resize(260, 160);
    connect(lstProblems, &QListWidget::itemDoubleClicked, this,
            ui::guarded([this](QListWidgetItem *) { GoToSelectedProblem(); }));
}

void TfrmDataProblemList::SetProblems(const std::vector<std::pair<QString, QPointer<QWidget>>> &problems)
{
    lstProblems->clear();
    m_controls.clear();
    for (const auto &[text, control] : problems) {
        lstProblems->addItem(text);
        m_controls.push_back(control);
    }
}

void TfrmDataProblemList::GoToSelectedProblem()
{
    const int row = lstProblems->currentRow();
    // The current row can be -1, and a current item need not be selected, so both are checked.
    if (row < 0 || row >= int(m_controls.size()) || !lstProblems->currentItem()->isSelected())
        return;
    // The QPointer turns null once its control is destroyed; the cast then yields null too and the
    // double-click does nothing.
    QWidget *widget = m_controls[size_t(row)];
    auto *control = dynamic_cast<IFMControl *>(widget);
    if (!control)
        return;
    // isVisible is also false when a parent is hidden, as on a tab page that is not showing.
    if (widget->isVisible() && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
        // The list is a window of its own, so the control's window must be activated for the focus
        // to take effect there.
        widget->window()->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString name = control->GetDisplayName();
    ui::messageBox(QStringLiteral("Cannot set focus to ") + (name.isEmpty() ? QStringLiteral("this field") : name),
                   QStringLiteral("Information"), ui::MB_OK | ui::MB_ICONINFORMATION, this);
}

} // namespace zv
