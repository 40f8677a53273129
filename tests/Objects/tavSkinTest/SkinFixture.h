#pragma once

#include "../SharedFixture.h"

#include "Objects/tavSkinTest/keptavSK.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ImmunizationAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QDialog>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 7 (born 4 March 1980) at visit 123 (15 January 2024) with user 12, the skin test
// server answering by name, the built date control registered, a control made on demand.
class SkinFixture : public SharedFixture
{
protected:
    using keptavSK = KepTavSkinTest::keptavSK;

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
        host.site()->setFacilityName(QStringLiteral("DEMO HOSPITAL"));
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(10, 30))));
        SharedFixture::SetUp();
        imm.skinTests = standardRecords();
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    keptavSK &makeControl(bool show = true)
    {
        control = std::make_unique<keptavSK>();
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    static QString skinTest(const QHash<int, QString> &pieces)
    {
        QHash<int, QString> all = pieces;
        all.insert(1, QStringLiteral("S"));
        return zv::testkit::ImmunizationAnswers::record(all, 16);
    }
    static QString refusal(const QHash<int, QString> &pieces)
    {
        QHash<int, QString> all = pieces;
        all.insert(1, QStringLiteral("R"));
        return zv::testkit::ImmunizationAnswers::record(all, 12);
    }
    // A pending PPD at the visit (locked), a read one of 2023, a historical entry with reading
    // "0" at an outside place, and a refusal.
    static QStringList standardRecords()
    {
        return {
            skinTest({{2, "01/15/2024"}, {3, "71"}, {8, "PPD"}, {9, "3"}, {10, "43"}, {11, "12~DEMO,USER"}, {13, "123"},
                      {14, "A"}, {15, "5~CLINIC"}, {16, "1"}}),
            skinTest({{2, "06/01/2023"}, {3, "72"}, {5, "NEGATIVE"}, {6, "4"}, {7, "06/03/2023"}, {8, "PPD"}, {9, "3"},
                      {11, "40~DR B"}, {12, "41~DR READER"}, {13, "99"}, {14, "A"}, {15, "5~CLINIC"}}),
            skinTest({{2, "05/2000"}, {3, "73"}, {4, "SCHOOL CLINIC"}, {5, "POSITIVE"}, {6, "0"}, {8, "TINE"}, {9, "4"},
                      {13, "98"}, {14, "E"}, {15, "6~IGNORED"}}),
            refusal({{2, "81"}, {5, "3"}, {6, "PPD"}, {7, "30"}, {8, "DR X"}, {9, "01/15/2024"}, {11, "REFUSED"},
                     {12, "Patient declined"}}),
        };
    }

    int loads() const { return visit.countOf(QStringLiteral("TAVVSK GET")); }
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->rowData(row).toString();
        return out;
    }
    int rowOf(const char *key) const { return control->fgData->findRowData(QString::fromLatin1(key), 1); }
    // Enabled: Add, Edit, Delete, Print Record, Visit Detail.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        out += control->cmdPrintRecord->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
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
    std::unique_ptr<keptavSK> control;
};
