/*
 * Shows template associations as a tree and can hand the chosen one back to the caller. Execute
 * drives the order the dialog depends on: set the mode, load the lines from the server, build the
 * tree, then run modally. The lines in m_lines are the shared state: a leaf of the tree holds only
 * the index of its line, so a fresh load must be followed by BuildTree before a selection is read.
 * Changing the grouping rebuilds the tree from the same lines without another server call. The
 * level names and codes are static because the defaults dialog uses them as well.
 */
#include "manager/TfrmTemplateAssoc.h"

#include "manager/FocusChoosesNothing.h"
#include "manager/TdmodShared.h"
#include "manager/TemplateAssociation.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zvManager {

namespace {

// Holds the index into m_lines of the association a node stands for, or -1 on a node that only
// groups others.
constexpr int kLineRole = Qt::UserRole;
// These values are the button ids in groupByButtons, so they must follow the order of the captions
// array in the constructor.
enum GroupBy { byTemplate = 0, byEntity = 1 };

} // namespace

// The position in this list is the level number. LevelCodes, the Level enum of
// TfrmTemplateDefaults and its radio button ids use the same order, so a level added or moved here
// has to change in all of them.
const QStringList &TfrmTemplateAssoc::LevelNames()
{
    static const QStringList names{QStringLiteral("System"),  QStringLiteral("Division"), QStringLiteral("Location"),
                                   QStringLiteral("Service"), QStringLiteral("Role"),     QStringLiteral("User")};
    return names;
}

const QStringList &TfrmTemplateAssoc::LevelCodes()
{
    static const QStringList codes{QStringLiteral("SYS"), QStringLiteral("DIV"), QStringLiteral("LOC"),
                                   QStringLiteral("SRV"), QStringLiteral("CLS"), QStringLiteral("USR")};
    return codes;
}

int TfrmTemplateAssoc::LevelIndex(const QString &code)
{
    // The match is exact and case-sensitive: "LOC" gives 2, while "loc" is not found and falls
    // back to 0.
    const int index = int(LevelCodes().indexOf(code));
    return index < 0 ? 0 : index;
}

TfrmTemplateAssoc::TfrmTemplateAssoc(TdmodShared &shared, QWidget *parent)
    : QDialog(parent)
    , m_shared(shared)
{
    setObjectName(QStringLiteral("frmTemplateAssoc"));
    setWindowTitle(QStringLiteral("Template Associations"));
    setProperty("helpKeyword", QStringLiteral("TemplateAssoc"));
    setProperty("helpContext", 217);
    setMinimumSize(370, 220);

    tvAssoc = new QTreeWidget(this);
    tvAssoc->setObjectName(QStringLiteral("tvAssoc"));
    tvAssoc->setHeaderHidden(true);
    tvAssoc->setAccessibleName(QStringLiteral("Associations"));
    tvAssoc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FocusChoosesNothing(tvAssoc);

    rgrpGroupBy = new QGroupBox(QStringLiteral("Group By"), this);
    rgrpGroupBy->setObjectName(QStringLiteral("rgrpGroupBy"));
    groupByButtons = new QButtonGroup(rgrpGroupBy);
    auto *groupLayout = new QVBoxLayout(rgrpGroupBy);
    const QString captions[] = {QStringLiteral("Template"), QStringLiteral("Entity")};
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(captions[i], rgrpGroupBy);
        radio->setObjectName(QStringLiteral("rgrpGroupBy(%1)").arg(i));
        groupByButtons->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    // Checked by code before the signals are connected. The rebuild hangs on idClicked, which only
    // a user's click emits, so the first tree comes from an explicit BuildTree call.
    groupByButtons->button(byTemplate)->setChecked(true);
    groupLayout->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setVisible(false);

    auto *side = new QVBoxLayout;
    side->addWidget(rgrpGroupBy);
    side->addStretch();
    side->addWidget(btnOK);
    side->addWidget(btnCancel);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tvAssoc, 1);
    layout->addLayout(side);
    setTabOrder(tvAssoc, groupByButtons->button(byTemplate));
    setTabOrder(groupByButtons->button(byTemplate), groupByButtons->button(byEntity));
    setTabOrder(groupByButtons->button(byEntity), btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(groupByButtons, &QButtonGroup::idClicked, this, zv::ui::guarded([this](int) { BuildTree(); }));
    connect(tvAssoc, &QTreeWidget::itemDoubleClicked, this,
            zv::ui::guarded([this](QTreeWidgetItem *item, int) { nodeDoubleClicked(item); }));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns an empty string when the dialog is cancelled, and also when it is accepted without a
// chosen leaf, so the caller needs just one test.
QString TfrmTemplateAssoc::Execute(TdmodShared &shared, bool selectMode)
{
    TfrmTemplateAssoc dialog(shared);
    dialog.SetSelectMode(selectMode);
    dialog.LoadAssociations();
    dialog.BuildTree();
    if (zv::ui::runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.SelectedLine();
}

void TfrmTemplateAssoc::SetSelectMode(bool selectMode)
{
    m_selectMode = selectMode;
    btnCancel->setVisible(selectMode);
}

void TfrmTemplateAssoc::LoadAssociations()
{
    const zv::ui::BusyCursor busy;
    m_lines.clear();
    m_shared.SharedListCall(QStringLiteral("XANQMCFG TMPLPARX"), {}, m_lines);
    // Blank lines go before any index is taken, as BuildTree stores positions in this list.
    m_lines.removeAll(QString());
}

// Finds the child with this text or creates it, which is how lines sharing a template or level end
// up under one node. A null parent means the top level. Case is ignored for ASCII letters, so
// "%Visit" and "%VISIT" share a node that keeps the spelling met first.
QTreeWidgetItem *TfrmTemplateAssoc::childNamed(QTreeWidgetItem *parent, const QString &text)
{
    const int count = parent ? parent->childCount() : tvAssoc->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *node = parent ? parent->child(i) : tvAssoc->topLevelItem(i);
        if (zv::text::asciiEqualsNoCase(node->text(0), text))
            return node;
    }
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvAssoc);
    node->setText(0, text);
    node->setData(0, kLineRole, -1);
    return node;
}

void TfrmTemplateAssoc::BuildTree()
{
    tvAssoc->clear();
    const bool byTemplateFirst = groupByButtons->checkedId() != byEntity;
    for (int i = 0; i < m_lines.size(); ++i) {
        const TemplateAssociation association = ReadTemplateAssociation(m_lines.at(i));
        const QString levelName = LevelNames().at(association.level);
        QTreeWidgetItem *node = childNamed(nullptr, byTemplateFirst ? association.templateName : levelName);
        node = childNamed(node, byTemplateFirst ? levelName : association.templateName);
        // The system has no item of its own, so its path ends one step earlier. Grouped by
        // template, a Division line gives template, Division, item, while a System line gives
        // template, System. The last node of the path receives the line's index.
        if (association.level != 0)
            node = childNamed(node, association.item);
        node->setData(0, kLineRole, i);
    }
    tvAssoc->expandAll();
}

QString TfrmTemplateAssoc::SelectedLine() const
{
    // Only a node the user chose: current and selected.
    const QTreeWidgetItem *node = tvAssoc->currentItem();
    // A node with children is a grouping, not an association, and yields nothing.
    if (!node || !node->isSelected() || node->childCount() > 0)
        return {};
    const int index = node->data(0, kLineRole).toInt();
    return index >= 0 && index < m_lines.size() ? m_lines.at(index) : QString();
}

void TfrmTemplateAssoc::nodeDoubleClicked(QTreeWidgetItem *item)
{
    if (m_selectMode && item && item->childCount() == 0) {
        // Makes the clicked leaf current before accepting, because Execute reads the result
        // through SelectedLine after the dialog has closed.
        tvAssoc->setCurrentItem(item);
        accept();
    }
}

} // namespace zvManager
