/*
 * Builds and fills a patient's immunization view: a forecast list, a contraindication list and a
 * grid that mixes vaccinations with refusals. One server reply carries all of them; LoadGrid
 * splits it by record kind and adds each record to its list or the grid. A forecast the server has
 * not finished is fetched again asynchronously, matched by m_forecastHandle and paced by a timer,
 * so a patient change or a reload must abort it first. UpdateControls derives what the buttons and
 * menus allow from the patient, the edit right and the selection, and ends by laying out the
 * controls.
 */
#include "Objects/tavImmunization/tavImm.h"

#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridListReply.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/control/KeyboardMenu.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/modShared.h"
#include "Objects/vaccination/ImmunizationRecord.h"
#include "Objects/vaccination/WhileGone.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"
#include "common/session/SignOnOffer.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace KepTavImmunization {

using namespace modShared;
using namespace Qt::StringLiterals;

namespace {

// Cells are filled by the Column enum, so the entries here must stand in exactly the enum's order.
const GridColumn columns[] = {
    {.title = u"Vaccine"_s},
    {.title = u"Visit Date"_s, .alignment = Qt::AlignCenter, .date = true},
    {.title = u"Age@Visit"_s, .alignment = Qt::AlignCenter},
    {.title = u"Location"_s},
    {.title = u"Reaction"_s},
    {.title = u"Volume"_s, .alignment = Qt::AlignCenter},
    {.title = u"Inj. Site"_s},
    {.title = u"Lot"_s},
    {.title = u"VIS Date"_s, .alignment = Qt::AlignCenter},
    {.title = u"Administered By"_s},
    {.title = u"Group"_s, .hidden = true},
    {.title = u"IMM IEN"_s, .hidden = true},
    {.title = u"VIMM IEN"_s, .hidden = true},
    {.title = u"Provider IEN"_s, .hidden = true},
    {.title = u"Visit IEN"_s, .hidden = true},
    {.title = u"Visit Cat"_s, .hidden = true},
    {.title = u"Full Imm Name"_s, .hidden = true},
    {.title = u"LocIEN"_s, .hidden = true},
    {.title = u"Locked"_s, .hidden = true},
    {.title = u"Dose Override"_s, .hidden = true},
};
// This catches a column added on one side alone; two entries swapped still compile and would put
// values under the wrong title.
static_assert(std::size(columns) == tavImm::ColumnCount);

QPushButton *button(QWidget *parent, const QString &name, const char *caption, const char *tip)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    b->setToolTip(QString::fromLatin1(tip));
    // In a dialog, Qt makes push buttons auto-default, and Enter could then press one of them;
    // this turns that off.
    b->setAutoDefault(false);
    return b;
}

QGroupBox *frame(QWidget *parent, const char *name, const char *caption)
{
    auto *f = new QGroupBox(QString::fromLatin1(caption), parent);
    f->setObjectName(QString::fromLatin1(name));
    QFont bold = f->font();
    bold.setBold(true);
    f->setFont(bold);
    return f;
}

// The children of a bold frame keep the control's own font, not bold.
void plainFont(QWidget *widget, const QFont &font)
{
    QFont plain = font;
    plain.setBold(false);
    widget->setFont(plain);
}

QAction *menuEntry(QMenu *menu, const QString &name, const char *caption)
{
    QAction *a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(name);
    return a;
}

// The contraindication list: its lines are three texts joined by tabs (date, reason,
// vaccine), drawn in columns under headers of their own, each column as wide as its longest
// text and the last one taking the rest. The lines themselves stay as they are.
class ColumnedList : public QListWidget
{
public:
    // The header is a separate widget laid over the list's top margin, not a part of QListWidget.
    // The constructor therefore wires up by hand what a table view would do itself: column widths,
    // repainting and position.
    ColumnedList(QWidget *parent, const QStringList &captions)
        : QListWidget(parent)
    {
        m_header = new QHeaderView(Qt::Horizontal, this);
        m_header->setObjectName(QStringLiteral("hdrContra"));
        // The model has no rows and exists to give the header its captions; the header is its
        // parent and deletes it.
        auto *model = new QStandardItemModel(0, int(captions.size()), m_header);
        model->setHorizontalHeaderLabels(captions);
        m_header->setModel(model);
        m_header->setStretchLastSection(true);
        m_header->setSectionsClickable(false);
        m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setItemDelegate(new Cells(m_header, this));
        // Widths are measured when a row arrives, so an item needs its text before it is added to
        // the list.
        connect(this->model(), &QAbstractItemModel::rowsInserted, this, &ColumnedList::fit);
        connect(this->model(), &QAbstractItemModel::modelReset, this, &ColumnedList::fit);
        // The delegate takes its cell positions from the header, so the rows must be repainted
        // whenever a section changes width.
        connect(m_header, &QHeaderView::sectionResized, viewport(), qOverload<>(&QWidget::update));
        place();
    }
    // The list's model is cleared while the widget part is torn down, after this part is gone:
    // it must not call fit() then.
    ~ColumnedList() override { disconnect(model(), nullptr, this, nullptr); }

    // The height that shows the header and the given number of rows whole.
    int heightForRows(int rows) const
    {
        // sizeHintForRow(0) is -1 for an empty list; the font's height plus 2 then stands in for a
        // row, so that the layout keeps room for rows still to come.
        const int row = std::max(sizeHintForRow(0), fontMetrics().height() + 2);
        return 2 * frameWidth() + m_header->sizeHint().height() + rows * row;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QListWidget::resizeEvent(event);
        place();
    }
    void changeEvent(QEvent *event) override
    {
        QListWidget::changeEvent(event);
        // A new font changes both the header's height and the text widths, so the position and the
        // columns are worked out again.
        if (event->type() == QEvent::FontChange) {
            place();
            fit();
        }
    }

private:
    static constexpr int kMargin = 3;

    class Cells : public QStyledItemDelegate
    {
    public:
        Cells(QHeaderView *header, QObject *parent) : QStyledItemDelegate(parent), m_header(header) {}

        // The row is drawn in two passes: the style paints an item without text, for the
        // background and selection, and then each tab-separated part is drawn at its header
        // section.
        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            const QStringList parts = opt.text.split(QLatin1Char('\t'));
            // Without this the style would also draw the raw line, tabs included, underneath the
            // columns.
            opt.text.clear();
            QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget); // the row's background
            painter->save();
            painter->setPen(opt.palette.color(opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                              opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            painter->setFont(opt.font);
            // Parts beyond the last header section are not drawn, and a line with fewer parts
            // leaves its remaining columns blank.
            for (int i = 0; i < parts.size() && i < m_header->count(); ++i) {
                // The margin is taken off both sides: a section at 60 that is 100 wide gives text
                // from 63, 94 wide, and longer text is elided.
                const QRect cell(m_header->sectionViewportPosition(i) + kMargin, opt.rect.top(),
                                 m_header->sectionSize(i) - 2 * kMargin, opt.rect.height());
                painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                                  opt.fontMetrics.elidedText(parts[i], Qt::ElideRight, cell.width()));
            }
            painter->restore();
        }

    private:
        QHeaderView *m_header;
    };

    // The header sits above the rows, inside the list's frame.
    void place()
    {
        const int height = m_header->sizeHint().height();
        // The margin must be set before the viewport's geometry is read, since it moves the
        // viewport down. With a frame of 1 and a header of 20, the viewport starts at 21 and the
        // header goes to 1.
        setViewportMargins(0, height, 0, 0);
        const QRect rows = viewport()->geometry();
        m_header->setGeometry(rows.left(), rows.top() - height, rows.width(), height);
    }

    void fit()
    {
        const QFontMetrics metrics(font());
        // The last section is left out because it stretches over whatever width remains.
        for (int i = 0; i + 1 < m_header->count(); ++i) {
            int width = m_header->sectionSizeHint(i);
            // Takes the i-th tab-separated text of each line. A text 80 wide with an average
            // character of 6 asks for 80 + 6 + 6 = 92; the delegate takes 6 off for margins, which
            // leaves 86, so the text is not elided.
            for (int row = 0; row < count(); ++row)
                width = std::max(width, metrics.horizontalAdvance(item(row)->text().section(QLatin1Char('\t'), i, i))
                                            + 2 * kMargin + metrics.averageCharWidth());
            m_header->resizeSection(i, width);
        }
    }

    QHeaderView *m_header = nullptr;
};

} // namespace

tavImm::tavImm(QWidget *parent)
    : PatientGridControl({.module = tavImmModule,
                          .securityParam = QStringLiteral("TAV DISABLE IMM EDITING"),
                          .securityKey = QStringLiteral("QOZ EDIT PATIENTS"),
                          .columns = columns,
                          .visitColumn = ColVisitIen,
                          .formsOrder = OpenForms::LastOpenedFirst,
                          .refreshAfterPatient = true},
                         parent)
    , m_patientEvents(m_events, QStringLiteral("TKC."), {QStringLiteral("IMM")})
    , m_refusalEvents(m_events, QStringLiteral("REFUSAL."), {QStringLiteral("IMMUNIZATION")})
    , m_contraEvents(m_events, QStringLiteral("CONTRAINDICATION."), {QStringLiteral("IMMUNIZATION")})
{
    setObjectName(QStringLiteral("tavImm"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogInfoView, false);
    lblWebRef = CreateTitle(this, QStringLiteral("lblWebRef"), QStringLiteral("Immunization Record"),
                            QFont(QStringLiteral("MS Sans Serif")), 9.75);
    cmdWebRef = CreateWebButton(this, QStringLiteral("cmdWebRef"));

    fraForecast = frame(this, "fraForecast", "&Forecast");
    lstForecast = new QListWidget(fraForecast);
    lstForecast->setObjectName(QStringLiteral("lstForecast"));
    lstForecast->setAccessibleName(QStringLiteral("Forecast"));
    fraContra = frame(this, "fraContra", "&Contraindications");
    // Alt+A and Alt+D are the vaccinations' own; Alt+C reaches these through their frame ("Add"
    // has no letter left of its own).
    cmdContra << button(fraContra, QStringLiteral("cmdContra(0)"), "Add", "Add Contraindication Record")
              << button(fraContra, QStringLiteral("cmdContra(2)"), "Dele&te", "Delete Contraindication Record");
    // List positions and object names differ here: index 1 is the button named "cmdContra(2)".
    // Code that uses the list goes by position.
    cmdContra[1]->setEnabled(false);
    lstContra = new ColumnedList(fraContra, {QStringLiteral("Date"), QStringLiteral("Reason"), QStringLiteral("Vaccine")});
    lstContra->setObjectName(QStringLiteral("lstContra"));
    lstContra->setAccessibleName(QStringLiteral("Contraindications"));
    fraImm = frame(this, "fraImm", "&Vaccinations");
    cmdVac << button(fraImm, QStringLiteral("cmdVac(0)"), "Print &Record", "Display Official Immunization Record")
           << button(fraImm, QStringLiteral("cmdVac(1)"), "Due &Letter", "Display Patient's Immunization Due Letter")
           << button(fraImm, QStringLiteral("cmdVac(2)"), "&Profile", "Display the Quarvel forecast profile for the patient.")
           // Alt+C is the contraindications' frame.
           << button(fraImm, QStringLiteral("cmdVac(3)"), "Ca&se Data", "Edit the Immunization Registry data for the patient.");
    // They start disabled, and UpdateControls enables them. The fourth button is controlled by
    // visibility instead, since it is for managers.
    for (int i = 0; i < 3; ++i)
        cmdVac[i]->setEnabled(false);
    cmdVac[3]->hide();
    cmd << button(fraImm, QStringLiteral("cmd(0)"), "&Add", "Add Immunization Record")
        << button(fraImm, QStringLiteral("cmd(1)"), "&Edit", "Edit Immunization Record")
        << button(fraImm, QStringLiteral("cmd(2)"), "&Delete", "Delete Immunization Record");
    for (QPushButton *b : cmd)
        b->setEnabled(false);
    fgData = CreateDataGrid(fraImm, true);
    fgData->setMouseTracking(true);
    fgData->verticalHeader()->setDefaultSectionSize(fgData->fontMetrics().height() + 6);
    for (QWidget *w : std::initializer_list<QWidget *>{lstForecast, lstContra, fgData, cmdVac[0], cmdVac[1], cmdVac[2],
                                                       cmdVac[3], cmd[0], cmd[1], cmd[2], cmdContra[0], cmdContra[1]})
        plainFont(w, tahoma);
    for (QListWidget *list : {lstForecast, lstContra}) {
        // Tracking makes move events arrive with no mouse button held, which the tooltips depend
        // on.
        list->setMouseTracking(true);
        // In a Qt scroll area the viewport receives the mouse events, so a filter on the list
        // itself would miss the moves over its rows.
        list->viewport()->installEventFilter(this);
        list->setTextElideMode(Qt::ElideRight);
    }

    mnuImmPopup = new QMenu(this);
    mnuImmPopup->setObjectName(QStringLiteral("mnuImmPopup"));
    mnuImmPopup->setTitle(QStringLiteral("Immunization Popup"));
    const char *const commandCaptions[] = {"&Add Vaccination", "&Edit Vaccination", "&Delete Vaccination"};
    for (int i = 0; i < 3; ++i)
        mnuCmd << menuEntry(mnuImmPopup, QStringLiteral("mnuCmd(%1)").arg(i), commandCaptions[i]);
    mnuImmPopup->addSeparator();
    const char *const reportCaptions[] = {"Print &Official Record", "Print Due &Letter", "Print &Profile", "&Case Data"};
    for (int i = 0; i < 4; ++i)
        mnuVac << menuEntry(mnuImmPopup, QStringLiteral("mnuVac(%1)").arg(i), reportCaptions[i]);
    mnuVac[3]->setVisible(false);
    mnuImmPopup->addSeparator();
    mnuVisitDetail = menuEntry(mnuImmPopup, QStringLiteral("mnuVisitDetail"), "&Display Visit Detail");
    mnuImmPopup->addSeparator();
    mnuWebRef = menuEntry(mnuImmPopup, QStringLiteral("mnuWebRef"), "&Web References");
    mnuContraPopup = new QMenu(this);
    mnuContraPopup->setObjectName(QStringLiteral("mnuContraPopup"));
    mnuContraPopup->setTitle(QStringLiteral("Contraindication Popup"));
    mnuContra << menuEntry(mnuContraPopup, QStringLiteral("mnuContra(0)"), "&Add Contraindication")
              << menuEntry(mnuContraPopup, QStringLiteral("mnuContra(2)"), "&Delete Contraindication");
    // Case Data is left out by mid(0, 3): it is hidden rather than disabled.
    for (QAction *a : mnuCmd + mnuVac.mid(0, 3) + mnuContra)
        a->setEnabled(false);

    m_forecastRetry = new zv::ui::Timer(this);
    // Each unfinished reply starts the next wait itself, so a repeating timer would ask again
    // after the forecast had come.
    m_forecastRetry->setSingleShot(true);
    m_forecastRetry->setInterval(ForecastRetryMs);
    connect(m_forecastRetry, &zv::ui::Timer::timeout, this, zv::ui::guarded([this] {
                if (!m_life.isTerminated())
                    LoadForecast();
            }));

    // Sizes are given in twips, 1440 to the inch, and converted for this widget's screen.
    setMinimumSize(TwipsToPixels(this, 6000), TwipsToPixels(this, 3000));
    resize(TwipsToPixels(this, 8715), TwipsToPixels(this, 5460));
    chainTabOrder({cmdWebRef, lstForecast, cmdContra[0], cmdContra[1], lstContra, cmdVac[0], cmdVac[1], cmdVac[2],
                   cmdVac[3], cmd[0], cmd[1], cmd[2], fgData});

    // A button's failure is reported as its menu entry's is.
    connectCommands([this](int i) { mnuCmd_Click(i); }, mnuImmPopup);
    ConnectCommands(this, cmdVac, mnuVac, [this](int i) { mnuVac_Click(i); });
    // The contraindication commands keep their indices 0 and 2.
    ConnectCommands(this, cmdContra, mnuContra, [this](int i) { mnuContra_Click(i * 2); });
    using zv::ui::guarded;
    connect(cmdWebRef, &QToolButton::clicked, this, guarded([this](bool) { mnuWebRef_Click(); }));
    connect(mnuWebRef, &QAction::triggered, this, guarded([this](bool) { mnuWebRef_Click(); }));
    // Deleting a contraindication needs a selected line, so the commands are worked out again
    // whenever the selection changes.
    connect(lstContra, &QListWidget::itemSelectionChanged, this, guarded([this] { UpdateControls(); }));
    // An exception must not travel out through Qt's signal delivery. One raised here costs no more
    // than a tooltip, so it is dropped without a report.
    connect(fgData, &zv::grid::Grid::mouseMoved, this, [this](int row, int col) {
        try {
            fgData_MouseMove(row, col);
        } catch (...) {
        }
    });
    lstContra->setContextMenuPolicy(Qt::CustomContextMenu);
    openContextMenuFromKeyboard(lstContra);
    connect(lstContra, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint &at) {
                if (m_life.isTerminated())
                    return;
                // The menu entries take their enabled state from here, so it is brought up to date
                // before the menu opens.
                UpdateControls();
                mnuContraPopup->popup(lstContra->viewport()->mapToGlobal(at));
            }));
}

tavImm::~tavImm()
{
    // Called while the object is still a tavImm: from the base destructor, virtual calls such as
    // controlTerminating would no longer reach this class's overrides.
    Terminate();
}

bool tavImm::LookupActiveLotsOnly() const
{
    // Exactly "1" turns the option on; a missing setting falls back to an empty text and reads as
    // off.
    return GetUserParam(QStringLiteral("Imm-LookupOpt"), QString()) == QLatin1String("1");
}

void tavImm::setLookupActiveLotsOnly(bool Value)
{
    // A failure to store the choice is not passed on to the caller.
    try {
        SetUserParam(QStringLiteral("Imm-LookupOpt"), Value ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (...) {
    }
}

void tavImm::setHideButtons(bool Value)
{
    PatientGridControl::setHideButtons(Value);
    for (QPushButton *b : cmdContra + cmdVac.mid(0, 3))
        b->setVisible(!Value);
    // Case Data needs both conditions: showing the buttons again must not reveal it to a user who
    // is no manager.
    cmdVac[3]->setVisible(m_bIsManager && !Value);
    // Visibility also depends on whether a report button fits beside Add, which layoutControls
    // decides last.
    layoutControls();
}

int tavImm::dfn() const
{
    // 0 stands for no patient, and the loading and command code tests for it.
    return HostPatient ? HostPatient->DFN() : 0;
}

void tavImm::showing()
{
    // The key is looked up here and kept; UpdateControls and layoutControls read the kept answer,
    // and no user at all counts as no manager.
    m_bIsManager = HostUser && HostUser->HasKey(QStringLiteral("QOZ MANAGER"));
}

void tavImm::followPatient(int Dfn)
{
    // The old patient's request goes first. With its handle dropped, a late reply no longer
    // matches in RPCCallback and cannot show under the new patient.
    AbortForecast();
    m_patientEvents.follow(Dfn);
    m_refusalEvents.follow(Dfn);
    m_contraEvents.follow(Dfn);
    markForRegistry(Dfn);
}

// Ends in one of three ways: the mark was answered, and its text checked for an error; it is owed
// in m_registryOwed because the session is gone; or its outcome is unknown with the session still
// there, which is told and left to the next selection.
void tavImm::markForRegistry(int Dfn)
{
    // Any earlier debt is cleared first, also one for another patient; it is set again below just
    // where the session is found gone.
    m_registryOwed = 0;
    if (Dfn == 0)
        return;
    if (SessionGone()) {
        m_registryOwed = Dfn;
        return;
    }
    // Taken before the call, because the patient can change while it runs and the message must
    // still name the one who was marked.
    const KeptContext kept(this);
    const RpcReply reply = RunSettingRPC(QStringLiteral("TAVVIMM SETREG"), QString::number(Dfn));
    // Nothing tells whether it went; it is safe to send again, as every selection does.
    // Another patient committed behind the reconnect question: "this patient" would read
    // as the one on screen.
    const bool other = dfn() != Dfn && !kept.PatientName().isEmpty();
    const QString whom = other ? kept.PatientName() : QStringLiteral("this patient");
    // An unknown outcome is owed only if the session is gone as well; with the session still up it
    // falls through to the plain warning below.
    if (reply.unknown() && SessionGone()) {
        // Owed, it goes with the list's first load once signed on again.
        m_registryOwed = Dfn;
        zv::TellGone(QStringLiteral("The server did not answer when ") + whom
                                         + QStringLiteral(" was marked for the immunization registry, and the connection to it "
                                                          "is gone; it may well have been done. It is sent again when the list "
                                                          "loads after you sign on again")
                                         + modShared::HostSignOnWay() + QLatin1Char('.'),
                                     LostReplyTitle());
        return;
    }
    if (reply.unknown())
        WarningBox(QStringLiteral("The server did not answer when ") + whom
                       + QStringLiteral(" was marked for the immunization registry; it may well have been done. It is sent "
                                        "again when ")
                       + (other ? QStringLiteral("that patient") : QStringLiteral("the patient")) + QStringLiteral(" is next selected."),
                   LostReplyTitle());
    else if (!reply.failed)
        CheckRPCError(reply.text, QString(), QStringLiteral("Marking the patient for the immunization registry"));
}

bool tavImm::isOwnEvent(const QString &EventType) const
{
    return m_patientEvents.isName(EventType) || m_refusalEvents.isName(EventType) || m_contraEvents.isName(EventType);
}

// Loads in a fixed order: send an owed registry mark, decide whether to read, read, clear the
// lists, then fill them. The old rows are cleared after the read, so a read lost with the
// connection can leave them standing.
void tavImm::LoadGrid()
{
    RunReported(tavImmModule, QStringLiteral("LoadGrid"), [&] {
        const int patient = dfn();
        // The debt is paid only while its patient is still the selected one; after a change of
        // patient it is not sent for the wrong one.
        if (m_registryOwed != 0 && m_registryOwed == patient && !SessionGone())
            markForRegistry(patient);
        const ShownRows::Load load = m_shownRows.before(patient);
        // Nothing is read while the session is gone: the next sign-on's REFRESH, or the next
        // command once connected, loads the list.
        m_loadOwed = load != ShownRows::Read && patient != 0;
        // Keep leaves the screen untouched. A verdict that is neither Keep nor Read goes on
        // without a reply, so it clears the lists and stops there.
        if (load == ShownRows::Keep)
            return;
        // The reply read below may start a forecast request of its own, and an older one must not
        // fill the list meanwhile.
        AbortForecast();
        // No value means nothing was read, while an empty text is a real answer from the server;
        // the two are handled differently below.
        std::optional<QString> reply;
        if (patient != 0 && load == ShownRows::Read) {
            reply = GridListReply(QStringLiteral("Loading Immunizations"), QStringLiteral("TAVVIMM GET"), QString::number(patient),
                                  [this] { return m_life.isTerminated(); });
            // The control can end while the read is waiting; from then on its widgets and host
            // objects are left alone.
            if (m_life.isTerminated())
                return;
            // The read went with the connection: the patient's rows stay as they were, every
            // line with its text, until the next sign-on loads them.
            if (!reply && SessionGone() && m_rowsFor == patient) {
                m_loadOwed = true;
                return;
            }
        }
        lstContra->clear();
        lstForecast->clear();
        // The one row that stays is row 0, the header, so vaccinations and refusals start at row
        // 1.
        fgData->setRows(1);
        // Until the fill below is complete the lists belong to no patient. If a record makes it
        // throw, both marks stay 0 and half-filled lists are not taken for the patient's.
        m_shownRows.shownFor(0);
        m_rowsFor = 0;
        // Needed before the early returns below, so that Edit and Delete do not stay enabled for
        // rows that are gone.
        UpdateControls();
        if (!reply)
            return;
        m_deletesUnsure.clear(); // the list read now shows what those deletes did
        // An empty reply is a patient without entries: the read counts as done for m_rowsFor, and
        // there is nothing to fill.
        if (reply->isEmpty()) {
            m_rowsFor = patient;
            return;
        }
        {
            // The inner block bounds the pause: it ends before the controls are updated and the
            // visit's rows are highlighted.
            GridRedrawPause pause(*fgData);
            for (const ImmunizationRecord &r : ImmunizationRecord::fromReply(*reply)) {
                if (r.kind == QLatin1String("C")) {
                    bool ok = false;
                    const int entry = r.piece(2).trimmed().toInt(&ok);
                    // The number identifies the entry for later commands, so a record without a
                    // valid one stops the load rather than showing a line that points at nothing.
                    if (!ok)
                        throw std::runtime_error("Type mismatch: a contraindication's entry number is no number.");
                    // The three texts are joined by tabs in the order of the header's captions:
                    // date, reason, vaccine.
                    auto *item = new QListWidgetItem(QStringList{r.piece(3), r.piece(4), r.piece(5)}.join(QLatin1Char('\t')));
                    item->setData(Qt::UserRole, entry);
                    lstContra->addItem(item);
                } else if (r.kind == QLatin1String("F")) {
                    // False marks the first load: an unfinished forecast is then asked for at once
                    // instead of after the wait.
                    ShowForecast(r, false);
                } else if (r.kind == QLatin1String("R")) {
                    addRefusalRow(r);
                } else if (r.kind == QLatin1String("I")) {
                    addVaccinationRow(r);
                }
            }
            m_shownRows.shownFor(patient);
            m_rowsFor = patient;
            fgData->autoSize(ColVaccine, ColAdminBy);
            // Row 0 is the header, so no entry is selected after a load, and Edit and Delete stay
            // disabled until the user picks a row.
            fgData->setRow(0);
            fgData->setCol(0);
        }
        UpdateControls();
        HighlightVisitRows();
    });
}

// Copies numbered pieces of the record into their columns; r.sub(n, k) takes part k of piece n, as
// with piece 13, which holds the provider's number first and the name second.
void tavImm::addVaccinationRow(const ImmunizationRecord &r)
{
    QStringList cells(ColumnCount);
    cells[ColVaccine] = r.piece(2);
    cells[ColVisitDate] = r.piece(3);
    cells[ColAge] = r.piece(11);
    cells[ColLocation] = r.piece(5);
    cells[ColReaction] = r.piece(9);
    cells[ColVolume] = r.piece(15);
    cells[ColInjSite] = r.sub(14, 2);
    cells[ColLot] = r.piece(8);
    cells[ColVisDate] = FMDateToText(r.piece(10), false);
    cells[ColAdminBy] = r.sub(13, 2);
    cells[ColGroup] = r.piece(6);
    cells[ColImmIen] = r.piece(7);
    cells[ColVimmIen] = r.piece(4);
    cells[ColProviderIen] = r.sub(13, 1);
    cells[ColVisitIen] = r.piece(16);
    cells[ColVisitCat] = r.piece(17);
    cells[ColFullName] = r.piece(18);
    cells[ColLocIen] = r.sub(19, 1);
    cells[ColLocked] = r.piece(20);
    cells[ColOverride] = r.piece(22);
    // When piece 5 names no location, the second part of piece 19 takes its place; its first part
    // has already gone into the hidden LocIEN column.
    if (cells[ColLocation].isEmpty())
        cells[ColLocation] = r.sub(19, 2);
    const int row = fgData->addRow(cells);
    // The row data starts with the kind, then the visit and immunization numbers: visit 51 and
    // immunization 803 give "I^51^803".
    fgData->setRowData(row, QStringLiteral("I^") + r.piece(16) + QLatin1Char('^') + r.piece(7));
}

// Refusals share the grid's columns but number their pieces differently. The visit column must
// stay empty here, because IsRefusalRow knows a refusal by that.
void tavImm::addRefusalRow(const ImmunizationRecord &r)
{
    QStringList cells(ColumnCount);
    cells[ColVaccine] = r.piece(6);
    cells[ColVisitDate] = r.piece(9);
    cells[ColLocation] = r.piece(12);
    cells[ColReaction] = r.piece(11);
    cells[ColAdminBy] = r.piece(8);
    cells[ColImmIen] = r.piece(5);
    cells[ColVimmIen] = r.piece(2);
    cells[ColProviderIen] = r.piece(7);
    cells[ColLocked] = r.piece(10);
    const int row = fgData->addRow(cells);
    fgData->setRowData(row, QStringLiteral("R^") + r.piece(2));
}

bool tavImm::IsRefusalRow() const
{
    // Looks at the current row. A vaccination whose record came without a visit number would be
    // taken for a refusal as well.
    return cell(ColVisitIen).isEmpty();
}

void tavImm::UpdateControls()
{
    // An ended control's host objects are gone: nothing asks them.
    if (m_life.isTerminated())
        return;
    const bool canAdd = dfn() > 0 && CanEdit(true);
    cmd[0]->setEnabled(canAdd);
    // The row test keeps the header from being edited, and a Locked cell of "1" bars changes to
    // that entry; any other value, or none, leaves it editable.
    const bool rowEditable = canAdd && fgData->row() > 0 && cell(ColLocked) != QLatin1String("1");
    cmd[1]->setEnabled(rowEditable);
    cmd[2]->setEnabled(rowEditable);
    // Reports do not depend on the right to edit, so they are enabled for read-only users too.
    for (int i = 0; i < 3; ++i)
        cmdVac[i]->setEnabled(true);
    // The button obeys HideButtons, but its menu entry further down does not: with the buttons
    // hidden, a manager still reaches Case Data through the menu.
    cmdVac[3]->setVisible(m_bIsManager && !HideButtons());
    cmdContra[0]->setEnabled(canAdd);
    cmdContra[1]->setEnabled(canAdd && !lstContra->selectedItems().isEmpty());
    // Menu entries copy the state of their buttons, so each rule is written once, for the button.
    for (int i = 0; i < 3; ++i) {
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
        mnuVac[i]->setEnabled(cmdVac[i]->isEnabled());
    }
    mnuVac[3]->setVisible(m_bIsManager);
    mnuContra[0]->setEnabled(cmdContra[0]->isEnabled());
    mnuContra[1]->setEnabled(cmdContra[1]->isEnabled());
    // Comes last, since the layout may hide a report button that was just made visible when it
    // does not fit.
    layoutControls();
}

void tavImm::HighlightVisitRows()
{
    HighlightActiveVisitRows(*fgData, ColVisitIen, ColVisitDate);
}

void tavImm::AbortForecast()
{
    // The timer is stopped even when no request is out: between an unfinished reply and the next
    // request, the timer is all there is to cancel.
    m_forecastRetry->stop();
    if (m_forecastHandle == 0)
        return;
    // The handle is zeroed before the abort is sent, so a reply that arrives during that call is
    // already unknown to RPCCallback.
    const zv::RpcHandle handle = std::exchange(m_forecastHandle, 0);
    // The request is already forgotten on this side, so a failed abort changes nothing here and is
    // not reported.
    try {
        if (HostSession)
            HostSession->RPCAbort(handle);
    } catch (...) {
    }
}

bool tavImm::isForecastRetryPending() const
{
    return m_forecastRetry->isActive();
}

void tavImm::LoadForecast()
{
    // At most one forecast request is out at a time, and m_forecastHandle can speak for it alone.
    AbortForecast();
    // Nothing is asked while the session is gone: the sign-on's REFRESH loads the forecast again.
    if (!HostSession || m_life.isTerminated() || SessionGone())
        return;
    // The same call as the list's, with "^F" added to the patient: patient 123 is sent as "123^F".
    // The answer comes later through the session sink to RPCCallback.
    m_forecastHandle = HostSession->RPCAsync(QStringLiteral("TAVVIMM GET"), QString::number(dfn()) + QStringLiteral("^F"),
                                             m_sessionSink, true);
}

// Adds one forecast line, its second text after a tab when there is one. FromReply tells whether
// the record came from an asynchronous reply, which decides how soon an unfinished forecast is
// asked for again.
void tavImm::ShowForecast(const ImmunizationRecord &Record, bool FromReply)
{
    if (Record.kind != QLatin1String("F"))
        return;
    QString line = Record.piece(2);
    if (!Record.piece(3).isEmpty())
        line += QLatin1Char('\t') + Record.piece(3);
    if (line.contains(QLatin1String("#212"))) {
        // The server is still working the forecast out. The first load asks at once; a reply
        // that still holds it waits a little, rather than asking the server without pause.
        if (FromReply)
            m_forecastRetry->start();
        else
            LoadForecast();
        // The placeholder replaces the server's marker text; RPCCallback clears it when the next
        // reply comes.
        line = QStringLiteral("Retrieving...");
    }
    lstForecast->addItem(line);
}

void tavImm::RPCCallback(zv::RpcHandle Handle, const QString &Data)
{
    // Accepts only the reply to the latest request. 0 is refused by itself, because
    // m_forecastHandle is 0 whenever nothing is awaited and would match it.
    if (m_life.isTerminated() || Handle == 0 || Handle != m_forecastHandle)
        return;
    // The request is finished, so the handle is released first; a retry started below then finds
    // nothing left to abort.
    m_forecastHandle = 0;
    lstForecast->clear();
    for (const ImmunizationRecord &r : ImmunizationRecord::fromReply(Data))
        ShowForecast(r, true);
}

void tavImm::RPCCallbackError(zv::RpcHandle Handle, int, const QString &)
{
    // Releases the handle and nothing more: the lines on screen stay, and no retry is started.
    if (!m_life.isTerminated() && Handle != 0 && Handle == m_forecastHandle)
        m_forecastHandle = 0;
}

void tavImm::fgData_MouseMove(int Row, int Col)
{
    if (Row < 0 || Col < 0)
        return; // outside the cells: left as it is
    // Only the vaccine column of an entry has a tip, its full name. Leaving it also forgets the
    // cell, so coming back sets the tip again.
    if (Row == 0 || Col != ColVaccine) {
        fgData->setToolTip(QString());
        m_tipRow = m_tipCol = -1;
        return;
    }
    // Moves within one cell arrive constantly; the tip is already set for this one.
    if (Row == m_tipRow && Col == m_tipCol)
        return;
    m_tipRow = Row;
    m_tipCol = Col;
    fgData->setToolTip(fgData->textMatrix(Row, ColFullName));
}

bool tavImm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        for (QListWidget *list : {lstForecast, lstContra}) {
            if (watched != list->viewport())
                continue;
            // The event's point is relative to the viewport, which in the contraindication list
            // starts below the header; mapping it to the list adds that offset.
            const QPoint onList = list->viewport()->mapTo(list, static_cast<QMouseEvent *>(event)->position().toPoint());
            // Converts pixels to twips by the screen's resolution: at 96 dots to the inch, 10
            // pixels are 10 * 1440 / 96 = 150.
            ListTooltipFromPoint(list, float(onList.x() * 1440.0 / list->logicalDpiX()),
                                 float(onList.y() * 1440.0 / list->logicalDpiY()));
        }
    }
    // The move is only watched, so it goes on to the list as usual.
    return QWidget::eventFilter(watched, event);
}

// Places the title on top, the forecast and contraindication frames side by side below it, and the
// vaccinations in the height left over. Children are placed relative to their frames, so a frame
// gets its size before its children do.
void tavImm::layoutControls()
{
    // Takes fractional twips and rounds halves to even before converting: 262.5 becomes 262.
    const auto px = [this](double twips) { return TwipsToPixels(this, int(std::nearbyint(twips))); };
    const int W = width();
    const int H = height();
    if (H <= 0)
        return;
    // These measures are shared by the contraindication and vaccination frames, so their buttons
    // sit at the same height inside them.
    const int frameTop = px(540), buttonHeight = px(345), buttonTop = px(240);
    const int contraListTop = buttonTop + buttonHeight + px(20);
    // The frames grow where the contraindications' header and two rows need it.
    const int frameHeight = std::max(px(1095), contraListTop + static_cast<ColumnedList *>(lstContra)->heightForRows(2) + px(60));
    PlaceIconAndTitle(this, AppIcon, lblWebRef, 150);
    cmdWebRef->setGeometry(lblWebRef->geometry().right() + px(60), px(60), px(405), px(360));

    const int M = W / 2;
    const int forecastLeft = px(30);
    fraForecast->setGeometry(forecastLeft, frameTop, std::max(0, M - forecastLeft - px(480)), frameHeight);
    // The contraindication frame starts a little left of the middle, halves to even.
    const int contraLeft = int(std::nearbyint(M - px(262.5)));
    // Widths and heights are held at 0 or more here and below, since a small control would
    // otherwise produce negative sizes.
    fraContra->setGeometry(contraLeft, frameTop, std::max(0, W - px(60) - contraLeft), frameHeight);
    const int contraButtonWidth = px(735);
    // Delete is set from the frame's right edge and Add to the left of it, so both follow the edge
    // on a resize.
    const int deleteLeft = fraContra->width() - contraButtonWidth - px(40);
    cmdContra[1]->setGeometry(deleteLeft, buttonTop, contraButtonWidth, buttonHeight);
    cmdContra[0]->setGeometry(deleteLeft - contraButtonWidth - px(5), buttonTop, contraButtonWidth, buttonHeight);
    lstContra->setGeometry(px(30), contraListTop, std::max(0, fraContra->width() - px(60)),
                           std::max(0, fraContra->height() - contraListTop - px(60)));
    // The 290 is the 230 above the list plus 60 left free below it.
    lstForecast->setGeometry(px(30), px(230), std::max(0, fraForecast->width() - px(60)),
                             std::max(0, fraForecast->height() - px(290)));

    const int immTop = frameTop + frameHeight;
    fraImm->setGeometry(0, immTop, W, std::max(0, H - immTop));
    const int commandWidth = px(735);
    // The edit commands run leftwards from the right edge and the reports rightwards from the
    // left, so they meet in the middle when the control is narrow.
    const int deleteImm = W - px(60) - commandWidth;
    cmd[2]->setGeometry(deleteImm, buttonTop, commandWidth, buttonHeight);
    cmd[1]->setGeometry(deleteImm - commandWidth - px(5), buttonTop, commandWidth, buttonHeight);
    cmd[0]->setGeometry(deleteImm - 2 * (commandWidth + px(5)), buttonTop, commandWidth, buttonHeight);
    const int reportWidths[] = {1215, 1095, 855, 1095};
    int left = px(60);
    for (int i = 0; i < 4; ++i) {
        cmdVac[i]->setGeometry(left, buttonTop, px(reportWidths[i]), buttonHeight);
        left += px(reportWidths[i]) + px(5);
        // With the buttons hidden, their visibility belongs to setHideButtons; going on would show
        // those that fit again.
        if (HideButtons())
            continue;
        // A report button that would run under Add is hidden. In twips, at the minimum width of
        // 6000, Add starts at 3725: Profile ends at 3235 and stays, while Case Data would end at
        // 4335 and goes.
        const bool fits = cmdVac[i]->geometry().right() < cmd[0]->x();
        // Fitting is not enough for the fourth button: it also needs a manager.
        cmdVac[i]->setVisible(fits && (i < 3 || m_bIsManager));
    }
    const int gridTop = buttonTop + buttonHeight + px(60);
    fgData->setGeometry(px(30), gridTop, std::max(0, W - px(60)), std::max(0, fraImm->height() - gridTop - px(60)));
}

} // namespace KepTavImmunization
