#include "components/zvActiveForms/TzvCoverX.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/session/zvInit.h"
#include "components/zvActiveForms/FormGuard.h"
#include "platform/ui/PaletteColours.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

namespace zvActiveForms {

TzvCoverX::TzvCoverX(QWidget *parent)
    : TzvListViewX(parent)
    , m_patientSink(std::make_shared<modShared::PatientSink<TzvCoverX>>(this))
    , m_sessionSink(std::make_shared<modShared::SessionSink<TzvCoverX>>(this))
{
}

TzvCoverX::~TzvCoverX()
{
    release();
}

void TzvCoverX::Initialize()
{
    TzvListViewX::Initialize();
    zv::zvSession()->RegisterContextSink(m_patientSink);
    m_contextRegistered = true;
    // A first load that fails is shown, and the view stays to say so and to try again (F5).
    ShowErrors([this] { UpdateDisplay(); });
}

void TzvCoverX::RefreshList()
{
    abortLoad();
    QString key;
    try {
        key = LoadKey();
        // Another patient's or filter's rows must not stand while this one loads.
        if (key != m_shownKey) {
            ClearList();
            m_shownKey.clear();
        }
        setLoadFailed(false);
        SetStatus(QStringLiteral("Loading..."));
        m_loading = StartLoad();
        m_loadingKey = key;
    } catch (...) {
        // The caller reports the error itself (a box for a click, its error to the host).
        loadFailed(key, CurrentErrorText());
        throw;
    }
}

void TzvCoverX::UpdateDisplay()
{
    RefreshList();
}

void TzvCoverX::setDetailTitle(const QString &title)
{
    m_detailTitle = title;
    gboxCaptionFrame->setTitle(title);
}

void TzvCoverX::PatientCommitted()
{
    UpdateDisplay();
}

void TzvCoverX::RPCCallback(zv::RpcHandle Handle, const QString &Data)
{
    // A reply for an earlier load belongs to the list as it was then (another patient).
    if (Handle == 0 || Handle != m_loading)
        return;
    m_loading = 0;
    QStringList lines = Data.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    FillList(lines);
    m_shownKey = m_loadingKey;
    // Widths the user's layout restored, or the user chose, stay.
    if (!ColumnsChosen())
        AdjustView();
    setLoadFailed(false);
    SetStatus(lvItems->topLevelItemCount() ? QString() : QStringLiteral("No data found."));
}

void TzvCoverX::RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText)
{
    Q_UNUSED(ErrorCode);
    if (Handle == 0 || Handle != m_loading)
        return;
    m_loading = 0;
    loadFailed(m_loadingKey, ErrorText);
}

QString TzvCoverX::LoadKey()
{
    return QString::number(DFN());
}

void TzvCoverX::loadFailed(const QString &Key, const QString &Reason)
{
    // An earlier empty answer may be out of date too: only rows are worth keeping.
    const bool kept = !Key.isEmpty() && Key == m_shownKey && lvItems->topLevelItemCount() > 0;
    if (!kept) {
        ClearList();
        m_shownKey.clear();
    }
    QString reason = Reason.simplified();
    if (reason.isEmpty())
        reason = QStringLiteral("no reason was given.");
    else if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    setLoadFailed(true);
    SetStatus(kept ? QStringLiteral("Loading failed, so the list may be out of date: %1 The rows shown are from the "
                                    "earlier load. Press F5 to try again.")
                         .arg(reason)
                   : QStringLiteral("Loading failed, so nothing is listed; this does not mean there is nothing to "
                                    "list: %1 Press F5 to try again.")
                         .arg(reason));
}

void TzvCoverX::setLoadFailed(bool failed)
{
    if (m_loadFailed == failed)
        return;
    m_loadFailed = failed;
    // A failure stands out from the quiet "Loading..." and "No data found.".
    QFont font = pnlStatus->font();
    font.setBold(failed);
    pnlStatus->setFont(font);
    zv::ui::keepTextColour(*pnlStatus, failed ? zv::ui::warningColour() : QColor());
}

int TzvCoverX::DFN()
{
    return zv::zvPatient()->DFN();
}

QString TzvCoverX::DateOf(const QString &FMDate)
{
    return zv::DefaultDateFormat(QStringView(FMDate));
}

void TzvCoverX::LoadDetailLines(const QString &RPC, const zv::TaggedValueList &Args)
{
    QStringList lines;
    zv::CallRPCList(RPC, Args, &lines);
    DetailView->setPlainText(lines.join(QLatin1Char('\n')));
}

void TzvCoverX::ShowDetail(int Index)
{
    DetailView->clear();
    if (Index >= 0)
        LoadDetail(Index);
}

void TzvCoverX::DestroyEvent()
{
    TzvListViewX::DestroyEvent();
    release();
}

void TzvCoverX::release()
{
    // Each step on its own: the host may be going too.
    if (std::exchange(m_contextRegistered, false)) {
        try {
            zv::zvSession()->UnregisterContextSink(m_patientSink);
        } catch (...) {
        }
    }
    abortLoad();
}

void TzvCoverX::abortLoad()
{
    if (const zv::RpcHandle pending = std::exchange(m_loading, 0)) {
        try {
            zv::zvSession()->RPCAbort(pending);
        } catch (...) {
        }
    }
}

} // namespace zvActiveForms
