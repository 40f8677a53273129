#include "components/zvActiveForms/TzvCoverX.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/session/zvInit.h"

#include <QGroupBox>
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
    UpdateDisplay();
}

void TzvCoverX::RefreshList()
{
    if (m_loading) {
        const zv::RpcHandle old = std::exchange(m_loading, 0);
        try {
            zv::zvSession()->RPCAbort(old);
        } catch (...) {
        }
    }
    ClearList();
    SetStatus(QStringLiteral("Loading..."));
    try {
        m_loading = StartLoad();
    } catch (...) {
        SetStatus(QString());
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
    SetStatus(lvItems->topLevelItemCount() ? QString() : QStringLiteral("No data found."));
}

void TzvCoverX::RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText)
{
    Q_UNUSED(ErrorCode);
    if (Handle == 0 || Handle != m_loading)
        return;
    m_loading = 0;
    ClearList();
    SetStatus(ErrorText);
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
    if (const zv::RpcHandle pending = std::exchange(m_loading, 0)) {
        try {
            zv::zvSession()->RPCAbort(pending);
        } catch (...) {
        }
    }
}

} // namespace zvActiveForms
