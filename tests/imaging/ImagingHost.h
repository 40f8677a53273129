#pragma once

#include "common/session/zvInit.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/ImagingAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>

// The fake host with the imaging server's answers, and the imaging caches fresh for each test.
class ImagingHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reset();
        host.patient()->setDFN(42);
        host.user()->setHandle(9);
    }
    void TearDown() override { reset(); }

    // The answers of these calls as they stand, for a test that fails them in turn.
    struct KeptAnswers
    {
        zv::testkit::VisitFixture &visit;
        QHash<QString, zv::testkit::VisitFixture::Handler> handlers;
        void restore() const
        {
            for (auto it = handlers.cbegin(); it != handlers.cend(); ++it)
                visit.on(it.key(), it.value());
        }
    };
    KeptAnswers keepAnswers(const QStringList &names)
    {
        KeptAnswers kept{visit, {}};
        for (const QString &name : names)
            kept.handlers.insert(name, visit.handler(name));
        return kept;
    }
    // The nth call of Rpc fails as a call whose reply was lost does: Ran, once the server has
    // run it (its effect kept); else before it ran (nothing done). The other calls are answered.
    void loseReply(const QString &Rpc, bool Ran, int Nth = 1)
    {
        const zv::testkit::VisitFixture::Handler answer = visit.handler(Rpc);
        visit.on(Rpc, [answer, Ran, Nth, calls = std::make_shared<int>(0)](const zv::testkit::FakeCall &call) {
            if (++*calls != Nth)
                return answer(call);
            if (Ran)
                answer(call);
            return zv::testkit::FakeReply::lost();
        });
    }
    // The nth call of Rpc never reaches the server (Refused, nothing done), or (ErrorReply)
    // gets the server's error reply "-1^The visit is locked".
    void failCall(const QString &Rpc, bool ErrorReply, int Nth = 1)
    {
        const zv::testkit::VisitFixture::Handler answer = visit.handler(Rpc);
        visit.on(Rpc, [answer, ErrorReply, Nth, calls = std::make_shared<int>(0)](const zv::testkit::FakeCall &call) {
            if (++*calls != Nth)
                return answer(call);
            return ErrorReply ? zv::testkit::FakeReply::text(QStringLiteral("-1^The visit is locked"))
                              : zv::testkit::FakeReply::failure(QStringLiteral("connection lost"));
        });
    }
    // The image numbers of records, piece 2 of each.
    static QStringList numbers(const QStringList &Records)
    {
        QStringList out;
        for (const QString &record : Records)
            out << record.section(QLatin1Char('^'), 1, 1);
        return out;
    }

    static void reset()
    {
        zv::ReleaseAll();
        zvImaging70::ResetImagingCaches();
        zvImaging70::ResetSpecialties();
        zvImaging70::ResetCaptureDebts();
    }

    zv::testkit::FakeHost host;
    zv::testkit::VisitFixture visit{*host.session()};
    zv::testkit::ImagingAnswers imaging{visit};
    zv::testkit::ScriptedPrompts prompts;
};
