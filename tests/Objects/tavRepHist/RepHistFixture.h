#pragma once

#include "../SharedFixture.h"
#include "../forms/FakeDateControl.h"

#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/keptavRepHistCtrl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"
#include "testkit/FakeClock.h"
#include "testkit/host/PersonalHistoryAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <type_traits>

// Patient 42, a woman of 30, at visit 123 with user 9 (provider and edit key held), her
// personal health records answered by the visit's server, a stand-in date box, and a control
// made on demand. The clock reads 15 December 2026. The forms' tests run a form through
// run() and answer its general lookups with lookupAnswers().
class RepHistFixture : public SharedFixture
{
protected:
    using Ctrl = KEPtavRepHist::keptavRepHistCtrl;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(42);
        host.patient()->setSex(QStringLiteral("F"));
        host.patient()->setAge(30);
        host.encounter()->setVisitIEN(123);
        host.user()->setHandle(9);
        SharedFixture::SetUp();
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    Ctrl &makeControl(bool show = true)
    {
        control = std::make_unique<Ctrl>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    // Every kind a record: two asthma records, a refusal with a comment, the rest one each.
    void fillEveryKind()
    {
        using zv::testkit::PersonalHistoryAnswers;
        server.reproductive = QStringLiteral("g2p2lc2sa0ta0^03/01/2024^ORAL CONTRACEPTIVES");
        server.birthMeasurements = PersonalHistoryAnswers::record({{1, "7"}, {2, "8"}, {3, "3.4"}, {10, "1"}}, 14);
        server.infantFeeding = {PersonalHistoryAnswers::record({{1, "31"}, {3, "3241201|123"}, {4, "BREAST"}}, 4)};
        server.functionalStatus = {PersonalHistoryAnswers::record({{1, "41"}, {3, "3241101|99"}, {5, "INDEPENDENT"}}, 17)};
        server.asthma = {PersonalHistoryAnswers::record({{1, "51"}, {3, "3050314|88"}, {4, "MILD"}, {7, "350"}}, 11),
                         PersonalHistoryAnswers::record({{1, "52"}, {2, "1"}, {3, "3241210|123"}, {4, "SEVERE"}}, 11)};
        server.contracts = {PersonalHistoryAnswers::record({{1, "61"}, {3, "3241115|77"}, {4, "PAIN"}, {6, "SMITH,JOHN|77"}}, 6)};
        server.refusals = {PersonalHistoryAnswers::record(
            {{2, "71"}, {4, "MAMMOGRAM"}, {5, "9"}, {6, "MAMMOGRAM"}, {9, "12/01/2026"}, {12, "Not today"}}, 12)};
    }

    // Column 0 top to bottom, and the row keys.
    QStringList names() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, Ctrl::ColName);
        return out;
    }
    QStringList rowKeys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->rowData(row).toString();
        return out;
    }
    QStringList rowTexts(int row) const
    {
        QStringList out;
        for (int col = 0; col < control->fgData->cols(); ++col)
            out << control->fgData->textMatrix(row, col);
        return out;
    }
    int rowOf(const char *key) const { return control->fgData->findRowData(QString::fromLatin1(key), 1); }
    // Enabled: Add, Edit, Delete, Visit Detail.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        return out;
    }
    void chooseType(const QString &listName)
    {
        control->cboType->setCurrentIndex(control->cboType->findText(listName));
    }
    int calls(const char *rpc) const { return visit.countOf(QString::fromLatin1(rpc)); }

    // Runs Form modally as the control does, Script running once it has loaded; the form is the
    // active window first when activateForms is set.
    template <class Form>
    void run(Form &form, std::type_identity_t<std::function<void(Form &)>> script)
    {
        prompts.onForm(form.objectName(), [&form, script, activate = activateForms](QDialog &d) {
            if (activate)
                QApplication::setActiveWindow(&d);
            script(form);
        });
        zv::ui::runModal(form);
    }
    // "TAVUTL DICLKUP" answers Record to every search; lookups keeps each call's argument.
    void lookupsFind(const QString &record)
    {
        visit.on(QStringLiteral("TAVUTL DICLKUP"), [this, record](const zv::testkit::FakeCall &call) {
            lookups << zv::testkit::VisitFixture::argumentText(call.params);
            return zv::testkit::FakeReply::list({record});
        });
    }
    // The general lookup, answered by Step ("cmdSelect" takes its first row, "cmdCancel").
    void lookupAnswers(const char *Step, QString *Searched = nullptr)
    {
        prompts.onForm(QStringLiteral("frmLookup"), [Step, Searched](QDialog &dialog) {
            auto &lookup = static_cast<modShared::frmLookup &>(dialog);
            if (Searched)
                *Searched = lookup.txtSearch->text();
            QTest::mouseClick(lookup.findChild<QPushButton *>(QString::fromLatin1(Step)), Qt::LeftButton);
        });
    }
    // A step behind a question or form: Event arrives from the server and a second of timers
    // passes.
    std::function<void()> eventBehind(const QString &Event)
    {
        return [this, Event] {
            session().fireServerEvent(Event);
            clock.advance(1000);
        };
    }
    // The general lookup takes its first row with eventBehind(Event) behind it; Searched gets
    // the text it opened with.
    void lookupSelectsDuringEvent(QString &Searched, const QString &Event)
    {
        prompts.onForm(QStringLiteral("frmLookup"), [&Searched](QDialog &lookup) {
                   Searched = static_cast<modShared::frmLookup &>(lookup).txtSearch->text();
                   QTest::mouseClick(lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect")), Qt::LeftButton);
               })
            .during(eventBehind(Event));
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 30))};
    FakeDateClass dates;
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::PersonalHistoryAnswers server{visit};
    std::unique_ptr<Ctrl> control;
    QStringList lookups; // "TAVUTL DICLKUP" arguments
    bool activateForms = false;
};
