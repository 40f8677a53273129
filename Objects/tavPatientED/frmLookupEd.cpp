/*
 * Extends the one-topic selector frmLookupEd2 with a pick-list mode, where topics from a server
 * category are ticked and share one type, comprehension level and length. The constructor adds the
 * controls to the base dialog's layouts and replaces the base's button connections. Activate then
 * restores the user's stored choices and enters one mode through its set-up method. In pick-list
 * mode the categories are loaded first and the items of the chosen category after them, because
 * the second request needs the category's number. The flag m_bFilling tells the change handlers
 * that code, not the user, is altering a list, so it must be lowered again on every way out. After
 * OK, the ticks and entries are read from the controls through methods such as tickedTopics, and
 * the destructor stores the choices.
 */
#include "Objects/tavPatientED/frmLookupEd.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/picklists/frmManageEd.h"
#include "Objects/tavPatientED/QuickSave.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/FirstMove.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

namespace KepTavPatientED {

using namespace modShared;

namespace {

using zv::caret;
const QString dash = QStringLiteral("-");
// Holds the topic's number from the server on its list item. The list sorts itself by text, so a
// row says nothing about which topic it is; this number does.
constexpr int numberRole = Qt::UserRole;

// One source for the text, since LoadPx passes it to SetStatus and again to EndLoadStatus, both
// after the reply and in its catch block.
QString pickListLoading()
{
    return QStringLiteral("Loading education topic pick list items.");
}

// Reads through a double, so surrounding blanks and a decimal part are accepted: " 12.7 " gives
// 12. Empty or non-numeric text gives 0.
int wholeNumber(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? int(value) : 0;
}

} // namespace

// The base constructor has already built the dialog and its connections, so this one inserts into
// existing layouts and must undo connections before making its own.
frmLookupEd::frmLookupEd(QWidget *parent)
    : frmLookupEd2(parent)
{
    setObjectName(QStringLiteral("frmLookupEd"));
    cmdDx->setToolTip(QStringLiteral("Select by Disease & Topic Entry"));
    cmdPx->setToolTip(QStringLiteral("Select by Procedure & Topic Entry"));
    cmdDx->setAccessibleName(cmdDx->toolTip());
    cmdPx->setAccessibleName(cmdPx->toolTip());

    cmdPL = new QToolButton(this);
    cmdPL->setObjectName(QStringLiteral("cmdPL"));
    cmdPL->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    cmdPL->setToolTip(QStringLiteral("Select by Pick List"));
    cmdPL->setAccessibleName(cmdPL->toolTip());
    // The positions here and below count what the base's rows already hold, so they depend on the
    // order in which the base fills them.
    m_modeButtons->insertWidget(4, cmdPL);
    lblItemsCount = new QLabel(QStringLiteral("0 items"), this);
    lblItemsCount->setObjectName(QStringLiteral("lblItemsCount"));
    m_modeButtons->insertWidget(5, lblItemsCount);
    auto *pickList = new QRadioButton(QStringLiteral("&Pick List"), this);
    pickList->setObjectName(QStringLiteral("opt(3)"));
    // Activate and cmdOK_Click reach this button through its option number, to hide it or to see
    // whether the pick list is the current mode.
    opt[PickList] = pickList;
    m_optionButtons->insertWidget(4, pickList);

    fraPickList = new QGroupBox(this);
    fraPickList->setObjectName(QStringLiteral("fraPickList"));
    cmd = new QPushButton(QStringLiteral("Pic&k Lists"), fraPickList);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setToolTip(QStringLiteral("Add or Edit SuperBills and Manage their Items"));
    cmd->setAutoDefault(false);
    cboCat = new QComboBox(fraPickList);
    cboCat->setObjectName(QStringLiteral("cboCat"));
    chkShowAll = new QCheckBox(QStringLiteral("Show All"), fraPickList);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    lstItems = new QListWidget(fraPickList);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setFlow(QListView::TopToBottom);
    lstItems->setWrapping(true);
    lstItems->setResizeMode(QListView::Adjust);
    // Items are placed by their text, not in the order of the server's reply, and tickedTopics
    // returns them in that sorted order.
    lstItems->setSortingEnabled(true);
    // The first arrow takes the topic the focus marks, as in every list.
    zv::ui::followFirstMoveRule(*lstItems);
    auto *lblType = new QLabel(QStringLiteral("&Type of Training"), fraPickList);
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("&Individual") : QStringLiteral("&Group"), fraPickList);
        o->setObjectName(QStringLiteral("optType(%1)").arg(i));
        o->setProperty("tag", i == 0 ? QStringLiteral("I") : QStringLiteral("G"));
        optType << o;
    }
    // Both type buttons have the group box as parent, so they exclude each other without touching
    // the mode buttons, which belong to the dialog.
    optType[0]->setChecked(true);
    lblType->setBuddy(optType[0]);
    auto *lblComp = new QLabel(QStringLiteral("Comprehension Le&vel"), fraPickList);
    cboComp = new QComboBox(fraPickList);
    cboComp->setObjectName(QStringLiteral("cboComp"));
    cboComp->setEditable(true);
    // Typed text does not become an entry. An inserted one would carry no code for
    // comprehensionCode to return.
    cboComp->setInsertPolicy(QComboBox::NoInsert);
    const char *const levels[] = {"POOR", "FAIR", "GOOD", "GROUP - NO ASSESSMENT", "REFUSED"};
    // The code stored with a level is its position plus one: "POOR" is 1 and "REFUSED" is 5. The
    // index 2 set below therefore starts the box at "GOOD", code 3.
    for (int i = 0; i < 5; ++i)
        cboComp->addItem(QString::fromLatin1(levels[i]), i + 1);
    cboComp->setCurrentIndex(2);
    lblComp->setBuddy(cboComp);
    auto *lblTime = new QLabel(QStringLiteral("&Length"), fraPickList);
    txtTime = new QLineEdit(fraPickList);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    keepMinutes(txtTime);
    txtTime->setMaximumWidth(TwipsToPixels(this, 600));
    lblTime->setBuddy(txtTime);

    auto *top = new QHBoxLayout;
    top->addWidget(cmd);
    top->addWidget(cboCat, 1);
    auto *entries = new QHBoxLayout;
    entries->addWidget(lblType);
    entries->addSpacing(6);
    entries->addWidget(optType[0]);
    entries->addWidget(optType[1]);
    entries->addSpacing(12);
    entries->addWidget(lblComp);
    entries->addWidget(cboComp);
    entries->addSpacing(12);
    entries->addWidget(lblTime);
    entries->addWidget(txtTime);
    entries->addWidget(new QLabel(QStringLiteral("(min)"), fraPickList));
    entries->addStretch(1);
    auto *panel = new QVBoxLayout(fraPickList);
    panel->addLayout(top);
    panel->addWidget(chkShowAll);
    panel->addWidget(lstItems, 1);
    panel->addLayout(entries);
    m_lengthShare = new QLabel(fraPickList);
    m_lengthShare->setObjectName(QStringLiteral("lblLengthShare"));
    m_lengthShare->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->addWidget(m_lengthShare);
    m_listArea->addWidget(fraPickList, 1);
    // Stays hidden until cmdPL_Click shows it; the set-ups of the other modes hide it again.
    fraPickList->hide();
    resize(TwipsToPixels(this, 7035), TwipsToPixels(this, 6210));

    // The set-ups of this selector also hide the pick list and load the lists when needed.
    for (QToolButton *b : {cmdCat, cmdSearch, cmdDx, cmdPx})
        disconnect(b, &QToolButton::clicked, this, nullptr);
    // With no slot named, this removes every connection from the signal to the dialog. It has to
    // come before the connections below, which would otherwise be removed as well.
    disconnect(cmdCancel, &QPushButton::clicked, this, nullptr);
    using zv::ui::guarded;
    connect(cmdCat, &QToolButton::clicked, this, guarded([this](bool) { categorySetup(); }));
    connect(cmdSearch, &QToolButton::clicked, this, guarded([this](bool) { nameSetup(); }));
    connect(cmdDx, &QToolButton::clicked, this, guarded([this](bool) { diseaseSetup(); }));
    connect(cmdPx, &QToolButton::clicked, this, guarded([this](bool) { procedureSetup(); }));
    connect(cmdPL, &QToolButton::clicked, this, guarded([this](bool) { cmdPL_Click(); }));
    connect(pickList, &QRadioButton::clicked, this, guarded([this](bool) { opt_Click(PickList); }));
    // The flag is set before reject(), so code that runs when the dialog ends already finds it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_bCancelled = true;
        reject();
    });
    connect(cmd, &QPushButton::clicked, this, guarded([this](bool) { cmd_Click(); }));
    connect(chkShowAll, &QCheckBox::clicked, this, guarded([this](bool) { chkShowAll_Click(); }));
    // The signal also comes when code changes the index. Without the test, LoadCats would start a
    // server request while it is still filling the box.
    connect(cboCat, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!m_bFilling)
                    LoadPx();
            }));
    connect(lstItems, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_bFilling)
            lstItems_ItemCheck(item);
    });
    connect(lstItems, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { lstItems_Click(item); });
    // A second handler on the same signal, and deliberately without the m_bFilling test: when
    // untickTopics clears ticks, the shared length must still be worked out anew.
    connect(lstItems, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *) { showLengthShare(); }));
    connect(txtTime, &QLineEdit::textChanged, this, guarded([this](const QString &) { showLengthShare(); }));
}

frmLookupEd::~frmLookupEd()
{
    // A selector outliving the host objects (its control let go) has nowhere to store them.
    if (!HostSession)
        return;
    // An exception leaving a destructor would end the program, so a failed store is dropped and
    // the choices are simply not kept.
    try {
        SetUserParam(QStringLiteral("PedPL-ShowAll"), int(m_iShowAll));
        SetUserParam(QStringLiteral("PedPL-OldCat"), m_lOldCat);
    } catch (...) {
    }
}

QString frmLookupEd::moduleName() const
{
    return QStringLiteral("frmLookupEd");
}

// Looks up the text now shown rather than the current index, because the box can be edited. "GOOD"
// gives "3"; text that matches no entry gives an empty string.
QString frmLookupEd::comprehensionCode() const
{
    const int index = cboComp->findText(cboComp->currentText(), Qt::MatchExactly);
    return index < 0 ? QString() : cboComp->itemData(index).toString();
}

QStringList frmLookupEd::tickedTopics() const
{
    QStringList out;
    for (int i = 0; i < lstItems->count(); ++i) {
        if (lstItems->item(i)->checkState() == Qt::Checked)
            out << QString::number(lstItems->item(i)->data(numberRole).toInt());
    }
    return out;
}

// The result follows the list, not the order of Topics, and numbers that are not in the loaded
// category are left out, so it can be shorter than Topics.
QStringList frmLookupEd::topicNames(const QStringList &Topics) const
{
    QStringList out;
    for (int i = 0; i < lstItems->count(); ++i) {
        if (Topics.contains(QString::number(lstItems->item(i)->data(numberRole).toInt())))
            out << lstItems->item(i)->text();
    }
    return out;
}

void frmLookupEd::untickTopics(const QStringList &Topics)
{
    // No user's tick: the click that follows a tick is not waited for.
    m_bFilling = true;
    for (int i = 0; i < lstItems->count(); ++i) {
        if (Topics.contains(QString::number(lstItems->item(i)->data(numberRole).toInt())))
            lstItems->item(i)->setCheckState(Qt::Unchecked);
    }
    m_bFilling = false;
}

void frmLookupEd::Activate()
{
    // opt_Click returns at once while this is set, so it is cleared before a mode is entered.
    m_bSuppressEvents = false;
    m_iShowAll = qint16(wholeNumber(GetUserParam(QStringLiteral("PedPL-ShowAll"), QStringLiteral("0"))));
    m_lOldCat = wholeNumber(GetUserParam(QStringLiteral("PedPL-OldCat"), QStringLiteral("0")));
    chkShowAll->setChecked(m_iShowAll == 1);
    // With a record given, or the pick list switched off, its buttons go away. A lookup option of
    // PickList must then fall back to the category list, or the switch below would open a mode
    // that is not offered.
    if (!m_sRecId.isEmpty() || m_bHidePickList) {
        cmdPL->hide();
        opt[PickList]->hide();
        if (m_iLookupOpt == PickList)
            m_iLookupOpt = CategoryList;
    }
    switch (m_iLookupOpt) {
    case CategoryList:
        categorySetup();
        break;
    case NameLookup:
        nameSetup();
        break;
    case DiseaseTopic:
        diseaseSetup();
        break;
    case PickList:
        cmdPL_Click();
        break;
    case ProcedureTopic:
        procedureSetup();
        break;
    default:
        break;
    }
    // Cleared only now, because the test above still needs it.
    m_sRecId.clear();
    m_bActivated = true;
}

// Raising the flag makes ensureLoaded skip LoadEd from here on. The count is one of line ends: a
// reply of three records, each closed by one, shows "3 items". The repaint draws the number
// without waiting for the event loop.
void frmLookupEd::typesLoaded(const QString &Reply)
{
    m_bListsLoaded = true;
    lblItemsCount->setText(QString::number(Reply.count(QStringLiteral("\r\n"))) + QStringLiteral(" items"));
    lblItemsCount->repaint();
}

// Loads on first need. The category and name set-ups call it; the disease, procedure and pick-list
// ones do not, so opening in one of those modes does not start the load from here.
void frmLookupEd::ensureLoaded()
{
    if (!m_bListsLoaded)
        LoadEd();
}

void frmLookupEd::categorySetup()
{
    ensureLoaded();
    fraPickList->hide();
    cmdCat_Click();
}

void frmLookupEd::nameSetup()
{
    ensureLoaded();
    fraPickList->hide();
    cmdSearch_Click();
}

void frmLookupEd::diseaseSetup()
{
    fraPickList->hide();
    cmdDx_Click();
}

void frmLookupEd::procedureSetup()
{
    fraPickList->hide();
    cmdPx_Click();
}

// Any index without a case of its own is taken as the disease mode, the same fallback
// confirmedOption uses.
void frmLookupEd::opt_Click(int Index)
{
    if (m_bSuppressEvents)
        return;
    cmdOK->setDefault(false);
    switch (Index) {
    case CategoryList:
        categorySetup();
        break;
    case NameLookup:
        nameSetup();
        break;
    case PickList:
        cmdPL_Click();
        break;
    case ProcedureTopic:
        procedureSetup();
        break;
    default:
        diseaseSetup();
        break;
    }
}

// Switches to the pick list and reloads it in full. LoadPx clears the items, so ticks made before
// are lost.
void frmLookupEd::cmdPL_Click()
{
    // Each step stands alone: one that fails leaves the others to run.
    zv::ui::guard([this] {
        txtSearch->hide();
        fgEDList->hide();
        fgEd->hide();
        fraDxTopic->hide();
        cmdStandard->hide();
        fraPickList->show();
        cboCat->setFocus();
        cmdOK->setText(QStringLiteral("&OK"));
    });
    zv::ui::guard([this] { selectOption(PickList); });
    // Must run before LoadPx, which asks for the items of the category that is current in the box.
    zv::ui::guard([this] { LoadCats(); });
    zv::ui::guard([this] { LoadPx(); });
}

// Refills the category box and selects the last used category again. An empty or refused reply
// leaves the box as it was. The items are not reloaded here, so callers follow with LoadPx.
void frmLookupEd::LoadCats()
{
    try {
        const QString location = QString::number(HostEncounter ? HostEncounter->LocationIEN() : 0);
        const QString user = QString::number(HostUser ? HostUser->Handle() : 0);
        // For location 12 and user 34 with Show All ticked, the argument is "^12^34^^1". A host
        // object that is not there is sent as 0.
        const QString reply = RunRPCText(QStringLiteral("TAVEDTPR GETCATS"), caret + location + caret + user + QStringLiteral("^^")
                                                                                 + (chkShowAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0")));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // Clearing and filling both move the current index; the flag keeps each move from calling
        // LoadPx.
        m_bFilling = true;
        cboCat->clear();
        for (const QString &record : ReplyRecords(reply)) {
            // Piece 1 is the name and piece 2 the number: "DIABETES^7" is listed with 7 as its
            // data and becomes current when m_lOldCat is 7.
            const int number = wholeNumber(GetPiece(record, caret, 2));
            cboCat->addItem(ProperCase(GetPiece(record, caret, 1)), number);
            if (number == m_lOldCat)
                cboCat->setCurrentIndex(cboCat->count() - 1);
        }
        if (cboCat->currentIndex() < 0 && cboCat->count() > 0)
            cboCat->setCurrentIndex(0);
        m_bFilling = false;
    } catch (...) {
        // Left raised, the flag would make the dialog ignore the user's later category changes and
        // ticks.
        m_bFilling = false;
        ReportError(moduleName(), QStringLiteral("LoadCats"));
    }
}

// Replaces the items with those of the current category, taking the first category when none is
// selected. Without any category it returns and leaves the list untouched.
void frmLookupEd::LoadPx()
{
    try {
        if (cboCat->currentIndex() < 0) {
            if (cboCat->count() == 0)
                return;
            m_bFilling = true;
            cboCat->setCurrentIndex(0);
            m_bFilling = false;
        }
        m_bFilling = true;
        lstItems->clear();
        // Lowered before the request, so the early return on an empty or refused reply does not
        // leave it raised.
        m_bFilling = false;
        SetStatus(pickListLoading());
        // Noted before the request, so the category is remembered even if the load fails. LoadCats
        // selects by this number, and the destructor stores it.
        m_lOldCat = cboCat->currentData().toInt();
        // The visit comes from the kept context of this dialog, not from HostEncounter as the
        // location in LoadCats does.
        const QString visit = QString::number(m_kept.VisitIEN());
        const QString reply = RunRPCText(QStringLiteral("TAVEDTPR GETITEMS"), QString::number(m_lOldCat) + caret + visit);
        EndLoadStatus(pickListLoading());
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        m_bFilling = true;
        for (const QString &record : ReplyRecords(reply)) {
            const QString name = GetPiece(record, caret, 2);
            // A quick pick renamed to a name without "-" is that name alone, with no "-" after it.
            const QString second = GetPiece(name, dash, 2);
            // The two parts of the name are cased separately and joined again, so "DIABETES-DIET"
            // is shown as "Diabetes-Diet".
            auto *item = new QListWidgetItem(ProperCase(GetPiece(name, dash, 1))
                                             + (second.isEmpty() ? QString() : dash + ProperCase(second)));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Piece 4 marks a topic already recorded at this visit: ticked, it would be saved twice.
            item->setCheckState(Qt::Unchecked);
            item->setData(numberRole, wholeNumber(GetPiece(record, caret, 1)));
            // Added only when text, tick box and number are set, because changing an item already
            // in the list emits itemChanged.
            lstItems->addItem(item);
        }
        lstItems->clearSelection();
        lstItems->setCurrentRow(-1);
        m_bFilling = false;
    } catch (...) {
        m_bFilling = false;
        EndLoadStatus(pickListLoading());
        ReportError(moduleName(), QStringLiteral("LoadPx"));
    }
}

// Runs when the user changes a tick box. The itemClicked signal of the same mouse click arrives
// afterwards, and the flag tells lstItems_Click that the tick is already dealt with.
void frmLookupEd::lstItems_ItemCheck(QListWidgetItem *Item)
{
    Q_UNUSED(Item);
    m_bItemChecked = true;
    lstItems->clearSelection();
}

void frmLookupEd::showLengthShare()
{
    const int topics = int(tickedTopics().size());
    QString share;
    // With one topic or none there is nothing to share, so the line stays blank.
    if (topics > 1) {
        try {
            share = QuickSaveLength(txtTime->text(), topics);
        } catch (const std::exception &) {
            share.clear(); // the length's own check at OK says what is wrong with it
        }
    }
    m_lengthShare->setText(share.isEmpty() ? QString()
                                           : QStringLiteral("The length is shared by the %1 ticked topics: %2 min each.")
                                                 .arg(topics)
                                                 .arg(share));
}

// Lets a click on the name tick the topic too. Clicking the box of a ticked topic first unticks it
// and raises m_bItemChecked; without that flag this handler would see an unticked item and tick it
// again. Clicking the name of a ticked topic changes nothing, so unticking with the mouse needs
// the box.
void frmLookupEd::lstItems_Click(QListWidgetItem *Item)
{
    if (m_bItemChecked) {
        m_bItemChecked = false;
    } else if (Item && Item->checkState() != Qt::Checked) {
        Item->setCheckState(Qt::Checked);
        // Ticking the item in the line above has just raised the flag through lstItems_ItemCheck.
        // Lowered here, it cannot swallow the next click.
        m_bItemChecked = false;
    }
    lstItems->clearSelection();
}

void frmLookupEd::cmd_Click()
{
    try {
        // The key matters only when m_bRequireCACKey is set; otherwise anyone may open the
        // manager.
        if (m_bRequireCACKey && !HasCACKey) {
            WarningBox(QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                       QStringLiteral("Insufficient Permissions"));
            return;
        }
        {
            // The block ends the manager's life before the lists are read again. It opens on the
            // category now selected.
            frmManageEd manager(this);
            if (cboCat->currentIndex() >= 0)
                manager.m_iDefaultCat = cboCat->currentData().toInt();
            manager.m_bRequireCACKey = m_bRequireCACKey;
            zv::ui::runModal(manager);
        }
        // The manager may have changed categories as well as items, so both are loaded. LoadCats
        // does not trigger LoadPx itself, as its index changes are silenced.
        LoadCats();
        LoadPx();
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("cmd_Click"));
    }
}

void frmLookupEd::chkShowAll_Click()
{
    // Noted for the destructor to store; the reload that follows reads the check box itself.
    m_iShowAll = chkShowAll->isChecked() ? 1 : 0;
    cmdPL_Click();
}

// A negative result means that no option is selected, and the disease mode is then reported.
qint16 frmLookupEd::confirmedOption() const
{
    const int selected = selectedOption();
    return qint16(selected < 0 ? DiseaseTopic : selected);
}

// Outside pick-list mode the base class decides. In pick-list mode an empty length is accepted and
// no tick is demanded, so a caller must be ready for tickedTopics to return an empty list.
void frmLookupEd::cmdOK_Click()
{
    if (!opt[PickList]->isChecked()) {
        frmLookupEd2::cmdOK_Click();
        return;
    }
    try {
        // The length the single event form takes, for each of the ticked topics alike.
        if (!txtTime->text().isEmpty() && !modShared::checkEducationLength(txtTime)) {
            txtTime->setFocus();
            return;
        }
        m_iLookupOpt = PickList;
        // Reached only after the length has passed, so a refused OK neither stores the mode nor
        // closes the dialog.
        SetUserParam(QStringLiteral("VPatED-LookupOpt"), int(m_iLookupOpt));
        accept();
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("cmdOK_Click"));
    }
}

} // namespace KepTavPatientED
