/*
 * Shows and changes the default template of one entity through a server parameter. Choosing a
 * level runs EntityChanged, which refills the template list and, except for the system, the item
 * list. Choosing an item runs ShowCurrentSetting, which reads the parameter and enables the
 * templates, and ApplyClicked writes the selected one and reads the setting back. Two fields keep
 * the list signals in check: m_filling mutes them while the list is refilled, and m_shownIen holds
 * the item already shown. The Associations button takes the same path by code, level first and
 * then item.
 */
#include "manager/TfrmTemplateDefaults.h"

#include "broker/TzvRPCBroker.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/SentFields.h"
#include "common/utility/Utility.h"
#include "manager/CaseBlindItem.h"
#include "manager/FocusChoosesNothing.h"
#include "manager/LostReply.h"
#include "manager/Refusal.h"
#include "manager/TdmodShared.h"
#include "manager/TemplateAssociation.h"
#include "manager/TfrmTemplateAssoc.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zvManager {

namespace {

const QString kParameter = QStringLiteral("XANQM DEFAULT TEMPLATE");
// Stands in row 0 of the template list at every level. ApplyClicked relies on that position, not
// on the text, to recognise a removal.
const QString kNone = QStringLiteral("<none>");
constexpr int kIenRole = Qt::UserRole;
// Indexed by Level, so it needs one entry per level in the same order. The system's entry is not
// sent by EntityChanged, which returns before the item request for that level.
const char *const kItemFiles[] = {"9.4", "4", "44", "49", "8930", "200"};

} // namespace

TfrmTemplateDefaults::TfrmTemplateDefaults(TdmodShared &shared, const QStringList &templateNames, QWidget *parent)
    : QDialog(parent)
    , m_shared(shared)
    , m_names(templateNames)
{
    setObjectName(QStringLiteral("frmTemplateDefaults"));
    setWindowTitle(QStringLiteral("Default Templates"));
    setProperty("helpKeyword", QStringLiteral("TemplateDefaults"));
    setProperty("helpContext", 220);
    setMinimumHeight(300);

    rgrpEntity = new QGroupBox(QStringLiteral("Entities:"), this);
    rgrpEntity->setObjectName(QStringLiteral("rgrpEntity"));
    entityButtons = new QButtonGroup(rgrpEntity);
    auto *entityLayout = new QVBoxLayout(rgrpEntity);
    for (int i = 0; i < TfrmTemplateAssoc::LevelNames().size(); ++i) {
        auto *radio = new QRadioButton(TfrmTemplateAssoc::LevelNames().at(i), rgrpEntity);
        radio->setObjectName(QStringLiteral("rgrpEntity(%1)").arg(i));
        // The button id is the level number, which lets idToggled pass it straight to
        // EntityChanged.
        entityButtons->addButton(radio, i);
        entityLayout->addWidget(radio);
    }
    // Checked before idToggled is connected, so constructing the dialog makes no server call. Open
    // does the first fill.
    entityButtons->button(levelSystem)->setChecked(true);
    entityLayout->addStretch();

    lboxItems = new QListWidget(this);
    lboxItems->setObjectName(QStringLiteral("lboxItems"));
    lboxItems->setSortingEnabled(true);
    lboxItems->setVisible(false);
    // Tabbing into the list chooses no item: the first Down, Home, Space or click does.
    FocusChoosesNothing(lboxItems);

    grpTemplates = new QGroupBox(QStringLiteral("Templates:"), this);
    grpTemplates->setObjectName(QStringLiteral("grpTemplates"));
    lblTemplate = new QLabel(grpTemplates);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    lblTemplate->setTextFormat(Qt::PlainText);
    lboxTemplates = new QListWidget(grpTemplates);
    lboxTemplates->setObjectName(QStringLiteral("lboxTemplates"));
    lboxTemplates->setAccessibleName(QStringLiteral("Templates"));
    lboxTemplates->setToolTip(QStringLiteral("Double-click to change current setting."));
    auto *templatesLayout = new QVBoxLayout(grpTemplates);
    templatesLayout->addWidget(lblTemplate);
    templatesLayout->addWidget(lboxTemplates);
    // Stays disabled until ShowCurrentSetting has read a setting. ApplyClicked tests this state,
    // so nothing can be written for an entity whose setting is not shown.
    zv::EnableChildren(grpTemplates, false, true);

    btnApply = new QPushButton(QStringLiteral("&Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnAssoc = new QPushButton(QStringLiteral("A&ssociations..."), this);
    btnAssoc->setObjectName(QStringLiteral("btnAssoc"));
    // Changes are written as they are applied, so leaving is Close, not Cancel.
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto *left = new QVBoxLayout;
    left->addWidget(rgrpEntity);
    left->addWidget(lboxItems, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnApply);
    buttons->addWidget(btnAssoc);
    buttons->addWidget(btnClose);
    auto *right = new QVBoxLayout;
    right->addWidget(grpTemplates, 1);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    // The entities, then their items: the list comes after the last of the radio buttons.
    setTabOrder(entityButtons->button(levelUser), lboxItems);
    setTabOrder(lboxItems, lboxTemplates);
    setTabOrder(lboxTemplates, btnApply);
    setTabOrder(btnApply, btnAssoc);
    setTabOrder(btnAssoc, btnClose);

    // Switching levels toggles two buttons, the old one off and the new one on, and only the
    // second may reload. Unlike idClicked, idToggled also fires for setChecked, which selectLevel
    // depends on.
    connect(entityButtons, &QButtonGroup::idToggled, this, zv::ui::guarded([this](int id, bool checked) {
        if (checked)
            EntityChanged(id);
    }));
    // The item chosen is the one current and selected; the page follows whenever it changes
    // (an arrow or a click changes both, in either order).
    const auto chosenChanged = [this] {
        // One choice can raise both signals below. The first shows the item and updates
        // m_shownIen, so the second finds no difference and the server is asked once.
        if (!m_filling && chosenIen() != m_shownIen)
            zv::ui::guard([this] { ShowCurrentSetting(); });
    };
    connect(lboxItems, &QListWidget::currentItemChanged, this, chosenChanged);
    connect(lboxItems, &QListWidget::itemSelectionChanged, this, chosenChanged);
    connect(lboxTemplates, &QListWidget::itemDoubleClicked, this,
            zv::ui::guarded([this](QListWidgetItem *) { ApplyClicked(); }));
    connect(btnApply, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrmTemplateDefaults::ApplyClicked));
    connect(btnAssoc, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrmTemplateDefaults::AssocClicked));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTemplateDefaults::Execute(TdmodShared &shared, const QStringList &templateNames)
{
    TfrmTemplateDefaults dialog(shared, templateNames);
    dialog.Open();
    zv::ui::runModal(dialog);
}

void TfrmTemplateDefaults::Open()
{
    if (lboxTemplates->count() == 0)
        lboxTemplates->addItem(kNone);
    lboxTemplates->setCurrentRow(0);
    // checkedId is -1 when no button is checked, and the system is then taken.
    EntityChanged(entityButtons->checkedId() < 0 ? levelSystem : entityButtons->checkedId());
}

// Resets the page before it asks the server for anything: templates, items, shown item and label.
// If the item request throws, the dialog is left with a hidden, empty list and disabled templates,
// not with items of the previous level.
void TfrmTemplateDefaults::EntityChanged(int level)
{
    m_entity = level;
    lboxTemplates->clear();
    lboxTemplates->addItem(kNone);
    for (const QString &name : m_names) {
        // Names starting with % are offered at every level, those starting with $ only for a user,
        // and others not at all. For example "$MINE" appears under User but not under Division.
        if (name.startsWith(u'%') || (level == levelUser && name.startsWith(u'$')))
            lboxTemplates->addItem(name);
    }
    // Clearing the list can change the current item and the selection. The flag keeps that from
    // running ShowCurrentSetting halfway through the reset.
    m_filling = true;
    lboxItems->clear();
    m_filling = false;
    // IENs are unique only within one file. Without this, item 5 of the new level would look the
    // same as item 5 of the old one, and its setting would not be read.
    m_shownIen.clear();
    lboxItems->setVisible(false);
    lboxItems->setAccessibleName(TfrmTemplateAssoc::LevelNames().at(level));
    lboxTemplates->setCurrentRow(0);
    zv::EnableChildren(grpTemplates, false, true);
    lblTemplate->clear();
    if (level == levelSystem) {
        // The system has no items to choose from, so its setting is shown at once.
        ShowCurrentSetting();
        return;
    }
    const zv::ui::BusyCursor busy;
    QStringList reply;
    m_shared.SharedListCall(QStringLiteral("XANQMRPC GETIDX"), {QString::fromLatin1(kItemFiles[level])}, reply);
    m_filling = true;
    for (const QString &line : reply) {
        // A reply line has the IEN in its first piece and the name in its second: "12^EAST" adds
        // EAST with IEN 12. A line without a name is skipped.
        const QString name = zv::Piece(line, QLatin1Char('^'), 2);
        if (name.isEmpty())
            continue;
        auto *item = new CaseBlindItem(name);
        item->setData(kIenRole, zv::Piece(line, QLatin1Char('^'), 1));
        lboxItems->addItem(item);
    }
    // Leaves no item chosen, so the templates stay disabled until the user or selectItem picks
    // one. This happens while m_filling is still set, so it triggers no read.
    lboxItems->setCurrentItem(nullptr);
    m_filling = false;
    lboxItems->setVisible(true);
}

QString TfrmTemplateDefaults::chosenIen() const
{
    const QListWidgetItem *item = lboxItems->currentItem();
    // An item can be current without being selected, as when the focus merely rests on it, and
    // that does not count as a choice.
    return item && item->isSelected() ? item->data(kIenRole).toString() : QString();
}

QString TfrmTemplateDefaults::EntityText() const
{
    const QString code = TfrmTemplateAssoc::LevelCodes().at(m_entity);
    if (m_entity == levelSystem)
        return code;
    const QString ien = chosenIen();
    // An empty text means there is no entity to read or write, and both ShowCurrentSetting and
    // ApplyClicked stop on it.
    if (ien.isEmpty())
        return {};
    return TemplateEntity(code, ien);
}

QString TfrmTemplateDefaults::entityName() const
{
    if (m_entity == levelSystem)
        return QStringLiteral("the system");
    // Tests only for a current item, not for selection. ApplyClicked calls this after EntityText
    // has returned a text, so the item is known to be selected by then.
    const QListWidgetItem *item = lboxItems->currentItem();
    return item ? item->text() : QString();
}

void TfrmTemplateDefaults::ShowCurrentSetting()
{
    const QString entity = EntityText();
    // Recorded before the early return and before the read, so an emptied choice is remembered too
    // and a read that throws is not repeated by the second signal of the same choice.
    m_shownIen = chosenIen();
    if (entity.isEmpty()) {
        // Nothing chosen: nothing to show, and nothing to apply to.
        zv::EnableChildren(grpTemplates, false, true);
        lblTemplate->clear();
        return;
    }
    const zv::ui::BusyCursor busy;
    const QString value = m_shared.GetParameter(kParameter, entity, true);
    int row = 0;
    for (int i = 1; i < lboxTemplates->count(); ++i) {
        if (lboxTemplates->item(i)->text() == value)
            row = i;
    }
    lboxTemplates->setCurrentRow(row);
    lblTemplate->setText(QStringLiteral("Current Setting:  ") + (value.isEmpty() ? kNone : value));
    // Enabled last, after the read has succeeded.
    zv::EnableChildren(grpTemplates, true, true);
}

// Writes the selected template for the chosen entity. The outcomes differ: a refusal comes back in
// reason, a failed call is rethrown under a readable name, and a lost reply is settled by reading
// the parameter again. Double-clicking a template lands here too, so the entity and the enabled
// state are checked first.
void TfrmTemplateDefaults::ApplyClicked()
{
    const QString entity = EntityText();
    if (entity.isEmpty() || !grpTemplates->isEnabled())
        return;
    const int row = lboxTemplates->currentRow();
    // "@" removes the setting.
    const QString value = row <= 0 ? QStringLiteral("@") : lboxTemplates->item(row)->text();
    const QString what = QStringLiteral("the default template of ") + entityName();
    // Worded to follow "refused to", for example "set %VISIT as the default template of EAST" or
    // "remove the default template of the system". Both the rethrown failure and the refusal box
    // use it.
    const QString refused = value == QLatin1String("@") ? QStringLiteral("remove ") + what
                                                        : QStringLiteral("set ") + value + QStringLiteral(" as ") + what;
    QString reason;
    try {
        const zv::ui::BusyCursor busy;
        m_shared.SetParameter(kParameter, value, entity, true, &reason);
    } catch (...) {
        if (!ReplyLost()) {
            // The failure is captured before the setting is read again, and that read has its own
            // guard, so a second error cannot take the place of the one being reported. Without a
            // connection the read is skipped.
            const std::exception_ptr failure = NamedRefusal(refused, QStringLiteral("XANQMRPC SETPAR"));
            if (m_shared.RPCBroker().Connected())
                zv::ui::guard([this] { ShowCurrentSetting(); });
            std::rethrow_exception(failure);
        }
        // The server may have set it: the setting it holds now tells, and is what is shown.
        // The setting is the one field sent; a removal is found (still on file) while any is set.
        const QString kSetting = QStringLiteral("the default template");
        const zv::SentFields sent = zv::SentFields().add(kSetting, value);
        // Used for the first check and handed on to the box functions as well. Both returns must
        // have the same type for the lambda's return type to be deduced. A removal has its own
        // test because "@" is an instruction and not a value that would be read back.
        const auto readAgain = [&] {
            const QString now = m_shared.GetParameter(kParameter, entity, true);
            if (value == QLatin1String("@"))
                return FoundIf(!now.trimmed().isEmpty());
            return sent.verdict(zv::HeldFields().set(kSetting, now));
        };
        const ReadBack held = ReadBackQuietly(readAgain);
        if (value == QLatin1String("@"))
            TellPageLostDelete(held, what, m_shared, this, readAgain);
        else
            TellPageLostStore(held, value + QStringLiteral(" as ") + what, m_shared, this, readAgain);
        // A connection given up: once this box is answered the main form closes this dialog
        // (what it shows is stale) and tells the loss.
        if (!m_shared.RPCBroker().Connected())
            return;
    }
    // Reached after a success, after a refusal given in reason, and after a lost reply if the
    // connection still stands. In each case the page shows what the server holds, not what was
    // asked for.
    ShowCurrentSetting();
    // The server's reason is told; the setting it kept is what shows.
    if (!reason.isEmpty())
        zv::ui::messageBox(QStringLiteral("The server refused to %1: %2").arg(refused, reason), QStringLiteral("Error"),
                           zv::ui::MB_OK | zv::ui::MB_ICONERROR, this);
}

// Jumps to an association picked in the other dialog. The level must be selected first, since that
// fills the item list which selectItem then searches. A System association has no item, and its
// setting is shown by the level change alone.
void TfrmTemplateDefaults::AssocClicked()
{
    const QString line = TfrmTemplateAssoc::Execute(m_shared, true);
    if (line.isEmpty())
        return;
    const TemplateAssociation association = ReadTemplateAssociation(line);
    selectLevel(association.level);
    if (association.level != levelSystem)
        selectItem(association.ien);
}

void TfrmTemplateDefaults::selectLevel(int level)
{
    // setChecked on a button that is already checked emits no signal, so the same level has to be
    // reloaded by a direct call. Otherwise the toggle signal calls EntityChanged before setChecked
    // returns.
    QAbstractButton *radio = entityButtons->button(level);
    if (radio->isChecked())
        EntityChanged(level); // the same level: its items and setting are read again
    else
        radio->setChecked(true);
}

// Chooses the first item with this IEN. If the list holds none, no item is chosen and the
// templates stay disabled.
void TfrmTemplateDefaults::selectItem(const QString &ien)
{
    for (int i = 0; i < lboxItems->count(); ++i) {
        if (lboxItems->item(i)->data(kIenRole).toString() == ien) {
            lboxItems->setCurrentRow(i); // shows its current setting
            return;
        }
    }
}

} // namespace zvManager
