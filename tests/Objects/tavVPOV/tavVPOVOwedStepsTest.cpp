#include "VPovFixture.h"

#include "Objects/tavVPOV/frmAddPov.h"
#include "common/session/SignOnOffer.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

using KepTavVPOV::tavVPOV;
namespace ui = zv::ui;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// The visit holds Diabetes (entry 7, ICD 77) with one education event of the user's for it;
// the server files each diagnosis it stores and takes off each it removes.
class VisitDiagnosisOwedSteps : public VPovFixture
{
protected:
    void SetUp() override
    {
        VPovFixture::SetUp();
        server.diagnoses = {diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
        QStringList event(22);
        event[0] = QStringLiteral("DM-DISEASE PROCESS");
        event[13] = QStringLiteral("301");
        event[17] = QStringLiteral("9");
        event[21] = QStringLiteral("77");
        server.educationEvents = {event.join(u'^')};
        server.primaryProvider = QStringLiteral("9^DEMO,USER");
        server.fileSaves();
        visit.on(QStringLiteral("TAVVPOV DEL"), [this](const FakeCall &call) {
            const QString entry = zv::testkit::VisitFixture::argumentText(call.params);
            server.diagnoses.removeIf([&](const QString &line) { return line.section(u'^', 0, 0) == entry; });
            return FakeReply::text(QStringLiteral("1"));
        });
        makeControl();
        host.encounter()->fireCommitted();
    }

    static QString owedWords(const QString &What, const QString &Steps, bool Gone, bool Removal = false)
    {
        return QStringLiteral("Not sent until that is known: ") + Steps + QStringLiteral(". ")
            + (Steps.contains(QStringLiteral(" and ")) ? QStringLiteral("They go once ") : QStringLiteral("It goes once ")) + What
            + (Removal ? QStringLiteral(" is found deleted: ") : QStringLiteral(" is found on file: "))
            + (Gone ? QStringLiteral("after you sign on again, or at the list's next command.")
                    : QStringLiteral("at the list's next command, or after the next sign-on."));
    }
};

} // namespace

// A new diagnosis to go on the problem list too, its store's reply lost with the connection
// and the user saying No to reconnecting: the form waits with its entries, the sign-on offered;
// given up, its box names the steps held back and when they go, and once signed on again the
// REFRESH finds the diagnosis and sends only the provider step and the problem-list entry.
TEST_F(VisitDiagnosisOwedSteps, TheStepsAfterADiagnosisLostWhileSignedOffGoOnceItIsFoundAfterSigningOn)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString steps = QStringLiteral("the change of the visit's primary provider and its entry on the problem list");
    session().loseReplies(QStringLiteral("TAVVPOV SET"));
    prompts.answer(ui::IDOK,
                   QStringLiteral("the connection to it is gone, so it cannot be told now whether the diagnosis Asthma was stored. "
                                  "Your entries are kept: once you are signed on again, Save looks for it first"),
                   lost);
    prompts.answer(ui::IDOK,
                   QStringLiteral("the connection to it is gone, so it cannot be told now whether the diagnosis Asthma was stored. ")
                       + QStringLiteral("After you sign on again, the list will show it: check it before you add anything again. ")
                       + owedWords(QStringLiteral("the diagnosis Asthma"), steps, true),
                   lost);
    bool keptOpen = false;
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
        auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        form.chkPL->setChecked(true);
        session().setConnectionGoesWithLostReply(true); // the user says No to reconnecting
        form.cmdOK->click();
        keptOpen = form.isVisible();
        // Given up: what follows the diagnosis waits with the list.
        if (form.isVisible())
            form.cmdCancel->click();
    });
    control->mnuCmd_Click(tavVPOV::CmdAdd);
    EXPECT_TRUE(keptOpen) << "the form waits with the entries, the sign-on offered in its box";
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 0);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

    session().setConnectionGoesWithLostReply(false);
    session().setConnectionState(1);
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis Asthma is on file; sent now: ") + steps + u'.', lost);
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1) << "the diagnosis is never sent again";
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")), QStringList{QStringLiteral("123^7^9^P^")});
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_EQ(server.diagnoses.size(), 2);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 1) << "settled once";
}

// Settled after signing on, the provider step asks first when the visit has another primary
// provider: No keeps that one, and the words name only what was sent.
TEST_F(VisitDiagnosisOwedSteps, AProviderStepTheUserDeclinesIsNotToldAsSent)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    session().loseReplies(QStringLiteral("TAVVPOV SET"));
    prompts.answer(ui::IDOK, QStringLiteral("Your entries are kept: once you are signed on again, Save looks for it first"),
                   lost);
    prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the change of the visit's primary provider and "
                                            "its entry on the problem list."),
                   lost);
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
        auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        form.chkPL->setChecked(true);
        session().setConnectionGoesWithLostReply(true);
        form.cmdOK->click();
        if (form.isVisible())
            form.cmdCancel->click();
    });
    control->mnuCmd_Click(tavVPOV::CmdAdd);
    ASSERT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

    session().setConnectionGoesWithLostReply(false);
    session().setConnectionState(1);
    visit.on(QStringLiteral("TAVVPRV SETVPRV"),
             [](const FakeCall &) { return FakeReply::text(QStringLiteral("-1098^DR OTHER is the primary provider")); });
    prompts.answer(ui::IDNO, QStringLiteral("Are you the primary provider for this visit?"),
                   QStringLiteral("Change Primary Provider?"));
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis Asthma is on file; sent now: its entry on the problem list."), lost);
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")).size(), 1) << "No sends no forced change";
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 1);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}

// The same, the user signing on from the box: the form, kept open, reads the visit's diagnoses
// at once and carries on from what it finds: on file, only what follows it goes; not on file,
// this Save stores it then. The diagnosis is never stored twice.
TEST_F(VisitDiagnosisOwedSteps, SignedOnFromTheBoxTheFormLooksForTheDiagnosisAndCarriesOn)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    zv::SetSignOnAgainHandler([this](QWidget *) {
        session().setConnectionState(1);
        return true;
    });
    const auto noHandler = qScopeGuard([] { zv::SetSignOnAgainHandler(nullptr); });
    const struct
    {
        const char *name;
        bool ran;
        const char *found;
        int sets;
    } rows[] = {
        {"the diagnosis went", true, "The diagnosis Asthma is on file: what follows it goes now.", 1},
        {"the diagnosis never ran", false, "The diagnosis Asthma is not on file: this Save stores it now, with what follows it.", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.diagnoses = {diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
        visit.clearLog();
        if (row.ran)
            session().loseReplies(QStringLiteral("TAVVPOV SET"));
        else
            session().neverRun(QStringLiteral("TAVVPOV SET"));
        prompts.answer(ui::IDRETRY,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the diagnosis Asthma was "
                                      "stored. Your entries are kept"),
                       lost);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.found), lost);
        bool closed = false;
        prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
            auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
            form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
            form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
            form.chkPL->setChecked(true);
            session().setConnectionGoesWithLostReply(true); // the user says No to reconnecting
            form.cmdOK->click();
            session().setConnectionGoesWithLostReply(false);
            closed = !form.isVisible();
            if (form.isVisible())
                form.cmdCancel->click();
        });
        control->mnuCmd_Click(tavVPOV::CmdAdd);
        EXPECT_TRUE(closed);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), row.sets);
        EXPECT_EQ(server.diagnoses.size(), 2) << "the diagnosis on file once";
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Nothing is owed after it.
        control->EventCallback(QStringLiteral("REFRESH"), QString());
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 1);
    }
}

// The same with an extra code from the lookup: it cannot wait with the control (it is looked
// up as the form did it), so the box says it goes with the others never: the user adds it again.
TEST_F(VisitDiagnosisOwedSteps, AnExtraCodeHeldBackIsNamedForTheUserToAddAgainNotPromised)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString steps = QStringLiteral("the change of the visit's primary provider");
    session().loseReplies(QStringLiteral("TAVVPOV SET"));
    prompts.answer(ui::IDOK,
                   QStringLiteral("the connection to it is gone, so it cannot be told now whether the diagnosis Asthma was stored. "
                                  "Your entries are kept: once you are signed on again, Save looks for it first"),
                   lost);
    prompts.answer(ui::IDOK,
                   owedWords(QStringLiteral("the diagnosis Asthma"), steps, true)
                       + QStringLiteral(" Not kept, to be added again once that is known: its code 493.90."),
                   lost);
    prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &dialog) {
        auto &form = static_cast<KepTavVPOV::frmAddPov &>(dialog);
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        form.m_sIcdIen = QStringLiteral("45");
        form.m_sICDcode = QStringLiteral("493.9/493.90");
        session().setConnectionGoesWithLostReply(true);
        form.cmdOK->click();
        if (form.isVisible())
            form.cmdCancel->click();
    });
    control->mnuCmd_Click(tavVPOV::CmdAdd);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.messages().join(u'|').toStdString();

    session().setConnectionGoesWithLostReply(false);
    session().setConnectionState(1);
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis Asthma is on file; sent now: ") + steps + u'.', lost);
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1) << "neither the diagnosis nor its code is sent by the control";
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 1);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}

// A removal whose reply was lost and whose read-back cannot tell (the read lost too, or the
// connection gone after No to reconnecting): the box names the offer of its education events
// as held back; the list's next command (session up) or the REFRESH after signing on finds it
// deleted and makes the offer then.
TEST_F(VisitDiagnosisOwedSteps, TheEducationOfferAfterARemovalThatCannotBeToldIsMadeOnceItIsFoundDeleted)
{
    const QString lost = QStringLiteral("No Reply from the Server");
    const QString offer = QStringLiteral("the offer to delete its education events");
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "signed off" : "two replies lost in a row");
        server.diagnoses = {diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
        host.encounter()->fireCommitted();
        visit.clearLog();
        session().loseReplies(QStringLiteral("TAVVPOV DEL"));
        if (!gone)
            visit.answerNth(QStringLiteral("TAVVPOV GET"), 1, FakeReply::lost());
        control->fgData->setRow(rowOf("7"));
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"))
            .during([&] {
                session().setConnectionGoesWithLostReply(gone);
            });
        prompts.answer(ui::IDOK,
                       QStringLiteral("cannot be told") + (gone ? QStringLiteral(" now") : QString())
                           + QStringLiteral(" whether the diagnosis was deleted"),
                       lost);
        control->mnuCmd_Click(tavVPOV::CmdDelete);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED DEL")), 0);
        const QString owed = owedWords(QStringLiteral("the diagnosis"), offer, gone, true);
        EXPECT_TRUE(prompts.messages().filter(owed).size() == 1) << prompts.messages().join(u'|').toStdString();
        prompts.clearShown();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        session().setConnectionGoesWithLostReply(false);
        session().setConnectionState(1);
        prompts.answer(ui::IDOK, QStringLiteral("The diagnosis was deleted; now follows: ") + offer + u'.', lost);
        prompts.answer(ui::IDYES, QStringLiteral("related education event?\r\n\r\n--> DM-DISEASE PROCESS"),
                       QStringLiteral("Remove Education Events?"));
        if (gone) {
            control->EventCallback(QStringLiteral("REFRESH"), QString());
        } else {
            prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &dialog) { dialog.reject(); });
            control->mnuCmd_Click(tavVPOV::CmdAdd);
        }
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPED DEL")), QStringList{QStringLiteral("301")});
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV DEL")), 1) << "the removal is never sent again";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
