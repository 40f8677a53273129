/*
 * Keeps a list of the server's templates and carries out the copies, renames, deletes, exports and
 * imports the user asks for. Each operation takes the selected name or a file, passes the content
 * through the one m_template object, and has the server store or delete it. The list is read on
 * the first activation, again when the template event arrives, and after steps whose outcome is in
 * doubt. When a store or delete gets no reply, the server is read back and the user is told what
 * was found. A rename is built from smaller steps in a fixed order: save under the new name, move
 * the defaults, delete the old one.
 */
#include "manager/TfrTemplateRegistry.h"

#include "broker/TzvRPCBroker.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/utility/Utility.h"
#include "controls/dragdrop/TzvFileDragDrop.h"
#include "manager/CaseBlindItem.h"
#include "manager/FocusChoosesNothing.h"
#include "manager/LostReply.h"
#include "manager/Refusal.h"
#include "manager/TdmodShared.h"
#include "manager/TemplateAssociation.h"
#include "manager/TfrmCopyRename.h"
#include "manager/TfrmTemplateAssoc.h"
#include "manager/TfrmTemplateDefaults.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zvManager {

namespace {

// Subscribed to in Activate() and matched without regard to ASCII case in ServerEvent().
const QString kTemplateEvent = QStringLiteral("REGISTRY.TEMPLATE");
// Saves a template, and deletes one sent with no lines.
const QString kStoreProcedure = QStringLiteral("XANQMCFG SETTEMPL");
// Shown both for a file that cannot be loaded and for one whose template name cannot be used.
const QString kInvalidTemplateFile = QStringLiteral("This does not appear to be a valid Template Registration file.");
const QString kUnableToSave = QStringLiteral("Unable to save template to host.");
const QString kUnableToDelete = QStringLiteral("Unable to delete template.");
const QString kUnableToRead = QStringLiteral("Unable to read the template from the host.");
// Export and import pass the same kind to the file prompt, so a file written by one is offered by
// the other.
constexpr int kTemplateFileKind = 1;
// The parameter whose value names a template for an entity; moveDefaults() writes the new name to
// it, one entity at a time.
const QString kDefaultParameter = QStringLiteral("XANQM DEFAULT TEMPLATE");
// Read twice by moveDefaults(): before the moves to find the settings concerned, and after them to
// see which are left.
const QString kAssociations = QStringLiteral("XANQMCFG TMPLPARX");

// A name the server can key a template by: not empty, no "^" and no control characters.
bool isUsableName(const QString &name)
{
    // A name of blanks alone counts as empty, but the name itself is not trimmed: surrounding
    // blanks stay part of it.
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        // Tabs and line breaks are control characters too, so a name such as "A^B" or one broken
        // over two lines is refused.
        if (c == u'^' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

} // namespace

// m_template makes its server calls through the callable given here. It holds the address of the
// shared object, not a copy, so that object must outlive this page.
TfrTemplateRegistry::TfrTemplateRegistry(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_template([shared = &context.shared](const QString &procedure, const std::vector<zv::TParamValue> &values,
                                            QStringList &result) { shared->SharedListCall(procedure, values, result); })
{
    setObjectName(QStringLiteral("TfrTemplateRegistry"));
    setProperty("helpKeyword", QStringLiteral("TemplateRegistry"));
    setProperty("helpContext", 214);

    gboxTemplates = new QGroupBox(QStringLiteral("Templates:"), this);
    gboxTemplates->setObjectName(QStringLiteral("gboxTemplates"));
    lboxTemplates = new QListWidget(gboxTemplates);
    lboxTemplates->setObjectName(QStringLiteral("lboxTemplates"));
    lboxTemplates->setAccessibleName(QStringLiteral("Templates"));
    // Items are put in their sorted place as they are added, so the order of the server's reply
    // does not matter.
    lboxTemplates->setSortingEnabled(true);
    FocusChoosesNothing(lboxTemplates);
    auto *listLayout = new QVBoxLayout(gboxTemplates);
    listLayout->addWidget(lboxTemplates);

    const auto button = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // Access keys clear of the menu bar's File, Tools and Help.
    btnDelete = button("btnDelete", "&Delete...");
    btnRename = button("btnRename", "&Rename...");
    btnCopy = button("btnCopy", "&Copy...");
    btnRefresh = button("btnRefresh", "R&efresh");
    btnDefaults = button("btnDefaults", "Defa&ults...");
    btnAssoc = button("btnAssoc", "&Associations...");

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnDelete, btnRename, btnCopy, btnRefresh})
        buttons->addWidget(b);
    buttons->addSpacing(16);
    buttons->addWidget(btnDefaults);
    buttons->addWidget(btnAssoc);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(gboxTemplates, 1);
    layout->addLayout(buttons);

    // A template file dropped on the list is imported as one chosen through the menu.
    FileDragDrop = new zv::TzvFileDragDrop(this);
    FileDragDrop->setObjectName(QStringLiteral("FileDragDrop"));
    FileDragDrop->SetDropTarget(lboxTemplates);
    // A drop skips the file prompt but not the question: ImportTemplate() still asks before
    // anything is saved.
    FileDragDrop->SetOnDropFile([this](zv::TzvFileDragDrop *, const QString &fileName) { ImportTemplate(fileName); });

    setTabOrder(lboxTemplates, btnDelete);
    setTabOrder(btnDelete, btnRename);
    setTabOrder(btnRename, btnCopy);
    setTabOrder(btnCopy, btnRefresh);
    setTabOrder(btnRefresh, btnDefaults);
    setTabOrder(btnDefaults, btnAssoc);
    // The signals that keep the buttons in step are connected only below, so the starting state,
    // with nothing selected, is set by hand.
    updateButtons();

    // Focus alone makes a name current without selecting it; a click on it then changes only
    // the selection, so the buttons follow both.
    connect(lboxTemplates, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(lboxTemplates, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    // The handlers let failures leave as exceptions, and Qt does not support an exception passing
    // out of a slot, so each one runs inside the guard.
    connect(btnDelete, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrTemplateRegistry::deleteClicked));
    connect(btnRename, &QPushButton::clicked, this, [this] { zv::ui::guard([this] { copyOrRename(true); }); });
    connect(btnCopy, &QPushButton::clicked, this, [this] { zv::ui::guard([this] { copyOrRename(false); }); });
    connect(btnRefresh, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrTemplateRegistry::RefreshClicked));
    connect(btnDefaults, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrTemplateRegistry::defaultsClicked));
    connect(btnAssoc, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrTemplateRegistry::assocClicked));
}

void TfrTemplateRegistry::ServerEvent(const QString &name, const QString &)
{
    // After a reset the list waits for the next activation.
    if (m_loaded && zv::text::asciiEqualsNoCase(name, kTemplateEvent))
        reloadList();
}

void TfrTemplateRegistry::Activate()
{
    FileItemHandlers items;
    items.onImport = [this] { ImportClicked(); };
    items.onExport = [this] { ExportClicked(); };
    // ExportClicked() does nothing without a selected name, so the menu item is enabled by the
    // same test.
    items.onFileOpen = [this] {
        if (m_context.fileExport)
            m_context.fileExport->setEnabled(!SelectedName().isEmpty());
    };
    m_context.bindFileItems(items);
    if (!m_loaded) {
        // Subscribed before the list is read: a change made just after the read then still brings
        // an event. Later activations skip both steps, as the events have kept the list current.
        m_context.shared.RPCBroker().SetEventSubscription(kTemplateEvent, true);
        RefreshClicked();
    }
}

void TfrTemplateRegistry::Reset()
{
    // Makes ServerEvent() ignore events from here on and the next Activate() subscribe and read
    // again.
    m_loaded = false;
    lboxTemplates->clear();
    updateButtons();
}

void TfrTemplateRegistry::RefreshClicked()
{
    m_loaded = true;
    reloadList();
    m_template.Clear();
}

// Empty when no row is current, and also when the current row is not selected, as after focus
// alone. The buttons, the export and the rename all take the empty name as "nothing chosen".
QString TfrTemplateRegistry::SelectedName() const
{
    const QListWidgetItem *item = lboxTemplates->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

QStringList TfrTemplateRegistry::names() const
{
    QStringList out;
    for (int i = 0; i < lboxTemplates->count(); ++i)
        out << lboxTemplates->item(i)->text();
    return out;
}

// Looks in the list as it is shown, without asking the server. A caller that needs the server's
// present state reloads the list first, as readBackListed() does.
bool TfrTemplateRegistry::hasName(const QString &name) const
{
    for (const QString &n : names()) {
        if (zv::text::asciiEqualsNoCase(n, name))
            return true;
    }
    return false;
}

void TfrTemplateRegistry::reloadList(const QString &select)
{
    const zv::ui::BusyCursor busy;
    // Taken before the list is emptied, since clearing it loses the selection.
    const QString selected = select.isEmpty() ? SelectedName() : select;
    // Emptying the list disables the buttons for a moment; the one the user was on keeps the
    // focus (the window's, as the rename question may have left it inactive just now).
    const QPointer<QWidget> focused = window()->focusWidget();
    QStringList reply;
    // The reply is complete before the list is cleared, so a call that throws leaves the old names
    // on show.
    m_context.shared.SharedListCall(QStringLiteral("XANQMRPC GETIDX"), {QStringLiteral("19930.3"), 1}, reply);
    lboxTemplates->clear();
    for (const QString &name : reply) {
        if (!name.isEmpty())
            lboxTemplates->addItem(new CaseBlindItem(name));
    }
    if (!selected.isEmpty()) {
        // The match is exact, letter case included. When the name is no longer listed, nothing is
        // selected and the buttons that need a selection stay disabled.
        const auto found = lboxTemplates->findItems(selected, Qt::MatchExactly);
        if (!found.isEmpty())
            lboxTemplates->setCurrentItem(found.first());
    }
    updateButtons();
    // Focus goes back only to a widget of this page that is enabled again. After a reload that
    // lost the selection, for example, Delete stays disabled and does not get it.
    if (focused && focused->isEnabled() && isAncestorOf(focused) && window()->focusWidget() != focused)
        focused->setFocus(Qt::OtherFocusReason);
}

void TfrTemplateRegistry::updateButtons()
{
    // Refresh, Defaults and Associations work without a selection and are left alone.
    const bool selected = !SelectedName().isEmpty();
    for (QPushButton *b : {btnDelete, btnRename, btnCopy})
        b->setEnabled(selected);
}

ReadBack TfrTemplateRegistry::readBackListed(const QString &name)
{
    // The change notice of a call whose reply was lost may be lost with it: the list is read here.
    return ReadBackQuietly([&] {
        reloadList();
        // Found or Missing comes from the list just filled, so the page already shows what the
        // answer is based on.
        return FoundIf(hasName(name));
    });
}

ReadBack TfrTemplateRegistry::readBackSaved(const QString &name)
{
    // Compares the server's copy with the lines in m_template, so the object must still hold what
    // was saved: no Clear() or Load() may come between the Save() and this call.
    const ReadBack held = ReadBackQuietly([&] { return FoundIf(m_template.ServerHolds(name)); });
    reloadIfConnected(name);
    return held;
}

void TfrTemplateRegistry::reloadIfConnected(const QString &selected)
{
    // A connection given up is told by the main form, which puts the page away.
    if (m_context.shared.RPCBroker().Connected())
        zv::ui::guard([this, &selected] { reloadList(selected); });
}

void TfrTemplateRegistry::deleteClicked()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    if (!zv::Confirm(QStringLiteral("Are you sure you want to delete the \r\n\t") + name + QStringLiteral("\r\ntemplate"),
                     QStringLiteral("Confirm")))
        return;
    const zv::ui::BusyCursor busy;
    // Content left from an earlier copy, export or import is dropped before the object is used for
    // the delete.
    m_template.Clear();
    // Done needs no words, and Told has already had its box. The row goes when the reload behind
    // the template event or the read-back runs.
    if (deleteTemplate(name, QString()) == Deletion::Failed)
        zv::ShowError(kUnableToDelete);
}

// Delete() has three ways to end. True is Done; false is checked against the fresh list; an
// exception is either a lost reply, which is read back and told here, or another failure, which
// goes on to the caller with the step named.
TfrTemplateRegistry::Deletion TfrTemplateRegistry::deleteTemplate(const QString &name, const QString &before)
{
    try {
        if (m_template.Delete(name))
            return Deletion::Done;
    } catch (...) {
        // Only a lost reply leaves the outcome open. Any other exception is passed on with the
        // step and the procedure in its words, and nothing is read back.
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("delete the template ") + name, kStoreProcedure);
        const ReadBack held = readBackListed(name);
        const QString text = PageLostDeleteText(held, QStringLiteral("the template ") + name, m_context.shared);
        // Signed on from the box: read again at once.
        if (TellPage(before.isEmpty() ? text : before + QStringLiteral("\r\n\r\n") + text, held == ReadBack::Missing,
                     !m_context.shared.RPCBroker().Connected(), m_context.shared, this)) {
            // The read lists what the server holds, and its words say it.
            TellPageLostDelete(readBackListed(name), QStringLiteral("the template ") + name, m_context.shared, this);
        }
        return Deletion::Told;
    }
    // A template that is gone now is deleted, whoever deleted it.
    return readBackListed(name) == ReadBack::Missing ? Deletion::Done : Deletion::Failed;
}

// Both actions load the old template and save it under the new name. A copy ends there; a rename
// goes on to move the defaults and then delete the old template, and each step runs only when the
// one before it is known to have succeeded.
void TfrTemplateRegistry::copyOrRename(bool rename)
{
    const QString oldName = SelectedName();
    if (oldName.isEmpty())
        return;
    const QString newName = TfrmCopyRename::Execute(
        oldName, (rename ? QStringLiteral("Rename") : QStringLiteral("Copy")) + QStringLiteral(" template to:"), oldName);
    if (newName.isEmpty())
        return;
    // The test ignores ASCII case, so changing "Lab" to "LAB" is refused here just as the name of
    // another template is.
    if (hasName(newName)) {
        zv::ShowError(QStringLiteral("A template by that name already exists."));
        return;
    }
    const zv::ui::BusyCursor busy;
    // Fills m_template with the server's lines; the Save() below writes the same content under the
    // new name.
    if (!m_template.Load(oldName)) {
        zv::ShowError(kUnableToRead);
        return;
    }
    // The copy stands whole before the old one goes; a rename whose save may not have taken
    // deletes nothing.
    QString saved;
    // False means the save did not take and ends the action with nothing deleted. An exception may
    // be a lost reply, and then the server's own copy decides.
    try {
        if (!m_template.Save(newName)) {
            zv::ShowError(kUnableToSave);
            return;
        }
    } catch (...) {
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("save the template ") + newName, kStoreProcedure);
        const ReadBack held = readBackSaved(newName);
        // Stays empty unless the save's reply was lost. The later steps put it in front of their
        // own words, so the user still hears of it once the rename has ended.
        saved = PageLostStoreText(held, QStringLiteral("the template ") + newName, m_context.shared);
        // A copy has no further step and ends here whatever was found. A rename passes on only
        // with Found, when the server holds the new template line for line.
        if (!rename || held != ReadBack::Found) {
            // The old one goes only once the new one stands: with that unknown, it stays.
            if (rename && held == ReadBack::Unreadable)
                saved += QStringLiteral("\r\n\r\n") + zv::StepsNotSentText({QStringLiteral("the delete of the template ") + oldName})
                    + QStringLiteral(" Once the list shows ") + newName + QStringLiteral(", delete ") + oldName
                    + QStringLiteral(" to finish the rename.");
            // Signed on from the box: read again at once, and said.
            if (TellPage(saved, held == ReadBack::Found,
                         held == ReadBack::Unreadable && !m_context.shared.RPCBroker().Connected(), m_context.shared, this))
                TellPageLostStore(readBackSaved(newName), QStringLiteral("the template ") + newName, m_context.shared, this);
            return;
        }
    }
    if (rename) {
        // Emptied no earlier than this, because readBackSaved() compares the server with these
        // lines.
        m_template.Clear();
        // The defaults go with the name; one that cannot be moved keeps the old template on
        // file, so that nothing names a template that is gone.
        const QString unmoved = moveDefaults(oldName, newName);
        // Any text means that some default still names the old template, or may do so. The delete
        // is then left out and both templates stay on file.
        if (!unmoved.isEmpty()) {
            const QString text = (saved.isEmpty() ? QString() : saved + QStringLiteral("\r\n\r\n")) + unmoved;
            TellPage(text, false, !m_context.shared.RPCBroker().Connected(), m_context.shared, this);
            reloadIfConnected(newName);
            return;
        }
        Deletion deletion = Deletion::Failed;
        try {
            deletion = deleteTemplate(oldName, saved);
        } catch (...) {
            // The new one stands; the old one stays too, and the user is told so.
            zv::ShowError((saved.isEmpty() ? QString() : saved + QStringLiteral("\r\n\r\n")) + QStringLiteral("The template is on file as ")
                          + newName + QStringLiteral(", but ") + oldName + QStringLiteral(" could not be deleted:\r\n\r\n")
                          + zv::ui::currentExceptionText());
            reloadIfConnected(newName);
            return;
        }
        // Done has shown nothing yet, so a lost save reply is still to be told. Told already had
        // those words in its box, and Failed puts them before its own message.
        switch (deletion) {
        case Deletion::Done:
            if (!saved.isEmpty())
                TellLost(saved, true, this);
            break;
        case Deletion::Told:
            break;
        case Deletion::Failed:
            zv::ShowError((saved.isEmpty() ? QString() : saved + QStringLiteral("\r\n\r\n")) + kUnableToDelete);
            break;
        }
        // The template goes on under its new name: the list shows it selected.
        reloadIfConnected(newName);
    }
}

// Reads which settings name the old template, stores the new name in each, then reads again and
// reports from that second read. An empty result is the caller's leave to delete the old template.
QString TfrTemplateRegistry::moveDefaults(const QString &oldName, const QString &newName)
{
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    // Used for both reads, so that "before" and "still" are picked by the same test and can be
    // compared.
    const auto naming = [&oldName](const QList<TemplateAssociation> &settings) {
        QList<TemplateAssociation> found;
        for (const TemplateAssociation &setting : settings) {
            if (zv::text::asciiEqualsNoCase(setting.templateName, oldName))
                found << setting;
        }
        return found;
    };
    const QString kept = oldName + QStringLiteral(" was kept, so that they name a template that is on file.");
    QList<TemplateAssociation> before;
    try {
        QStringList lines;
        m_context.shared.SharedListCall(kAssociations, {}, lines);
        before = naming(ReadTemplateAssociations(lines));
    } catch (...) {
        // All values go into one arg() call, which replaces the markers in a single pass: a
        // template name that itself contains "%2" is left as it is.
        return QStringLiteral("The template is on file as %1, but the default templates could not be read (%2), so it "
                              "cannot be told which of them name %3. %4 Once Associations... shows them, set those that "
                              "name %3 to %1 under Defaults..., then delete %3.")
            .arg(newName, RefusalReason(QStringLiteral("read the default templates"), kAssociations), oldName, kept);
    }
    // Each move is a store: refused says why; a lost reply is read back below with the rest.
    QHash<QString, QString> refused; // by entity: the server's reason
    for (const TemplateAssociation &setting : std::as_const(before)) {
        // Tested before each store: once the connection is given up, no more are sent, and the
        // settings not reached are reported with the others below.
        if (!broker.Connected())
            break;
        try {
            QString reason;
            // A false return and an exception both end up in "refused" with a reason. A lost reply
            // is left out, because the store may have taken.
            if (!m_context.shared.SetParameter(kDefaultParameter, newName, setting.entity(), true, &reason))
                refused.insert(setting.entity(), reason);
        } catch (...) {
            if (!ReplyLost())
                refused.insert(setting.entity(), RefusalReason(QStringLiteral("set ") + newName
                                                                 + QStringLiteral(" as the default template of ") + setting.shown(),
                                                             QStringLiteral("XANQMRPC SETPAR")));
        }
    }
    // With no setting to move, the loop did nothing and the second read is spared.
    if (before.isEmpty())
        return {};
    // What the server holds now decides, whatever each call answered.
    QList<TemplateAssociation> still;
    // Stays false when there is no connection or the read throws. The exception is dropped because
    // the "cannot be told" text below covers that case.
    bool read = false;
    if (broker.Connected()) {
        try {
            QStringList lines;
            m_context.shared.SharedListCall(kAssociations, {}, lines);
            still = naming(ReadTemplateAssociations(lines));
            read = true;
        } catch (...) {
        }
    }
    if (read && still.isEmpty())
        return {};
    QStringList names;
    // Suppose three settings named the old template and one store was refused: "still" holds that
    // one, and it is listed with its reason in brackets. Without a second read all three are
    // listed, since none is known to have moved.
    for (const TemplateAssociation &setting : read ? still : before) {
        const QString reason = refused.value(setting.entity()).simplified(); // one line in the sentence
        names << (reason.isEmpty() ? setting.shown() : setting.shown() + QStringLiteral(" (") + reason + QLatin1Char(')'));
    }
    if (!read) {
        // The advice depends on the connection: without one, the user has to sign on before the
        // settings can be looked at.
        const QString signOn = broker.Connected() ? QStringLiteral("Once Associations... shows them")
                                                  : QStringLiteral("After you sign on again, Associations... shows them");
        return QStringLiteral("The template is on file as %1, but it cannot be told now whether these default templates "
                              "were moved from %2 to it: %3. %4 %5: set those that still name %2 to %1 under Defaults..., "
                              "then delete %2.")
            .arg(newName, oldName, zv::JoinNames(names), kept, signOn);
    }
    return QStringLiteral("The template is on file as %1, but these default templates still name %2 and could not be "
                          "moved to it: %3. %4 Set them to %1 under Defaults..., then delete %2.")
        .arg(newName, oldName, zv::JoinNames(names), kept);
}

void TfrTemplateRegistry::ExportClicked()
{
    const QString name = SelectedName();
    if (name.isEmpty())
        return;
    // Suggests a file name by turning each of seven characters, the blank among them, into an
    // underscore: "LAB TEST: A.B" becomes "LAB_TEST__A_B".
    QString fileName = zv::Xlate(name.trimmed(), u"/\\.*?: ", u"_______");
    if (!m_context.shared.PromptForFile(fileName, kTemplateFileKind, QStringLiteral("Export a Template"), true))
        return;
    const zv::ui::BusyCursor busy;
    // Loaded afresh, so the file gets what the server holds now and not what an earlier action
    // left in m_template.
    if (!m_template.Load(name)) {
        zv::ShowError(kUnableToRead);
        return;
    }
    if (!m_template.SaveToFile(fileName))
        zv::ShowError(QStringLiteral("Unable to write the file ") + fileName + u'.');
}

void TfrTemplateRegistry::ImportClicked()
{
    QString fileName;
    if (m_context.shared.PromptForFile(fileName, kTemplateFileKind, QStringLiteral("Import a Template"), false))
        ImportTemplate(fileName);
}

// Loads the file into m_template, checks its name, asks, and saves it under the name the file
// gives. The menu and a dropped file both come through here.
void TfrTemplateRegistry::ImportTemplate(const QString &fileName)
{
    // A file without a usable NAME could not be keyed on the server.
    if (!m_template.LoadFromFile(fileName) || !isUsableName(m_template.Attribute(TTemplate::atName))) {
        zv::ShowError(kInvalidTemplateFile);
        return;
    }
    const QString name = m_template.Attribute(TTemplate::atName);
    // Changes only the wording of the question. It is judged from the list as shown, and the save
    // is the same for a new name and for a replacement.
    const bool known = hasName(name);
    const QString question = known
        ? QStringLiteral("A template called\r\n\t") + name + QStringLiteral("\r\nalready exists.  Do you want to replace it")
        : QStringLiteral("This file contains a template called\r\n\t") + name
              + QStringLiteral("\r\nAre you sure you want to import it");
    if (!zv::Confirm(question, QStringLiteral("Confirm")))
        return;
    const zv::ui::BusyCursor busy;
    try {
        if (!m_template.Save(name))
            zv::ShowError(kUnableToSave);
    } catch (...) {
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("save the template ") + name, kStoreProcedure);
        const ReadBack held = readBackSaved(name);
        // The callable lets the comparison be made again against the lines in m_template, so the
        // imported content has to stay there until this call returns.
        TellPageLostStore(held, QStringLiteral("the template ") + name, m_context.shared, this,
                          [&] { return FoundIf(m_template.ServerHolds(name)); });
    }
}

void TfrTemplateRegistry::defaultsClicked()
{
    // The dialog gets the names as the list shows them now; templates added later are not among
    // them.
    TfrmTemplateDefaults::Execute(m_context.shared, names());
}

void TfrTemplateRegistry::assocClicked()
{
    TfrmTemplateAssoc::Execute(m_context.shared, false);
}

} // namespace zvManager
