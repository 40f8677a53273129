#include "Objects/shared/forms/picklists/frmManageEd.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmCategories.h"
#include "Objects/shared/forms/picklists/frmClone.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/picklists/frmRename.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
const QString frmManageEdModule = QStringLiteral("frmManageEd");
const QString routine = QStringLiteral("TAVEDTPR");
const QString exchangeFilter = QStringLiteral("Ed Topic Pick Lists (*.zge)");
const QString exchangeSuffix = QStringLiteral("zge");

QString firstPiece(const QString &reply)
{
    return GetPiece(reply, caret, 1).trimmed();
}

} // namespace

frmManageEd::frmManageEd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmManageEd"));
    setWindowTitle(QStringLiteral("Manage Education Quick Picks"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblCat = new QLabel(QStringLiteral("Education Topic &Pick Lists"), this);
    lblCat->setObjectName(QStringLiteral("lblCat"));
    cboCat = new QComboBox(this);
    cboCat->setObjectName(QStringLiteral("cboCat"));
    cboCat->setEditable(false);
    lblCat->setBuddy(cboCat);
    cmdEditCat = newButton(this, "cmdEditCat", "&Edit Pick Lists", "Add or Edit Pick Lists");

    fraItems = new QGroupBox(QStringLiteral("Education Topic Pick List Items"), this);
    fraItems->setObjectName(QStringLiteral("fraItems"));
    fgItems = new zv::grid::Grid(fraItems);
    fgItems->setObjectName(QStringLiteral("fgItems"));
    fgItems->setEditable(false);
    fgItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgItems->setMultiSelect(true);
    fgItems->verticalHeader()->setDefaultSectionSize(fgItems->fontMetrics().height() + 6);
    fgItems->horizontalHeader()->setStretchLastSection(true);
    cmdAdd = newButton(fraItems, "cmdAdd", "&Add", "Add new Item to the Pick List");
    cmdRename = newButton(fraItems, "cmdRename", "&Rename", "Rename Item in the Pick List");
    cmdDelete = newButton(fraItems, "cmdDelete", "&Delete", "Delete Item in the Pick List");
    cmdTKC = newButton(fraItems, "cmdTKC", "C&opy", "Copy Items from another Pick List");
    cmdQuery = newButton(fraItems, "cmdQuery", "&Query", "Run Query to populate Items ");
    cmdFreq = newButton(fraItems, "cmdFreq", "&Zero Freq.", "Reset the Frequency Values to Zero");
    cmdImport = newButton(fraItems, "cmdImport", "&Import", "Import Items from a Saved Pick List");
    cmdExport = newButton(fraItems, "cmdExport", "&Export", "Save the Pick List Items to a File");

    m_queryPanel = new AsyncQueryPanel({.frame = "fraQuery",
                                        .label = "lblQuery",
                                        .caption = "Active Query",
                                        .progressBar = "prgQuery",
                                        .cancelButton = "cmdCancelQuery"},
                                       cmdQuery, this);
    m_queryPanel->setFrameShape(QFrame::StyledPanel);
    fraQuery = m_queryPanel;
    lblQuery = m_queryPanel->label();
    prgQuery = m_queryPanel->progressBar();
    cmdCancelQuery = m_queryPanel->cancelButton();
    tmrQuery = m_queryPanel->timer();

    auto *top = new QHBoxLayout;
    top->addWidget(lblCat);
    top->addWidget(cboCat, 1);
    top->addWidget(cmdEditCat);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *items = new QHBoxLayout(fraItems);
    items->addWidget(fgItems, 1);
    items->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraItems, 1);
    layout->addWidget(fraQuery);
    resize(TwipsToPixels(this, 7800), TwipsToPixels(this, 5600));
    setMinimumSize(TwipsToPixels(this, 4000), TwipsToPixels(this, 3000));

    setTabOrder(cboCat, cmdEditCat);
    setTabOrder(cmdEditCat, fgItems);
    QWidget *previous = fgItems;
    for (QPushButton *b : {cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport, cmdCancelQuery}) {
        setTabOrder(previous, b);
        previous = b;
    }

    using zv::ui::guarded;
    connect(cboCat, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!m_bSuppressEvents)
                    catChosen();
            }));
    connect(cmdEditCat, &QPushButton::clicked, this, guarded([this](bool) { cmdEditCat_Click(); }));
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdRename, &QPushButton::clicked, this, guarded([this](bool) { cmdRename_Click(); }));
    connect(cmdDelete, &QPushButton::clicked, this, guarded([this](bool) { cmdDelete_Click(); }));
    connect(cmdTKC, &QPushButton::clicked, this, guarded([this](bool) { cmdTKC_Click(); }));
    connect(cmdQuery, &QPushButton::clicked, this, guarded([this](bool) { cmdQuery_Click(); }));
    connect(cmdFreq, &QPushButton::clicked, this, guarded([this](bool) { cmdFreq_Click(); }));
    connect(cmdImport, &QPushButton::clicked, this, guarded([this](bool) { cmdImport_Click(); }));
    connect(cmdExport, &QPushButton::clicked, this, guarded([this](bool) { cmdExport_Click(); }));
    connect(m_queryPanel, &AsyncQueryPanel::targetDue, this, guarded([this](int target) {
                // Only while the query's list is still the one to show.
                if (target == m_iDefaultCat)
                    LoadCats();
            }));
    fgItems->installEventFilter(this);
}

frmManageEd::~frmManageEd()
{
    m_queryPanel->letRunOn();
}

frmFilter *frmManageEd::runningQuery() const
{
    return m_queryPanel->query();
}

void frmManageEd::done(int result)
{
    // A query the server runs goes on and still announces its end; only Cancel abandons it.
    m_queryPanel->letRunOn();
    QDialog::done(result);
}

void frmManageEd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated) {
        m_bActivated = true;
        Form_Activate();
    }
}

bool frmManageEd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fgItems && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        zv::ui::guard([this] { cmdDelete_Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmManageEd::Form_Activate()
{
    try {
        repaint();
        SetupGrid();
        LoadCats();
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("Form_Activate"));
    }
}

int frmManageEd::currentCat() const
{
    return cboCat->currentIndex() < 0 ? 0 : cboCat->currentData().toInt();
}

int frmManageEd::currentRow() const
{
    return pickLists::CurrentItemRow(fgItems);
}

void frmManageEd::LoadCats()
{
    try {
        m_bSuppressEvents = true;
        cboCat->clear();
        m_bSuppressEvents = false;
        RpcReply reply = RunRPCTextReply(routine + QStringLiteral(" GETCATS"), pickLists::EditableArgument());
        // A failed call has told its failure; asking to add a category would misstate it.
        while (reply.ok() && reply.text.isEmpty()) {
            if (!ConfirmBox(QStringLiteral("You do not have edit access to any categories. Do you wish to add a new category?"),
                            QStringLiteral("Add Category?"))) {
                LoadGrid();
                return;
            }
            frmAddCategory form(this);
            form.m_sRpcRoutine = routine;
            zv::ui::runModal(form);
            m_iDefaultCat = form.m_lCat;
            reply = RunRPCTextReply(routine + QStringLiteral(" GETCATS"), pickLists::EditableArgument());
        }
        if (reply.text.isEmpty() || CheckRPCError(reply.text, QString())) {
            LoadGrid();
            return;
        }
        int current = -1;
        m_bSuppressEvents = true;
        for (const QString &record : ReplyRecords(reply.text)) {
            const int ien = ToLongDefault(GetPiece(record, caret, 2), 0);
            cboCat->addItem(ProperCase(GetPiece(record, caret, 1)), ien);
            if (current < 0 && ien == m_iDefaultCat)
                current = cboCat->count() - 1;
        }
        if (current < 0 && cboCat->count() > 0)
            current = 0;
        cboCat->setCurrentIndex(current);
        m_bSuppressEvents = false;
        catChosen();
    } catch (...) {
        m_bSuppressEvents = false;
        ReportError(frmManageEdModule, QStringLiteral("LoadCats"));
    }
}

void frmManageEd::catChosen()
{
    // Failures here are of no interest to the user: the grid simply stays as it is.
    try {
        LoadGrid();
        if (isVisible())
            fgItems->setFocus();
    } catch (...) {
    }
}

void frmManageEd::SetupGrid()
{
    try {
        fgItems->setRedraw(false);
        fgItems->clear();
        fgItems->setFixedRows(1);
        fgItems->setFixedCols(0);
        fgItems->setCols(ColumnCount);
        fgItems->setRows(1);
        fgItems->setHeaders({QStringLiteral("Freq"), QStringLiteral("Education Topic"), QStringLiteral("EDT ien"),
                             QStringLiteral("ITEM ien"), QStringLiteral("Mnemonic")});
        fgItems->setColWidth(ColFreq, 600);
        fgItems->setColWidth(ColTopic, 3000);
        for (int c : {ColEdtIen, ColItemIen, ColMnemonic})
            fgItems->setColHidden(c, true);
        fgItems->setRedraw(true);
    } catch (...) {
        fgItems->setRedraw(true);
        ReportError(frmManageEdModule, QStringLiteral("SetupGrid"));
    }
}

void frmManageEd::LoadGrid()
{
    try {
        SetupGrid();
        if (cboCat->currentIndex() < 0) {
            if (cboCat->count() == 0)
                return;
            m_bSuppressEvents = true;
            cboCat->setCurrentIndex(0);
            m_bSuppressEvents = false;
        }
        const QString reply = RunRPCText(routine + QStringLiteral(" GETITEMS"), QString::number(currentCat()));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        fgItems->setRedraw(false);
        for (const QString &record : ReplyRecords(reply)) {
            fgItems->addRow({GetPiece(record, caret, 3), GetPiece(record, caret, 2), GetPiece(record, caret, 1),
                             GetPiece(record, caret, 6), GetPiece(record, caret, 7)});
        }
        fgItems->autoSize(ColTopic, ColTopic);
        if (fgItems->rows() > 1) {
            fgItems->sort(ColTopic, zv::grid::SortOrder::GenericAscending);
            fgItems->setRow(1);
        }
        fgItems->setRedraw(true);
    } catch (...) {
        m_bSuppressEvents = false;
        fgItems->setRedraw(true);
        ReportError(frmManageEdModule, QStringLiteral("LoadGrid"));
    }
}

void frmManageEd::selectItem(const QString &ItemIen)
{
    pickLists::SelectItem(fgItems, ItemIen, ColItemIen);
}

void frmManageEd::cmdAdd_Click()
{
    try {
        frmLookupEd2 topic(this);
        topic.m_bRequireCACKey = m_bRequireCACKey;
        topic.m_iLookupOpt = frmLookupEd2::CategoryList;
        zv::ui::runModal(topic);
        if (topic.m_sRecId.isEmpty())
            return;
        const RpcReply reply = RunRPCReply(routine + QStringLiteral(" SETITEM"),
                                           QString::number(currentCat()) + caret + topic.m_sRecId + QStringLiteral("^^^^^1"));
        if (reply.failed || CheckRPCError(reply.text, QString()))
            return;
        LoadGrid();
        selectItem(firstPiece(reply.text));
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdAdd_Click"));
    }
}

void frmManageEd::cmdDelete_Click()
{
    try {
        if (pickLists::DeleteSelectedItems(fgItems, routine, currentCat(), ColEdtIen, ColItemIen))
            LoadGrid();
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdDelete_Click"));
    }
}

void frmManageEd::cmdRename_Click()
{
    try {
        const int row = currentRow();
        if (row < 0) {
            WarningBox(QStringLiteral("You must first select the pick list entry that you wish to rename."),
                       QStringLiteral("Select Entry"));
            return;
        }
        frmRename rename(this);
        rename.txtName->setText(fgItems->textMatrix(row, ColTopic));
        rename.m_sTableIen = fgItems->textMatrix(row, ColEdtIen);
        rename.m_sItemIen = fgItems->textMatrix(row, ColItemIen);
        rename.m_sCat = QString::number(currentCat());
        zv::ui::runModal(rename);
        LoadGrid();
        selectItem(rename.m_sItemIen);
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdRename_Click"));
    }
}

void frmManageEd::cmdFreq_Click()
{
    try {
        if (!pickLists::ConfirmFrequencyReset())
            return;
        const RpcReply reply = RunRPCReply(routine + QStringLiteral(" SETFREQ"), QString::number(currentCat()) + QStringLiteral("^^^0"));
        if (reply.failed || CheckRPCError(reply.text, QString()))
            return;
        LoadGrid();
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdFreq_Click"));
    }
}

void frmManageEd::cmdTKC_Click()
{
    try {
        const int cat = currentCat();
        if (cboCat->currentIndex() < 0)
            return;
        frmClone clone(this);
        if (clone.Execute(0, cat) == cat) {
            repaint();
            LoadGrid();
        }
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdTKC_Click"));
    }
}

void frmManageEd::cmdEditCat_Click()
{
    m_iDefaultCat = currentCat();
    frmCategories categories(this);
    categories.m_lCat = m_iDefaultCat;
    categories.m_sRpcRoutine = routine;
    zv::ui::runModal(categories);
    if (categories.m_lCat > 0)
        m_iDefaultCat = categories.m_lCat;
    LoadCats();
}

void frmManageEd::cmdQuery_Click()
{
    try {
        frmFilter *filter = m_queryPanel->hold<frmFilter>(this, currentCat());
        filter->m_sRpcRoutine = routine;
        if (!m_queryPanel->runHeld())
            return;
        if (filter->m_bAsync) {
            m_iDefaultCat = filter->m_iTo;
            m_queryPanel->start(filter->m_iTo);
            LoadCats();
            return;
        }
        const bool ended = filter->m_bCloned;
        const int target = filter->m_iTo;
        m_queryPanel->release();
        if (ended && target == currentCat()) {
            repaint();
            LoadGrid();
        }
    } catch (...) {
        m_queryPanel->release();
        ReportError(frmManageEdModule, QStringLiteral("cmdQuery_Click"));
    }
}

void frmManageEd::cmdExport_Click()
{
    try {
        if (fgItems->rows() <= 1) {
            WarningBox(QStringLiteral("There is no data to export for this pick list."), QStringLiteral("No Records"));
            return;
        }
        if (currentRow() < 0) {
            WarningBox(QStringLiteral("You must first select the pick list entry that you wish to export."),
                       QStringLiteral("Select Entry"));
            return;
        }
        const QString fileName = pickLists::ChooseExchangeFile(this, zv::ui::FileRequest::Save,
                                                               QStringLiteral("Export Pick List"), exchangeFilter,
                                                               exchangeSuffix, true);
        if (fileName.isEmpty())
            return;
        QList<QStringList> lines;
        for (int r = 0; r < fgItems->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < ColumnCount; ++c)
                cells << fgItems->textMatrix(r, c);
            lines << cells;
        }
        QString error;
        if (!PickListExportFile::Write(fileName, lines, &error)) {
            ReportError(frmManageEdModule, QStringLiteral("cmdExport_Click"), fileName + QStringLiteral(": ") + error);
            return;
        }
        InfoBox(QStringLiteral("Pick list was saved to the file named: ") + fileName, QStringLiteral("Pick List Exported"));
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdExport_Click"));
    }
}

void frmManageEd::cmdImport_Click()
{
    try {
        const QString fileName = pickLists::ChooseExchangeFile(this, zv::ui::FileRequest::Open,
                                                               QStringLiteral("Import Pick List"), exchangeFilter,
                                                               exchangeSuffix, true);
        if (fileName.isEmpty())
            return;
        // Read it before anything is made on the server: a file that cannot be read adds no pick list.
        QList<QStringList> lines;
        QString error;
        if (!PickListExportFile::Read(fileName, lines, &error)) {
            ReportError(frmManageEdModule, QStringLiteral("cmdImport_Click"), fileName + QStringLiteral(": ") + error);
            return;
        }

        frmAddCategory category(this);
        category.m_sRpcRoutine = routine;
        category.setCategory(PickListExportFile::ProposedName(fileName, QStringLiteral(".zge")), QString());
        category.ShowCategoryFieldsOnly();
        zv::ui::runModal(category);
        if (category.m_lCat <= 0)
            return;
        m_iDefaultCat = category.m_lCat;
        LoadCats();

        // Into the pick list just made, even if the list of pick lists did not come back with it.
        const QString cat = QString::number(category.m_lCat);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList &cells = lines[i];
            const auto cell = [&cells](int c) { return SanitizeArgumentText(cells.value(c)); };
            const RpcReply reply = RunRPCReply(routine + QStringLiteral(" SETITEM"),
                                               cat + caret + cell(2) + caret + cell(1) + QStringLiteral("^^^") + cell(0));
            if (reply.failed || CheckRPCError(reply.text, QString()))
                break;
        }
        LoadGrid();
        InfoBox(QStringLiteral("The pick list items in file '") + fileName + QStringLiteral("' were imported."),
                QStringLiteral("Items Imported"));
    } catch (...) {
        ReportError(frmManageEdModule, QStringLiteral("cmdImport_Click"));
    }
}

} // namespace modShared
