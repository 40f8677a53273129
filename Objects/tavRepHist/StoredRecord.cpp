#include "Objects/tavRepHist/StoredRecord.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeptContext.h"
#include "common/mstrings/RecordPieces.h"

#include <QDialog>
#include <QPointer>

namespace KEPtavRepHist {

using modShared::ReadBack;

namespace {

QString firstLine(const QString &Reply)
{
    return Reply.section(QStringLiteral("\r\n"), 0, 0).trimmed();
}

// A line of nothing but carets is no record.
bool isEmptyRecord(const QString &Line)
{
    return QString(Line).remove(QLatin1Char('^')).trimmed().isEmpty();
}

} // namespace

StoredRecord::StoredRecord(QString NameSpace)
    : m_nameSpace(std::move(NameSpace))
    , m_kind(kindOf(m_nameSpace))
{
}

StoredRecord::Kind StoredRecord::kindOf(const QString &NameSpace)
{
    if (NameSpace == QLatin1String("TAVREP") || NameSpace == QLatin1String("TAVBMSR"))
        return Kind::OnePerPatient;
    if (NameSpace == QLatin1String("TAVREF"))
        return Kind::Refusal;
    return Kind::List;
}

void StoredRecord::setRecord(int Dfn, const QString &Ien, const QString &Visit)
{
    m_dfn = Dfn;
    m_ien = Ien;
    m_visit = Visit;
}

void StoredRecord::setLoaded(const QString &Reply)
{
    m_loaded = true;
    m_loadedLine = firstLine(Reply);
}

bool StoredRecord::readOwn(QString &Line) const
{
    QString argument = QString::number(m_dfn);
    if (m_kind == Kind::List)
        argument = QLatin1Char('^') + m_ien;
    else if (m_kind == Kind::Refusal)
        argument += QLatin1Char('^') + m_ien;
    const modShared::RpcReply read = modShared::RunQuietRPCText(m_nameSpace + QStringLiteral(" GET"), argument);
    if (read.failed || modShared::RPCErrorCode(read.text) != 0)
        return false;
    Line = firstLine(read.text);
    return true;
}

ReadBack StoredRecord::readBack(const QString &Argument) const
{
    const bool own = !m_ien.isEmpty() || m_kind == Kind::OnePerPatient;
    if (own) {
        // The entries as the form loaded them were sent again: what was asked for stands.
        if (m_loaded && !isEmptyRecord(m_loadedLine) && Argument == m_loadedArgument)
            return ReadBack::Found;
        QString now;
        if (!m_loaded || !readOwn(now))
            return ReadBack::Unreadable;
        if (isEmptyRecord(now))
            return isEmptyRecord(m_loadedLine) ? ReadBack::Missing : ReadBack::Unreadable;
        return now != m_loadedLine ? ReadBack::Found : ReadBack::Missing;
    }
    // A new record: one the control did not list, on the form's visit.
    return modShared::ReadBackRecords(m_nameSpace + QStringLiteral(" GET"), QString::number(m_dfn), [&](const QString &Line) {
        const zv::RecordPieces p(Line);
        if (m_kind == Kind::Refusal)
            return !m_listed.contains(p[2]) && (!m_newTest || m_newTest(Line));
        const QString visit = p[3].section(QLatin1Char('|'), 1, 1);
        return !m_listed.contains(p[1]) && (m_visit.isEmpty() || visit == m_visit) && (!m_newTest || m_newTest(Line));
    });
}

ReadBack StoredRecord::readBackDeleted(const QString &NameSpace, int Dfn, const QString &Key)
{
    const Kind kind = kindOf(NameSpace);
    const QString patient = QString::number(Dfn);
    const modShared::RpcReply read = modShared::RunQuietRPCText(NameSpace + QStringLiteral(" GET"), patient);
    if (read.failed || modShared::RPCErrorCode(read.text) != 0)
        return ReadBack::Unreadable;
    if (kind == Kind::OnePerPatient)
        return isEmptyRecord(firstLine(read.text)) ? ReadBack::Missing : ReadBack::Found;
    const int keyPiece = kind == Kind::Refusal ? 2 : 1;
    return modShared::FindRecord(true, read.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                                 [&](const QString &Line) { return zv::RecordPieces(Line)[keyPiece] == Key; });
}

ReadBack readBackRegistry(int Dfn, bool Active)
{
    const modShared::RpcReply read = modShared::RunQuietRPCText(QStringLiteral("TAVVAST GETREG"), QString::number(Dfn));
    if (read.failed || modShared::RPCErrorCode(read.text) != 0)
        return ReadBack::Unreadable;
    const bool active = zv::RecordPieces(firstLine(read.text))[2].section(QLatin1Char('|'), 1, 1) == QLatin1String("A");
    return active == Active ? ReadBack::Found : ReadBack::Missing;
}

ReadBack settleLostStore(QDialog &Form, const modShared::KeptContext &Kept, const StoredRecord &Record,
                         const QString &Argument, const QString &What)
{
    QPointer<QDialog> form(&Form);
    const ReadBack found = Record.readBack(Argument);
    modShared::TellLostStore(found, What);
    // The box is a door: the control may have ended and taken the form along.
    if (!form || Kept.ownerGone())
        return found;
    // Not on file: nothing was stored, and the entries stay for another OK. Otherwise the form
    // closes, so that no second OK stores the record again.
    if (found != ReadBack::Missing)
        Form.done(ReadListAgain);
    return found;
}

} // namespace KEPtavRepHist
