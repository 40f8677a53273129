#include "Objects/shared/forms/picklists/frmFilter.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/picklists/PickListReadBack.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace modShared {
namespace {

using zv::caret;

const QString callbackProcedure = QStringLiteral("ILYS_SessionEvents_RPCCallback");

// The end of a background query as the user learns it: an error reply's message, else the
// notice. True when the notice was shown.
bool announceAnswer(const QString &Data, const QString &Finished)
{
    if (CheckRPCError(Data, QStringLiteral("Asynchronous Query Error")))
        return false;
    InfoBox(Finished, QString());
    return true;
}

void announceFailure(const QString &ErrorText)
{
    ErrorBox(QStringLiteral("The data query has aborted with the following error:\r\n\r\n") + ErrorText, QString());
}

// A background query whose start never reached the server, or was turned down before it ran:
// nothing was counted, and the form stays for another try.
void announceNotStarted(const QString &Target, const QString &ErrorText)
{
    ErrorBox(QStringLiteral("The query into ") + Target + QStringLiteral(" could not be started:\r\n\r\n") + ErrorText
                 + QStringLiteral("\r\n\r\nNothing was counted; the query may be run again."),
             QString());
}

// A query whose start, or whose reply, was lost while the target's items could not tell
// whether it ran: the items as they stood before it, or just after it when they could not be
// read before (then an unchanged list proves nothing: the query may have counted already).
struct UnconfirmedQuery
{
    pickLists::ItemsSnapshot items;
    bool readBefore = false;
};

// By procedure and target. The next query into that target asks first. This library's forms
// share them; they last while it runs.
QHash<QString, UnconfirmedQuery> &unconfirmedQueries()
{
    static QHash<QString, UnconfirmedQuery> queries;
    return queries;
}

QString unconfirmedKey(const QString &Name, int Target)
{
    return Name + caret + QString::number(Target);
}

} // namespace

// What the host calls back on: it knows the form only through a guarded pointer, so an
// answer for a form already gone, or for a call the form gave up, is dropped. A call the form
// handed over when its owner closed is announced here alone.
class frmFilter::Sink : public zv::ILYS_SessionEvents
{
public:
    explicit Sink(frmFilter *form) : m_form(form) {}

    void RPCCallback(zv::RpcHandle Handle, const QString &Data) override
    {
        if (frmFilter *form = pendingForm(Handle))
            zv::ui::guard([&] { form->RPCCallback(Handle, Data); });
        else if (takeDetached(Handle))
            zv::ui::guard([&] {
                try {
                    announceAnswer(Data, m_finished);
                } catch (...) {
                    ReportError(m_module, callbackProcedure);
                }
            });
    }
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) override
    {
        if (frmFilter *form = pendingForm(Handle))
            zv::ui::guard([&] { form->RPCCallbackError(Handle, ErrorCode, ErrorText); });
        else if (takeDetached(Handle))
            zv::ui::guard([&] { announceFailure(ErrorText); });
    }
    void EventCallback(const QString &, const QString &) override {}

    // The call runs on without the form; its end is announced with these texts.
    void detach(zv::RpcHandle Handle, const QString &Finished, const QString &Module)
    {
        m_detached = Handle;
        m_finished = Finished;
        m_module = Module;
    }

private:
    frmFilter *pendingForm(zv::RpcHandle Handle) const
    {
        frmFilter *form = m_form.data();
        return form && Handle != 0 && Handle == form->m_handle ? form : nullptr;
    }
    bool takeDetached(zv::RpcHandle Handle)
    {
        if (Handle == 0 || Handle != m_detached)
            return false;
        m_detached = 0;
        return true;
    }

    QPointer<frmFilter> m_form;
    zv::RpcHandle m_detached = 0;
    QString m_finished;
    QString m_module;
};

// Marks the form as asking while one of its boxes is open; the last to close says so. It
// holds the form by a guarded pointer, since whatever ran behind the box may have taken the
// form down all the same.
class frmFilter::Asking
{
public:
    explicit Asking(frmFilter &Form) : m_form(&Form) { ++Form.m_asking; }
    ~Asking()
    {
        if (m_form && --m_form->m_asking == 0)
            Q_EMIT m_form->doneAsking();
    }
    Asking(const Asking &) = delete;
    Asking &operator=(const Asking &) = delete;

    bool formAlive() const { return !m_form.isNull(); }

private:
    QPointer<frmFilter> m_form;
};

frmFilter::frmFilter(QWidget *parent)
    : QDialog(parent)
    , m_sink(std::make_shared<Sink>(this))
{
    setObjectName(QStringLiteral("frmFilter"));
    setWindowTitle(QStringLiteral("Database Query"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    auto *lblTo = new QLabel(QStringLiteral("Target Category"), this);
    cboTo = new QComboBox(this);
    cboTo->setObjectName(QStringLiteral("cboTo"));
    cboTo->setEditable(false);
    lblTo->setBuddy(cboTo);
    auto *lblFrom = new QLabel(QStringLiteral("&From Date"), this);
    pvDatFrom = new HostedDate(QStringLiteral("pvDatFrom"), this);
    lblFrom->setBuddy(pvDatFrom);
    auto *lblToDate = new QLabel(QStringLiteral("&To Date"), this);
    pvDatTo = new HostedDate(QStringLiteral("pvDatTo"), this);
    lblToDate->setBuddy(pvDatTo);
    cmdClinic = newButton(this, "cmdClinic", "C&linic");
    txtClinic = new QLineEdit(this);
    txtClinic->setObjectName(QStringLiteral("txtClinic"));
    txtClinic->setAccessibleName(QStringLiteral("Clinic"));
    cmdPrv = newButton(this, "cmdPrv", "&Provider");
    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    txtPrv->setAccessibleName(QStringLiteral("Provider"));
    cmdOK = newButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, "cmdCancel", "&Cancel");

    auto *grid = new QGridLayout;
    grid->addWidget(lblTo, 0, 0);
    grid->addWidget(cboTo, 0, 1, 1, 3);
    grid->addWidget(lblFrom, 1, 0);
    grid->addWidget(pvDatFrom, 1, 1);
    grid->addWidget(lblToDate, 1, 2);
    grid->addWidget(pvDatTo, 1, 3);
    grid->addWidget(cmdClinic, 2, 0);
    grid->addWidget(txtClinic, 2, 1, 1, 3);
    grid->addWidget(cmdPrv, 3, 0);
    grid->addWidget(txtPrv, 3, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 6000), TwipsToPixels(this, 2900));

    setTabOrder(cboTo, pvDatFrom);
    setTabOrder(pvDatFrom, pvDatTo);
    setTabOrder(pvDatTo, cmdClinic);
    setTabOrder(cmdClinic, txtClinic);
    setTabOrder(txtClinic, cmdPrv);
    setTabOrder(cmdPrv, txtPrv);
    setTabOrder(txtPrv, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    m_clinic = new LookupBox(txtClinic, cmdClinic, [this] { return lookup(m_clinic, "cmdClinic_Click"); });
    m_clinic->setMode(ClinicMode);
    m_provider = new LookupBox(txtPrv, cmdPrv, [this] { return lookup(m_provider, "cmdPrv_Click"); });
    m_provider->setMode(ProviderMode);
    // A chosen name is searched as it stands.
    for (LookupBox *box : {m_clinic, m_provider})
        box->setChosenSearch(LookupBox::ChosenSearch::SearchesText);

    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmFilter::reject);
}

frmFilter::~frmFilter()
{
    try {
        AbortAsync();
    } catch (...) {
    }
}

QString frmFilter::clinicIen() const
{
    return m_clinic->key();
}

QString frmFilter::providerIen() const
{
    return m_provider->key();
}

void frmFilter::setClinic(const QString &Name, const QString &Ien)
{
    m_clinic->set(Name, Ien);
}

void frmFilter::setProvider(const QString &Name, const QString &Ien)
{
    m_provider->set(Name, Ien);
}

void frmFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bLoaded) {
        m_bLoaded = true;
        Form_Load();
    }
}

void frmFilter::Form_Load()
{
    try {
        for (HostedDate *date : {pvDatFrom, pvDatTo}) {
            if (!date->isCreated())
                date->create(false);
        }
        const QDate today = zv::ui::clock().today();
        // Days, not a calendar year.
        pvDatFrom->setDate(today.addDays(-365));
        pvDatTo->setDate(today);

        const QString reply = RunRPCText(m_sRpcRoutine + QStringLiteral(" GETCATS"), pickLists::EditableArgument());
        if (CheckRPCError(reply, QString()))
            return;
        cboTo->clear();
        for (const QString &record : ReplyRecords(reply)) {
            int ien = 0;
            if (!pickLists::ReadIen(GetPiece(record, caret, 2), ien))
                throw zv::Error(QStringLiteral("Type mismatch: \"") + GetPiece(record, caret, 2) + QStringLiteral("\""));
            cboTo->addItem(GetPiece(record, caret, 1), ien);
            if (ien == m_iTo)
                cboTo->setCurrentIndex(cboTo->count() - 1);
        }
        if (cboTo->currentIndex() >= 0 && cboTo->currentData().toInt() != m_iTo)
            cboTo->setCurrentIndex(-1);
    } catch (...) {
        ReportError(moduleName(), loadProcedure());
    }
}

bool frmFilter::lookup(LookupBox *Box, const char *Procedure)
{
    try {
        const Asking asking(*this);
        return Box->lookUpGeneral(this);
    } catch (...) {
        ReportError(moduleName(), QString::fromLatin1(Procedure));
        return false;
    }
}

void frmFilter::cmdOK_Click()
{
    try {
        if (StoppedWhileGone(QStringLiteral("no query was run"), this) || !settleLookupBoxes(this))
            return;
        if (cboTo->currentIndex() < 0) {
            WarningBox(QStringLiteral("You must first select the category that you wish to be updated with the query results."),
                       QStringLiteral("Select Category"));
            return;
        }
        if (m_provider->key().isEmpty() && m_clinic->key().isEmpty()) {
            WarningBox(QStringLiteral("To run a query, you must first select either a provider or clinic."),
                       QStringLiteral("Select Provider or Clinic"));
            return;
        }
        m_iTo = cboTo->currentData().toInt();
        const QString argument = QString::number(m_iTo) + caret + m_provider->key() + caret + m_clinic->key()
            + QStringLiteral("^^^") + DateToFMDate(pvDatFrom->value(), false) + caret
            + DateToFMDate(pvDatTo->value(), false) + extraQueryPieces();
        const QString name = m_sRpcRoutine + QStringLiteral(" QUERY");
        const QString target = cboTo->currentText();
        if (!mayStartQuery(name, target))
            return;
        // The target as it stands: a lost start or reply is told by what changed on it.
        const pickLists::ItemsSnapshot before = pickLists::ReadItems(m_sRpcRoutine, m_iTo);

        if (!m_bUseAsync) {
            m_bAsync = false;
            const RpcReply reply = RunStepRPC(name, argument);
            if (reply.unknown()) {
                queryLost(name, target, before);
                return;
            }
            // A failed call ran no query: its box has been shown, the entries stay for another try.
            if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The query")))
                return;
            m_bCloned = true;
            done(QDialog::Accepted);
            return;
        }

        AbortAsync();
        if (!HostSession)
            throw zv::Error(QStringLiteral("Object variable or With block variable not set"));
        m_bAsync = true;
        zv::RpcHandle handle = 0;
        std::optional<zv::CallOutcome> failed; // how the start failed, if it did
        QString error;
        try {
            handle = HostSession->RPCAsync(name, argument, m_sink, true);
        } catch (...) {
            // Nothing runs that this form will hear of: the owner must not wait for an answer.
            m_bAsync = false;
            failed = zv::CurrentCallOutcome();
            error = CurrentErrorText();
        }
        // The server took the request and its handle never came back: it may well run.
        if (failed == zv::CallOutcome::Unknown) {
            queryLost(name, target, before);
            return;
        }
        if (failed) {
            announceNotStarted(target, error);
            return;
        }
        m_handle = handle;
        m_bCloned = false;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("cmdOK_Click"));
    }
}

bool frmFilter::mayStartQuery(const QString &Name, const QString &Target)
{
    const QString key = unconfirmedKey(Name, m_iTo);
    const auto it = unconfirmedQueries().constFind(key);
    if (it == unconfirmedQueries().cend())
        return true;
    // Looked for before it may be started again: it counts what it finds once more.
    const pickLists::ItemsSnapshot now = pickLists::ReadItems(m_sRpcRoutine, m_iTo);
    const QString untold = QStringLiteral("its items could not be read before it, so it cannot be told whether it has run "
                                          "or still runs");
    QString since;
    switch (pickLists::ItemsChanged(it->items, now)) {
    case ReadBack::Found:
        since = QStringLiteral("its items have changed since, so it has most likely run");
        break;
    case ReadBack::Missing:
        since = it->readBefore ? QStringLiteral("its items have not changed since: it may not have run, or may still run")
                               : untold;
        break;
    case ReadBack::Unreadable:
        since = now.read ? untold : QStringLiteral("its items cannot be read now");
        break;
    }
    bool again = false;
    {
        const Asking asking(*this);
        again = ConfirmBox(QStringLiteral("The server did not confirm the last query into ") + Target + QStringLiteral(", and ")
                               + since
                               + QStringLiteral(". If that query ran or still runs, another one counts the same visits twice."
                                                "\r\n\r\nDo you want to run the query again?"),
                           QStringLiteral("Run the Query Again?"));
        if (!asking.formAlive())
            return false;
    }
    if (again)
        unconfirmedQueries().remove(key);
    return again;
}

void frmFilter::queryLost(const QString &Name, const QString &Target, const pickLists::ItemsSnapshot &Before)
{
    m_handle = 0;
    m_bAsync = false;
    const pickLists::ItemsSnapshot after = pickLists::ReadItems(m_sRpcRoutine, m_iTo);
    const ReadBack changed = pickLists::ItemsChanged(Before, after);
    const QString key = unconfirmedKey(Name, m_iTo);
    // Changed: it ran, and the user is told so. Otherwise the next query into the target asks
    // first, against the items as they stood before this one (or as they stand now, when
    // they could not be read before).
    if (changed == ReadBack::Found)
        unconfirmedQueries().remove(key);
    else
        unconfirmedQueries().insert(key, Before.read ? UnconfirmedQuery{Before, true} : UnconfirmedQuery{after, false});
    // Ended as far as this form goes: the owner reads the target again and waits for nothing.
    m_bCloned = true;
    const Asking asking(*this);
    pickLists::TellLostQuery(changed, Target);
    if (asking.formAlive())
        done(QDialog::Accepted);
}

void frmFilter::reject()
{
    m_bAsync = false;
    QDialog::reject();
}

QString frmFilter::moduleName() const
{
    return QStringLiteral("frmFilter");
}

QString frmFilter::loadProcedure() const
{
    return QStringLiteral("Form_Load");
}

QString frmFilter::extraQueryPieces() const
{
    return QString();
}

QString frmFilter::finishedText() const
{
    return QStringLiteral("The pick list query has finished.");
}

void frmFilter::AbortAsync()
{
    try {
        if (m_handle == 0)
            return;
        if (HostSession)
            HostSession->RPCAbort(m_handle);
        m_handle = 0;
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("AbortAsync"));
    }
}

void frmFilter::detachAsync()
{
    if (m_handle == 0)
        return;
    m_sink->detach(m_handle, finishedText(), moduleName());
    m_handle = 0;
}

void frmFilter::RPCCallback(zv::RpcHandle, const QString &Data)
{
    const QString module = moduleName();
    try {
        m_bCloned = true;
        m_handle = 0;
        m_bAsync = false;
        // The owner sees the end while the box is open and may let go of the form meanwhile.
        const Asking asking(*this);
        if (announceAnswer(Data, finishedText()) && asking.formAlive())
            hide();
    } catch (...) {
        ReportError(module, callbackProcedure);
    }
}

void frmFilter::RPCCallbackError(zv::RpcHandle, int, const QString &ErrorText)
{
    m_bCloned = true;
    m_handle = 0;
    m_bAsync = false;
    const Asking asking(*this);
    announceFailure(ErrorText);
    if (asking.formAlive())
        hide();
}

} // namespace modShared
