/*
 * Finds out what became of a store or delete whose reply was lost, by reading the server's records
 * again and comparing. settleLostStore leads the way for a store: it has readBack look for the
 * record, tells the user, and closes the form or leaves it open. While the connection is gone the
 * store can stay owed in the StoredRecord, and settleOwedStore takes it up later. setRecord must
 * have run first, since readBack builds its query from the patient, record and visit kept there.
 */
#include "Objects/tavRepHist/StoredRecord.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/tavRepHist/RecordFields.h"
#include "common/mstrings/RecordPieces.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>

#include <optional>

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

// The caption of the button that saves Form (its default one).
QString defaultButtonText(const QDialog &Form)
{
    for (const QPushButton *button : Form.findChildren<QPushButton *>()) {
        if (button->isDefault())
            return button->text();
    }
    return QStringLiteral("OK");
}

} // namespace

// m_kind is worked out from m_nameSpace and not from the parameter, which has been moved from by
// then. This relies on m_nameSpace being declared before m_kind in the class.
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

bool StoredRecord::readOwn(QString &Line) const
{
    // For patient 12 and record 34 the argument is 12 for a kind with one record per patient,
    // 12^34 for a refusal and ^34 for a list kind.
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

modShared::SentReadBack StoredRecord::readBack(const QString &Argument) const
{
    // RecordFieldsOf gives empty functions for a namespace that stores no such record, and calling
    // one throws, so the namespace must be one it knows.
    const RecordFields fields = RecordFieldsOf(m_nameSpace);
    const zv::SentFields sent = fields.sent(Argument);
    // A kind with one record per patient is read directly even when m_ien is empty, as it has no
    // list in which to look for a new one.
    const bool own = !m_ien.isEmpty() || m_kind == Kind::OnePerPatient;
    if (own) {
        QString now;
        if (!readOwn(now))
            return {};
        return modShared::CompareSent(sent, {fields.held(now)});
    }
    // A new record: one the control did not list, on the form's visit.
    return modShared::ReadBackSent(m_nameSpace + QStringLiteral(" GET"), QString::number(m_dfn), sent,
                                   [&](const QString &Line) -> std::optional<zv::HeldFields> {
                                       const zv::RecordPieces p(Line);
                                       bool candidate = false;
                                       if (m_kind == Kind::Refusal) {
                                           candidate = !m_listed.contains(p[2]);
                                       } else {
                                           // The visit is the second bar part of piece 3. With
                                           // m_visit 70, a line holding x|70 there is a candidate
                                           // if its key in piece 1 was not listed before; an empty
                                           // m_visit lets every visit pass.
                                           const QString visit = p[3].section(QLatin1Char('|'), 1, 1);
                                           candidate = !m_listed.contains(p[1]) && (m_visit.isEmpty() || visit == m_visit);
                                       }
                                       if (!candidate || (m_newTest && !m_newTest(Line)))
                                           return std::nullopt;
                                       return fields.held(Line);
                                   });
}

ReadBack StoredRecord::readBackDeleted(const QString &NameSpace, int Dfn, const QString &Key)
{
    const Kind kind = kindOf(NameSpace);
    const QString patient = QString::number(Dfn);
    const modShared::RpcReply read = modShared::RunQuietRPCText(NameSpace + QStringLiteral(" GET"), patient);
    if (read.failed || modShared::RPCErrorCode(read.text) != 0)
        return ReadBack::Unreadable;
    // Such a kind has no key to look for, so Key is not used, and an empty first line or one like
    // ^^^ counts as deleted.
    if (kind == Kind::OnePerPatient)
        return isEmptyRecord(firstLine(read.text)) ? ReadBack::Missing : ReadBack::Found;
    // The key stands in the same piece that readBack checks against m_listed.
    const int keyPiece = kind == Kind::Refusal ? 2 : 1;
    return modShared::FindRecord(true, read.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
                                 [&](const QString &Line) { return zv::RecordPieces(Line)[keyPiece] == Key; });
}

ReadBack readBackRegistry(int Dfn, bool Active)
{
    const modShared::RpcReply read = modShared::RunQuietRPCText(QStringLiteral("TAVVAST GETREG"), QString::number(Dfn));
    if (read.failed || modShared::RPCErrorCode(read.text) != 0)
        return ReadBack::Unreadable;
    const QString line = firstLine(read.text);
    const bool active = zv::RecordPieces(line)[2].section(QLatin1Char('|'), 1, 1) == QLatin1String("A");
    return active == Active ? ReadBack::Found : ReadBack::Missing;
}

ReadBack settleLostStore(QDialog &Form, const modShared::KeptContext &Kept, StoredRecord &Record, const QString &Argument,
                         const QString &What)
{
    QPointer<QDialog> form(&Form);
    Record.settleOwed();
    const modShared::SentReadBack found = Record.readBack(Argument);
    // Not read because the connection is gone: the form keeps its entries rather than close on
    // an outcome nobody knows.
    if (found.found == ReadBack::Unreadable && !found.read) {
        // Connected goes on to report the unreadable result below, KeptOpen leaves the store owed,
        // and SignedOn starts over with a fresh read.
        switch (modShared::toldLostWhileGone(What, defaultButtonText(Form), &Form)) {
        case modShared::LostWhileGone::Connected:
            break;
        case modShared::LostWhileGone::KeptOpen:
            if (form)
                Record.owe(Argument, What);
            return found.found;
        case modShared::LostWhileGone::SignedOn:
            if (!form || Kept.ownerGone())
                return found.found;
            return settleLostStore(Form, Kept, Record, Argument, What);
        }
    }
    modShared::TellLostStoreWords(found, What, &Kept, QStringLiteral("the patient's personal health list"));
    // The box is a door: the control may have ended and taken the form along.
    if (!form || Kept.ownerGone())
        return found.found;
    // Not on file: nothing was stored, and the entries stay for another OK. Otherwise the form
    // closes, so that no second OK stores the record again.
    if (found.found != ReadBack::Missing)
        Form.done(ReadListAgain);
    return found.found;
}

std::optional<ReadBack> settleOwedStore(QDialog &Form, const modShared::KeptContext &Kept, StoredRecord &Record)
{
    if (!Record.isOwed())
        return std::nullopt;
    // owedArgument and owedWhat return copies that last through the call, so settleLostStore can
    // clear the debt in Record and still use both texts.
    return settleLostStore(Form, Kept, Record, Record.owedArgument(), Record.owedWhat());
}

} // namespace KEPtavRepHist
