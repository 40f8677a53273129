#pragma once

#include "../SharedFixture.h"

#include "Objects/tavEvalMgt/tavEMCtrl.h"
#include "platform/grid/Grid.h"
#include "testkit/WaitFor.h"
#include "testkit/host/ServiceAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Patient 7, 50 years old, at outpatient visit 456 of an ordinary clinic, with user 9 (provider
// and edit key held); an established patient; the visit's services answered by name, every
// new entry numbered from 5001; a control made on demand.
class EMFixture : public SharedFixture
{
protected:
    using Column = KepTavEM::tavEMCtrl::Column;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.patient()->setAge(50);
        host.encounter()->setVisitIEN(456);
        host.user()->setHandle(9);
        SharedFixture::SetUp();
        visit.onText(QStringLiteral("TAVUTL FIRVIS"), QStringLiteral("0"));
        visit.onText(QStringLiteral("TAVUTL VCLN"), QStringLiteral("12"));
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    KepTavEM::tavEMCtrl &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavEM::tavEMCtrl>();
        control->Initialize();
        control->resize(800, 400);
        if (show)
            control->Show();
        return *control;
    }

    zv::grid::Grid &grid() const { return *control->fgData; }
    QStringList types() const
    {
        QStringList out;
        for (int i = 0; i < control->lstType->count(); ++i)
            out << control->lstType->item(i)->text();
        return out;
    }
    void chooseType(const QString &type)
    {
        const auto found = control->lstType->findItems(type, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type.toStdString();
        control->lstType->setCurrentItem(found[0]);
    }
    // A service record of the visit: code, V CPT IEN, narrative, quantity.
    static QString service(const char *code, const char *ien, const char *narrative = "", const char *quantity = "")
    {
        return zv::testkit::ServiceAnswers::record({{4, QString::fromLatin1(code)},
                                                    {6, QString::fromLatin1(narrative)},
                                                    {11, QString::fromLatin1(ien)},
                                                    {14, QString::fromLatin1(quantity)}});
    }
    // The check marks of the rows, "1" or "0" each, top to bottom.
    QString checks() const
    {
        QString out;
        for (int r = 1; r < grid().rows(); ++r)
            out += grid().cellChecked(r, 0) == zv::grid::CheckState::Checked ? u'1' : u'0';
        return out;
    }
    QString cell(int row, int col) const { return grid().textMatrix(row, col); }
    // Space on a row's box: the grid toggles it, then the click runs.
    void space(int row)
    {
        grid().setRow(row);
        grid().setCol(0);
        QTest::keyClick(&grid(), Qt::Key_Space);
    }
    // A click on a row's text, which toggles nothing.
    void clickText(int row)
    {
        grid().setRow(row);
        grid().setCol(1);
        Q_EMIT grid().cellClicked(row, 1);
    }
    // The open cell's editor (a closed one may linger until the event loop deletes it).
    QLineEdit *editor() const
    {
        return grid().isEditing() ? qobject_cast<QLineEdit *>(grid().indexWidget(grid().currentIndex())) : nullptr;
    }
    // Types the minutes into the open cell and leaves it by Enter; false when it stayed open.
    bool typeMinutes(const QString &text)
    {
        QLineEdit *e = editor();
        if (!e)
            return false;
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        return !grid().isEditing();
    }
    // The server lists the entries it stores (code, narrative, diagnosis, principal flag,
    // modifiers, quantity, the user as provider), as changed, and no longer those it removes. Fault, when set, answers a call first (a failed call, an error
    // reply or a lost one), and that call changes nothing; a lost reply with lostRuns set is
    // lost after the server ran the call.
    void keepServices()
    {
        for (const char *name : {"TAVVCPT GET", "TAVVCPT SET", "TAVVCPT DEL"}) {
            const QString rpc = QString::fromLatin1(name);
            visit.on(rpc, [this, rpc, next = visit.handler(rpc)](const zv::testkit::FakeCall &call) {
                const QString argument = zv::testkit::VisitFixture::argumentText(call.params);
                std::optional<zv::testkit::FakeReply> refused;
                if (fault)
                    refused = fault(rpc, argument);
                if (refused && !(refused->isLost() && lostRuns))
                    return *refused;
                const QString entry = QString::number(visit.nextEntry);
                const zv::testkit::FakeReply reply = next(call);
                if (rpc == QLatin1String("TAVVCPT SET")) {
                    const QString changed = argument.section(u'^', 9, 9);
                    const auto pair = [](const QString &Ien) { return Ien.isEmpty() ? Ien : Ien + u'~'; };
                    const bool principal = argument.section(u'^', 8, 8) == QLatin1String("Y");
                    const QString line = zv::testkit::ServiceAnswers::record(
                        {{4, argument.section(u'^', 1, 1)},
                         {6, argument.section(u'^', 10, 10)},
                         {7, argument.section(u'^', 5, 5)},
                         {8, principal ? QStringLiteral("Y") : QString()},
                         {9, pair(argument.section(u'^', 6, 6))},
                         {10, pair(argument.section(u'^', 11, 11))},
                         {11, changed.isEmpty() ? entry : changed},
                         {14, argument.section(u'^', 4, 4)},
                         {15, argument.section(u'^', 7, 7) == QString::number(host.user()->Handle()) ? host.user()->Name()
                                                                                                    : QString()}});
                    // The visit has one principal procedure.
                    if (principal) {
                        for (QString &other : server.services) {
                            QStringList pieces = other.split(u'^');
                            if (pieces.size() > 7)
                                pieces[7].clear();
                            other = pieces.join(u'^');
                        }
                    }
                    if (changed.isEmpty())
                        server.services << line;
                    else
                        std::replace_if(server.services.begin(), server.services.end(),
                                        [&](const QString &old) { return old.section(u'^', 10, 10) == changed; }, line);
                } else if (rpc == QLatin1String("TAVVCPT DEL")) {
                    server.services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == argument; });
                }
                return refused ? *refused : reply;
            });
        }
    }
    // The codes of the services the visit holds, sorted.
    QStringList visitCodes() const
    {
        QStringList out;
        for (const QString &line : server.services)
            out << line.section(u'^', 3, 3);
        out.sort();
        return out;
    }
    std::function<std::optional<zv::testkit::FakeReply>(const QString &Rpc, const QString &Argument)> fault;
    bool lostRuns = true;

    QStringList saves() const { return visit.argumentsOf(QStringLiteral("TAVVCPT SET")); }
    QStringList deletes() const { return visit.argumentsOf(QStringLiteral("TAVVCPT DEL")); }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::ServiceAnswers server{visit};
    std::unique_ptr<KepTavEM::tavEMCtrl> control;
};
