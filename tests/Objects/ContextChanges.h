#pragma once

#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/VisitFixture.h"

#include <QString>
#include <QStringList>

// What the host does behind a command's door in the tables over a control's commands and
// forms: nothing, or it commits another patient, or another visit of the same patient.
struct ContextChange
{
    enum Kind { None, Patient, Visit };
    static constexpr int OtherDFN = 8;
    static constexpr int OtherVisit = 4242;

    Kind kind;
    const char *name;

    bool changes() const { return kind != None; }
    // Commits the change through the host's own protocol (Pending, then Committed).
    void commit(zv::testkit::FakeHost &Host) const
    {
        if (kind == Patient)
            Host.changePatient(OtherDFN, QStringLiteral("OTHER,PATIENT"));
        else if (kind == Visit)
            Host.changeVisit(OtherVisit);
    }
    // The user is told what changed, once, and nothing is stored: scripted here.
    void expectTold(zv::testkit::ScriptedPrompts &Prompts) const
    {
        if (kind == Patient)
            Prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to OTHER,PATIENT while"), QStringLiteral("Patient Changed"));
        else if (kind == Visit)
            Prompts.answer(zv::ui::IDOK, QStringLiteral("The visit changed while"), QStringLiteral("Patient Changed"));
    }
    // The same, the whole of what the user reads: what changed, then Rest ("the question was
    // open; nothing was deleted.").
    void expectTold(zv::testkit::ScriptedPrompts &Prompts, const QString &Rest) const
    {
        if (kind == Patient)
            Prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to OTHER,PATIENT while ") + Rest,
                           QStringLiteral("Patient Changed"));
        else if (kind == Visit)
            Prompts.answer(zv::ui::IDOK, QStringLiteral("The visit changed while ") + Rest, QStringLiteral("Patient Changed"));
    }
    // The patient and visit a row of the table begins with.
    static void begin(zv::testkit::FakeHost &Host, int Dfn, int Visit)
    {
        Host.patient()->setDFN(Dfn);
        Host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        Host.encounter()->setVisitIEN(Visit);
    }
};

inline constexpr ContextChange ContextChanges[] = {
    {ContextChange::None, "no change"},
    {ContextChange::Patient, "another patient"},
    {ContextChange::Visit, "another visit"},
};

// The calls of Names made, in order, each as "<name> <argument>".
inline QStringList CallsOf(const zv::testkit::FakeSession &Session, const QStringList &Names)
{
    QStringList out;
    for (const zv::testkit::FakeCall &call : Session.calls()) {
        if (Names.contains(call.name))
            out << call.name + u' ' + zv::testkit::VisitFixture::argumentText(call.params);
    }
    return out;
}
