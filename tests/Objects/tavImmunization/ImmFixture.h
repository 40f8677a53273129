#pragma once

#include "../SharedFixture.h"

#include "Objects/tavImmunization/tavImm.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ImmunizationAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 7 at visit 123 (15 January 2024) with user 12, the immunization server answering
// by name with two vaccinations, a refusal, a contraindication and a forecast, the built date
// control registered, and a control made on demand.
class ImmFixture : public SharedFixture
{
protected:
    using tavImm = KepTavImmunization::tavImm;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        zv::testkit::registerDateControl();
        host.patient()->setDFN(7);
        host.patient()->setDOB(zv::com::toOleDate(QDateTime(QDate(1980, 3, 4), QTime())));
        host.encounter()->setVisitIEN(123);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(zv::com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(9, 0))));
        host.user()->setHandle(12);
        host.user()->setName(QStringLiteral("DEMO,USER"));
        host.site()->setFacilityIEN(500);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(10, 30))));
        SharedFixture::SetUp();
        imm.records = standardRecords();
        imm.forecast = {QStringLiteral("F^Influenza due^01/20/2024")};
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    tavImm &makeControl(bool show = true)
    {
        control = std::make_unique<tavImm>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    static QString vaccination(const QHash<int, QString> &pieces)
    {
        QHash<int, QString> all = pieces;
        all.insert(1, QStringLiteral("I"));
        return zv::testkit::ImmunizationAnswers::record(all);
    }
    static QString refusal(const QHash<int, QString> &pieces)
    {
        QHash<int, QString> all = pieces;
        all.insert(1, QStringLiteral("R"));
        return zv::testkit::ImmunizationAnswers::record(all, 12);
    }
    // A vaccination at the visit (501), a locked historical one (502), a refusal on the
    // visit's day (601), a contraindication and two forecast lines.
    static QStringList standardRecords()
    {
        return {
            vaccination({{2, "FLU"}, {3, "01/15/2024"}, {4, "501"}, {5, "CLINIC"}, {6, "FLU"}, {7, "7"}, {8, "L11"},
                         {10, "3230806"}, {11, "43Y"}, {13, "12~DR A"}, {14, "x~Left Deltoid IM"}, {15, "0.5"},
                         {16, "123"}, {17, "A"}, {18, "INFLUENZA VIRUS VACCINE"}, {19, "5~CLINIC"}, {22, "0"}}),
            vaccination({{2, "MMR"}, {3, "05/2000"}, {4, "502"}, {7, "9"}, {13, "40~DR B"}, {16, "99"}, {17, "E"},
                         {18, "MEASLES MUMPS RUBELLA"}, {19, "~OUTSIDE CLINIC"}, {20, "1"}}),
            refusal({{2, "601"}, {5, "8"}, {6, "TDAP"}, {7, "30"}, {8, "DR X"}, {9, "01/15/2024"}, {11, "REFUSED"}, {12, "CLINIC"}}),
            QStringLiteral("C^31^01/10/2024^EGG ALLERGY^INFLUENZA"),
            QStringLiteral("F^MMR due^"),
            QStringLiteral("F^Td due^02/01/2024"),
        };
    }

    int loads() const { return visit.countOf(QStringLiteral("TAVVIMM GET")); }
    int asyncCalls() const { return int(host.session()->callsOf(QStringLiteral("TAVVIMM GET")).size()) - syncLoads(); }
    int syncLoads() const
    {
        int n = 0;
        for (const zv::testkit::FakeCall &call : host.session()->callsOf(QStringLiteral("TAVVIMM GET")))
            n += call.method != QLatin1String("RPCAsync");
        return n;
    }
    // The row keys, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->rowData(row).toString();
        return out;
    }
    int rowOf(const char *key) const { return control->fgData->findRowData(QString::fromLatin1(key), 1); }
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Enabled: Add, Edit, Delete, Print, Letter, Profile, Contra Add, Contra Delete; then the
    // menu's Case Data visible and the button's.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        for (int i = 0; i < 3; ++i)
            out += control->cmdVac[i]->isEnabled() ? u'1' : u'0';
        for (QPushButton *b : control->cmdContra)
            out += b->isEnabled() ? u'1' : u'0';
        out += u' ';
        out += control->mnuVac[3]->isVisible() ? u'1' : u'0';
        out += control->cmdVac[3]->isVisibleTo(control.get()) ? u'1' : u'0';
        return out;
    }

    template <class T = QWidget>
    static T *child(QWidget &form, const char *name)
    {
        T *widget = form.findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void click(QWidget &form, const char *name)
    {
        if (auto *b = child<QPushButton>(form, name))
            b->click();
    }

    zv::testkit::FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(10, 30))};
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers diagnosisServer{visit};
    zv::testkit::ImmunizationAnswers imm{visit};
    std::unique_ptr<tavImm> control;
};
