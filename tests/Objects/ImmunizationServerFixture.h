/*
 * Puts the fake host into one fixed state for the immunization control tests and adds short
 * helpers for reading the grid, finding child widgets and building server records. SetUp fills the
 * host first and only then runs the shared set-up, which acquires the shared objects from that
 * host. The grid helpers read through control, so a test must have made its control before it
 * calls them.
 */
#pragma once

#include "ControlFixture.h"

#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/FakeClock.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ImmunizationAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QDialog>
#include <QHash>
#include <QLocale>
#include <QPushButton>

#include <memory>

// Patient 7 (born 4 March 1980) at visit 123 (15 January 2024) with user 12, the immunization
// server answering by name, the built date control registered, and a Control made on demand.
// The clock and the server read 15 January 2024, 10:30.
template <class Control>
class ImmunizationServerFixture : public ControlFixture<Control>
{
protected:
    using ControlFixture<Control>::control;
    using SharedFixture::host;
    using SharedFixture::session;

    void SetUp() override
    {
        // Text formatted through the default locale then does not depend on the machine's regional
        // settings.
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
    }

    // A record of Kind ("I", "S", "R"): the pieces given, Pieces of them.
    static QString record(const char *Kind, const QHash<int, QString> &pieces, int Pieces = 22)
    {
        QHash<int, QString> all = pieces;
        // Inserted last, so Kind replaces whatever a caller put at piece 1; the caller's own hash
        // stays unchanged because all is a copy.
        all.insert(1, QString::fromLatin1(Kind));
        return zv::testkit::ImmunizationAnswers::record(all, Pieces);
    }
    static QString refusal(const QHash<int, QString> &pieces) { return record("R", pieces, 12); }

    // The row keys, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        // Row 0 is skipped, so a grid with only that row gives an empty list.
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->rowData(row).toString();
        return out;
    }
    int rowOf(const char *key) const { return control->fgData->findRowData(QString::fromLatin1(key), 1); }

    template <class T = QWidget>
    static T *child(QWidget &form, const char *name)
    {
        // A missing child fails the test but is still returned as null, since EXPECT does not
        // leave the function; callers must check, as click does.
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
    // Declared before the two answer objects because both are built from it.
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers diagnosisServer{visit};
    zv::testkit::ImmunizationAnswers imm{visit};
};
