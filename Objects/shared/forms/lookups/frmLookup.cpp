/*
 * Looks records up on the server and lets the user pick one. RunQuery sets up the mode from a
 * table, sends one caret-joined argument, loads the reply into the grid, then takes a lone row at
 * once if asked to, or opens the form modally. The choice is left in m_sName and m_sRecId, which
 * every new query clears, so a caller must read them first. A search from the open form goes
 * through RunQuery as well, but there it reloads the grid within the modal loop already running.
 */
#include "Objects/shared/forms/lookups/frmLookup.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

// One lookup mode. An empty fields or rpc keeps the default from SetLookupMode, and an empty
// columns gets a layout built from the caption; the other empty texts are used as they are.
struct ModeRow
{
    const char *caption;
    const char *file;
    const char *screen;
    const char *fields;
    const char *index;
    const char *rpc;
    const char *columns;
};

// The position in this table is the mode number, so rows can't be moved or inserted without
// changing the callers and the mode tests below (0, 12, 13 and the named modes). A column reads
// title:hidden:piece:proper, with "0" for a shown column. "Clinic:0:3:1" is a shown column titled
// Clinic, filled from the third caret piece of the record and put in proper case. Column 0 holds
// the record id, 1 the code or number and 2 the name, which takeRow relies on.
const ModeRow modes[] = {
    {"Immunization", "9999999.14", ".07'=1", ".01;1.14", "", "",
     "ID:1:1^Imm #:1:0^Immunization:0:3^Brand Name:0:4^Long Name:1:5"},
    {"Skin Test", "9999999.28", ".03'=1", "", "", "", ""},
    {"Lab Test", "60", "", "", "", "", ""},
    {"Measurement", "9999999.07", "", ".01;.02", "", "", "ID:1:1^Code:1:3^Measurement:0:4"},
    {"Radiology Exam", "71", "", "", "", "", ""},
    {"Exam", "9999999.15", ".04'=1", "", "", "", ""},
    {"Drug", "50", "", "", "", "", ""},
    {"Diagnostic Procedure", "9999999.68", "", "", "", "", ""},
    {"Clinic", "40.7", "", "", "", "", "ID:1:1^Code:1:4^Clinic:0:3:1"},
    {"Discipline", "7", "", "", "", "", ""},
    {"Hospital Location", "44", "I $$ACTHLOC(Y)", "", "", "", "ID:1:1^Code:1:2^Location:0:2"},
    {"Provider", "200", "I $$ACTPRV(Y)", "", "", "", "ID:1:1^Code:1:0^Provider:0:3"},
    {"Diagnosis", "", "", "", "", "TAVICDLK ICDLKUP", "ID:1:2^Code:1:4^Diagnosis:0:1:1"},
    {"Diagnosis", "", "", "", "", "TAVUTL ICDLEX", "ID:1:2^Code:1:4^Diagnosis:0:1:1"},
    {"Location", "4", "", "", "", "", "ID:1:1^Code:1:0^Location:0:3"},
    {"CPT", "", "", "", "", "TAVVCPT CPTLKUP", ""},
    {"CPT", "", "", "", "", "TAVUTL LEXLKUP", ""},
    {"CPT Category", "", "", "", "", "TAVCPTPR OTHCATS", ""},
    {"CPT Modifier", "9999999.88", "", ".01;.02", "B~C", "", "ID:1:1^Code:0:2^CPT Modifier:0:4"},
    {"Transaction Code", "", "", ".01;.07;.05;.06", "", "TAVVTC CMLKUP",
     "ID:1:1^Code:0:2^Transaction Description:0:3^CAN:0:4^Class:0:5"},
    {"Health Factor", "9999999.64", ".13'=1", ".01", "", "", ""},
    {"Vendor", "9999999.11", "", "", "", "", ""},
    {"Education Topic", "9999999.09", ".03'=1", "", "", "", ""},
    {"ICD Procedure", "80.1", "100'=1", ".01;10", "", "", "ID:1:1^Code:0:2^Procedure:0:4"},
    {"Patient", "2", "", ".01;.02;.03;.09", "", "", ""},
};

constexpr int ModeCount = int(sizeof(modes) / sizeof(modes[0]));
using zv::caret;

} // namespace

frmLookup::frmLookup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLookup"));
    setWindowTitle(QStringLiteral("Lookup Utility"));

    m_lblSearch = new QLabel(QStringLiteral("Search &Value"), this);
    m_lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtSearch = lookupParts::newSearchText(this);
    m_lblSearch->setBuddy(txtSearch);
    cmdSearch = lookupParts::newSearchButton(this);
    m_lblSelect = new QLabel(QStringLiteral("Select one of the following &records"), this);
    m_lblSelect->setObjectName(QStringLiteral("lblSelect"));
    fgLookup = lookupParts::newResults(this, m_lblSelect);
    lookupParts::newOkCancel(this, cmdSearch, cmdSelect, cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblSearch);
    layout->addLayout(lookupParts::searchRow(txtSearch, cmdSearch));
    layout->addWidget(m_lblSelect);
    layout->addWidget(fgLookup, 1);
    layout->addLayout(lookupParts::buttonRow(nullptr, cmdSelect, cmdCancel));
    setTabOrder(txtSearch, cmdSearch);
    setTabOrder(cmdSearch, fgLookup);
    setTabOrder(fgLookup, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);
    resize(480, 200);
    // The form starts without results, so it must be shrunk after the resize above, and the layout
    // must exist by then.
    HideResults();

    txtSearch->installEventFilter(this);
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmLookup::reject);
    lookupParts::onDataRowDoubleClicked(fgLookup, this, [this] { cmdSelect_Click(); });
    // Once a row is current Enter chooses it; eventFilter gives Enter back to the search when the
    // focus returns to the box. The check skips the change to row -1 at the end of a load.
    connect(fgLookup, &zv::grid::Grid::currentCellChanged, this, [this](int row, int) {
        if (fgLookup->isDataRow(row))
            cmdSelect->setDefault(true);
    });
}

// Puts back every setting and the last choice before applying the table row, so nothing of an
// earlier mode lingers. A mode outside the table keeps the defaults, with no file and an empty
// caption.
void frmLookup::SetLookupMode(int Mode)
{
    m_mode = Mode;
    m_caption.clear();
    m_file.clear();
    m_rpc = QStringLiteral("TAVUTL DICLKUP");
    m_screen.clear();
    m_fields = QStringLiteral(".01");
    m_index.clear();
    m_limit = QStringLiteral("250");
    m_columnSpec.clear();
    m_allowEmpty = true;
    m_cancelled = false;
    m_sName.clear();
    m_sRecId.clear();

    if (Mode >= 0 && Mode < ModeCount) {
        const ModeRow &row = modes[Mode];
        m_caption = QString::fromUtf8(row.caption);
        m_file = QString::fromUtf8(row.file);
        m_screen = QString::fromUtf8(row.screen);
        if (*row.fields)
            m_fields = QString::fromUtf8(row.fields);
        m_index = QString::fromUtf8(row.index);
        if (*row.rpc)
            m_rpc = QString::fromUtf8(row.rpc);
        m_columnSpec = QString::fromUtf8(row.columns);
    }
    // These two modes refuse a search without text; the others then ask for the list from its
    // start, up to the limit.
    if (Mode == ProviderMode || Mode == PatientMode)
        m_allowEmpty = false;
    // Skin Test, for one, gets "ID:1:1^Code:1:4^Skin Test:0:3": the name from piece 3 shown, id
    // and code hidden.
    if (m_columnSpec.isEmpty())
        m_columnSpec = QStringLiteral("ID:1:1^Code:1:4^") + m_caption + QStringLiteral(":0:3");
    setWindowTitle(QStringLiteral("Lookup ") + m_caption);
}

// Screen "*" keeps the mode's own screen; any other text, even an empty one, replaces it. The
// result is true when a lone row was taken, when the modal form closed without a cancel, or when
// an open form was searched again; it is false on a failed call, an error reply, a cancel or an
// exception.
bool frmLookup::RunQuery(int RefTable, const QString &Param, bool AutoReturn, const QString &Screen)
{
    // Copies first: a search from the open form passes the form's own screen and text, which
    // resetting the mode would otherwise clear before they are used.
    const QString screen = Screen;
    const QString param = Param;
    try {
        SetLookupMode(RefTable);
        // The search asks for what the box shows, as a search from the box would.
        txtSearch->setText(param);
        // Carets separate the pieces of the argument, so one in the typed text would shift all
        // that follow it.
        m_value = Translate(txtSearch->text().toUpper(), caret, QString());
        fgLookup->clear();
        fgLookup->setRows(1);
        // takeRow can return "code - name", and a box holding that searches by its code again:
        // "250.00 - DIABETES" becomes "250.00".
        const qsizetype dash = m_value.indexOf(QStringLiteral(" - "));
        if (dash >= 0)
            m_value = m_value.left(dash);
        if (screen != QStringLiteral("*"))
            m_screen = screen;

        if (!m_value.isEmpty() || m_allowEmpty) {
            // The server reads these by position, so the empty pieces must stay. Clinic searched
            // for ABC without a screen sends "40.7^ABC^^^250^^^^.01".
            m_argument = QStringList{m_file, m_value, {}, {}, m_limit, m_index, m_screen, {}, m_fields}.join(caret);
            const RpcReply reply = RunRPCTextReply(m_rpc, m_argument);
            // A failed call has been reported already and chooses nothing; an error reply is
            // shown as an error, never as a row.
            if (reply.failed || CheckRPCError(reply.text, QString())) {
                cmdSelect->setEnabled(false);
                HideResults();
                return false;
            }
            cmdSelect->setEnabled(true);
            ShowResults();
            LoadGrid(ReplyRecords(reply.text));
        }

        // Row 0 is the header. After a skipped query the count is 0 and the form opens for the
        // user to type.
        const int count = fgLookup->rows() - 1;
        if (count == 1 && AutoReturn) {
            takeRow(1, true);
            return true;
        }
        m_sRecId.clear();
        if (count > 0)
            fgLookup->setRow(1); // selects the whole row
        // When the form is already visible this call comes from its own Search button; a second
        // modal loop must not start, and the outer RunQuery returns the final answer.
        if (!isVisible()) {
            zv::ui::runModal(*this);
            hide();
            // reject sets the flag and choosing a row clears it, both before the modal loop ends.
            return !m_cancelled;
        }
        return true;
    } catch (...) {
        ReportError(QStringLiteral("frmLookup"), QStringLiteral("RunQuery"));
        return false;
    }
}

// Reads the column layout once, then turns each record into a row of cells. It leaves no row
// selected; RunQuery selects the first one afterwards.
void frmLookup::LoadGrid(const QStringList &Records)
{
    try {
        const QStringList columns = m_columnSpec.split(caret);
        const int count = CountPieces(m_columnSpec, caret);
        lookupParts::beginLoad(fgLookup, count);
        std::vector<int> pieces(size_t(count), 0);
        std::vector<bool> proper(size_t(count), false);
        for (int c = 0; c < count; ++c) {
            const QStringList parts = columns.value(c).split(QLatin1Char(':'));
            // A missing flag hides the column, as only "0" shows it.
            const bool hidden = parts.value(1) != QStringLiteral("0");
            pieces[size_t(c)] = parts.value(2).toInt();
            proper[size_t(c)] = parts.value(3) == QStringLiteral("1");
            fgLookup->setColHidden(c, hidden);
            fgLookup->setColWidth(c, c == 2 ? 2000 : (hidden ? 0 : 600));
            fgLookup->setHeader(c, parts.value(0));
        }
        for (const QString &record : Records) {
            QStringList cells;
            bool shows = false;
            for (int c = 0; c < count; ++c) {
                const int piece = pieces[size_t(c)];
                // Piece 0 means the server sends nothing for the column: the provider's "Code:1:0"
                // stays blank.
                QString text = piece > 0 ? GetPiece(record, caret, piece) : QString();
                shows = shows || (!fgLookup->colHidden(c) && !text.trimmed().isEmpty());
                cells << (proper[size_t(c)] ? ProperCase(text) : text);
            }
            // A row that shows nothing is not offered: choosing it would store what no one saw.
            if (!shows)
                continue;
            const int row = fgLookup->addRow(cells);
            // The record is kept whole with its row, pieces without a column included, and
            // untouched by the proper casing.
            fgLookup->setRowData(row, record);
        }
        if (count > 1)
            fgLookup->autoSize(1, count - 1);
        // CPT modifiers are ordered by code, the other modes by name.
        fgLookup->sort(m_mode == ModifierMode ? 1 : 2, zv::grid::SortOrder::GenericAscending);
        // The immunization mode shows the hidden long name of the row under the mouse.
        if (m_mode == 0 && count > 4) {
            for (int row = 1; row < fgLookup->rows(); ++row) {
                const QString longName = fgLookup->textMatrix(row, 4);
                for (int c = 0; c < count; ++c)
                    fgLookup->setCellToolTip(row, c, longName);
            }
        }
        fgLookup->setRow(-1);
        fgLookup->setRedraw(true);
    } catch (...) {
        // beginLoad turned redraw off, and an exception would otherwise leave the grid frozen.
        fgLookup->setRedraw(true);
        ReportError(QStringLiteral("frmLookup"), QStringLiteral("LoadGrid"));
    }
}

void frmLookup::HideResults()
{
    m_resultsShown = false;
    m_lblSelect->hide();
    fgLookup->hide();
    // Recomputes the minimum size without the hidden grid; with the old minimum still in force,
    // the resize below couldn't shrink the form. At 96 dpi, 1380 twips are 92 pixels.
    if (layout())
        layout()->activate();
    resize(width(), TwipsToPixels(this, 1380));
}

void frmLookup::ShowResults()
{
    m_resultsShown = true;
    m_lblSelect->show();
    fgLookup->show();
    // 4755 twips are 317 pixels at 96 dpi; larger fonts can need more, hence the minimum height.
    resize(width(), qMax(TwipsToPixels(this, 4755), minimumSizeHint().height()));
    // Before the form is visible the focus is left to showEvent, which goes by the number of rows.
    if (isVisible())
        fgLookup->setFocus();
}

// A row taken automatically carries its code in the two diagnosis modes, 12 and 13; a row the user
// chose carries it when the grid shows a Code column. A diagnosis with code 250.00 and name
// Diabetes thus gives "250.00 - Diabetes" automatically but "Diabetes" when picked, its code
// column being hidden.
void frmLookup::takeRow(int Row, bool AutoReturn)
{
    const QString code = fgLookup->textMatrix(Row, 1);
    const QString name = fgLookup->textMatrix(Row, 2);
    bool withCode;
    if (AutoReturn)
        withCode = m_mode == 12 || m_mode == 13;
    else
        withCode = fgLookup->header(1) == QStringLiteral("Code") && !fgLookup->colHidden(1)
            && fgLookup->colWidth(1) > 0;
    // What a row shows is what it chooses: a row without a name chooses nothing, for the
    // caller's box would show nothing and yet carry the entry.
    if (name.trimmed().isEmpty()) {
        m_sName.clear();
        m_sRecId.clear();
        return;
    }
    m_sName = withCode ? code + QStringLiteral(" - ") + name : name;
    m_sRecId = fgLookup->textMatrix(Row, 0);
}

void frmLookup::cmdSearch_Click()
{
    try {
        if (txtSearch->text().isEmpty() && !m_allowEmpty) {
            WarningBox(QStringLiteral("You must first enter some text to be searched."),
                       QStringLiteral("Nothing to Search"));
            return;
        }
        // m_screen is handed back so that a screen given by the caller outlasts the mode reset in
        // RunQuery.
        RunQuery(m_mode, txtSearch->text(), false, m_screen);
        if (!m_resultsShown)
            lookupParts::tellNoMatches();
    } catch (...) {
        ReportError(QStringLiteral("frmLookup"), QStringLiteral("cmdSearch_Click"));
    }
}

void frmLookup::cmdSelect_Click()
{
    try {
        const int row = fgLookup->row();
        // With no data row current, OK does nothing and the form stays open.
        if (!fgLookup->isDataRow(row))
            return;
        takeRow(row, false);
        m_cancelled = false;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmLookup"), QStringLiteral("cmdSelect_Click"));
    }
}

// Escape and the window's close button end up here too, so each of them counts as a cancel in
// RunQuery.
void frmLookup::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void frmLookup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With two or more rows the user most likely picks one, so the grid gets the focus. Otherwise
    // the search box does, its text selected so that typing replaces it.
    if (fgLookup->rows() - 1 >= 2 && m_resultsShown) {
        fgLookup->setFocus();
    } else {
        txtSearch->setFocus();
        txtSearch->selectAll();
    }
}

bool frmLookup::eventFilter(QObject *watched, QEvent *event)
{
    // The event is just observed and passed on, so the box still takes the focus as usual.
    if (watched == txtSearch && event->type() == QEvent::FocusIn)
        cmdSearch->setDefault(true);
    return QDialog::eventFilter(watched, event);
}

} // namespace modShared
