/*
 * Shows a modal dialog that adds or changes one pain or mental health contract and stores it by
 * remote call. The constructor only builds the widgets; the caller then fills in the record key,
 * visit and listed records, and the first showing sets today's date and reads an existing
 * contract. While the form is open, a newly entered date is held to the past year. OK checks the
 * entries, joins them into one argument and sends it, and m_kept ties all of this to the patient
 * the form was opened for.
 */
#include "Objects/tavRepHist/frmTxc.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString txcModule = QStringLiteral("frmTxc");
// Indexed like opt and the captions: position 0 stores "P" for Pain, position 1 "M" for Mental
// Health. LoadTXC tests the same letters by position, so a reordering must change all three
// places.
const char *const typeCodes[] = {"P", "M"};

} // namespace

frmTxc::frmTxc(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTxc"));
    setWindowTitle(QStringLiteral("Update Treatment Contract"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    fraTypes = new QGroupBox(QStringLiteral("Type"), this);
    fraTypes->setObjectName(QStringLiteral("fraTypes"));
    QFont bold = fraTypes->font();
    bold.setBold(true);
    fraTypes->setFont(bold);
    auto *types = new QHBoxLayout(fraTypes);
    const char *const captions[] = {"Pain", "Mental Health"};
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(captions[i]), fraTypes);
        o->setObjectName(QStringLiteral("opt(%1)").arg(i));
        QFont plain = o->font();
        // A child widget inherits the group box's bold font, so each button is set back to plain
        // and only the frame's title stays bold.
        plain.setBold(false);
        o->setFont(plain);
        types->addWidget(o);
        opt << o;
    }
    datInit = new HostedDate(QStringLiteral("datInit"), this);
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QString(), this);
    m_provider = new LookupBox(txtPrv, cmdPrv, ProviderMode);
    m_provider->setChosenSearch(LookupBox::ChosenSearch::ClearsFirst);
    m_provider->setNoChoice(LookupBox::NoChoice::Empties);
    m_provider->setReportAs(txcModule, QStringLiteral("cmdPrv_Click"));
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    cmdAdd->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(buddyLabel(QStringLiteral("Date Initiated"), datInit, this), 0, 0);
    grid->addWidget(datInit, 0, 1);
    grid->addWidget(buddyLabel(QStringLiteral("Provider"), txtPrv, this), 1, 0);
    auto *provider = new QHBoxLayout;
    provider->setSpacing(2);
    provider->addWidget(txtPrv, 1);
    provider->addWidget(cmdPrv);
    grid->addLayout(provider, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraTypes);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The caption "Add ... Record" the opening gives a new entry shows whole.
    keepTitleWhole(this, {QStringLiteral("Add Treatment Contract Record")});
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], datInit);
    setTabOrder(datInit, txtPrv);
    setTabOrder(txtPrv, cmdPrv);
    setTabOrder(cmdPrv, cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);

    // The user is the provider of a new contract; a failure here only leaves the box empty.
    zv::ui::guard([this] {
        if (HostUser)
            m_provider->set(HostUser->Name(), QString::number(HostUser->Handle()));
    });

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The load waits for the first showing because EditRecord assigns m_sIEN, m_sVisit and
    // m_stored's list after construction; read here, the key would be empty and each contract
    // would look new.
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmTxc::~frmTxc() = default;

void frmTxc::Form_Activate()
{
    QCoreApplication::processEvents();
    try {
        if (!datInit->isCreated())
            datInit->create(false);
        // Today stands as the default until LoadTXC finds a stored day. The handler is attached
        // after it, and m_bLoaded stays false until loading ends, so dates set by the form itself
        // are not judged as user entries.
        datInit->setDate(zv::ui::clock().today());
        datInit->setOnNewDateEntered([this] { datInit_NewDateEntered(); });
    } catch (...) {
        // Without its date box the form still saves today's date.
    }
    // Must come before OK can be pressed: cmdAdd_Click hands m_stored to the steps that settle a
    // store whose reply was lost.
    m_stored.setRecord(m_kept.DFN(), m_sIEN, m_sVisit);
    if (!m_sIEN.isEmpty())
        LoadTXC();
    else
        setWindowTitle(QStringLiteral("Add Treatment Contract Record"));
    m_bLoaded = true;
}

// Asks for one contract by leaving the first piece empty and sending the key second, where the
// grid's load sends the patient in the first piece. An empty or refused reply leaves the defaults
// in place: today and the signed-on user.
void frmTxc::LoadTXC()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVTXC GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const QStringList &pieces : ReplyLines(reply, 7)) {
            // The code is the part after the bar: "x|P" gives "P", and a piece without a bar gives
            // "", which leaves both buttons clear.
            const QString code = pieces[3].section(QLatin1Char('|'), 1, 1);
            opt[0]->setChecked(code == QLatin1String("P"));
            opt[1]->setChecked(code == QLatin1String("M"));
            if (code != QLatin1String("P") && code != QLatin1String("M")) {
                for (QRadioButton *o : std::as_const(opt)) {
                    // Qt refuses to uncheck the checked button of an auto-exclusive group, so
                    // exclusivity is lifted for the moment of clearing.
                    o->setAutoExclusive(false);
                    o->setChecked(false);
                    o->setAutoExclusive(true);
                }
            }
            // Piece 4 wins over piece 2, which serves only when 4 is empty; a day that cannot be
            // read leaves the date as it was.
            if (const std::optional<QDate> day = StoredDay(pieces[4].isEmpty() ? pieces[2] : pieces[4]))
                datInit->setDate(*day);
            if (!pieces[5].isEmpty())
                m_provider->set(pieces[5].section(QLatin1Char('|'), 0, 0), pieces[5].section(QLatin1Char('|'), 1, 1));
        }
    } catch (...) {
        ReportError(txcModule, QStringLiteral("LoadTXC"));
    }
}

void frmTxc::datInit_NewDateEntered()
{
    try {
        // A calendar pick reports twice: the date is mended first, so the second finds it right.
        if (!m_bLoaded)
            return;
        const QDate today = zv::ui::clock().today();
        const std::optional<QDate> date = DateOfText(datInit->value());
        if (!date) {
            datInit->setDate(today);
            ErrorBox(QStringLiteral("The date format is not valid."), QStringLiteral("Invalid Date"));
        } else if (*date > today) {
            datInit->setDate(today);
            ErrorBox(QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Date"));
        } else if (*date < today.addDays(-365)) {
            datInit->setDate(today.addDays(-364));
            ErrorBox(QStringLiteral("Treatment date cannot be older than a year."), QStringLiteral("Invalid Date"));
        }
    } catch (...) {
        ReportError(txcModule, QStringLiteral("datInit_NewDateEntered"));
    }
}

void frmTxc::cmdAdd_Click()
{
    try {
        // The context is asked again after the lookup boxes settle, so a patient changed during
        // that step also stops the store.
        if (!m_kept.goOn() || !settleLookupBoxes(this) || !m_kept.goOn())
            return;
        if (m_provider->key().isEmpty()) {
            WarningBox(QStringLiteral("You must select the provider."), QStringLiteral("Provider Missing"));
            return;
        }
        if (datInit->value().isEmpty())
            datInit->setDate(zv::ui::clock().today());
        if (std::none_of(opt.cbegin(), opt.cend(), [](const QRadioButton *o) { return o->isChecked(); })) {
            WarningBox(QStringLiteral("You must select the type of contract, PAIN or MENTAL HEALTH."), QStringLiteral("Type Missing"));
            return;
        }
        const QString argument = SaveArgument();
        // A local copy, because the form may be destroyed during the calls below; ownerGone is
        // asked on it before any member is touched again.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVTXC SET"), argument);
        if (kept.ownerGone())
            return;
        // An unknown outcome is neither success nor failure: sending again could store the
        // contract twice, so the same argument goes to the settling step instead.
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the treatment contract"));
            return;
        }
        // Not stored: the entries stay for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The treatment contract")))
            return;
        accept();
    } catch (...) {
        ReportError(txcModule, QStringLiteral("cmdAdd_Click"));
    }
}

// Joins the pieces by position, so empty ones keep their place: a new Pain contract for visit 812
// and provider 77 gives "^812^P^", the date, then "^77".
QString frmTxc::SaveArgument() const
{
    QString type;
    for (int i = 0; i < opt.size(); ++i) {
        if (opt[i]->isChecked())
            type = QString::fromLatin1(typeCodes[i]);
    }
    return QStringList{m_sIEN, m_sVisit, type, datInit->value(), m_provider->key()}.join(QLatin1Char('^'));
}

} // namespace KEPtavRepHist
