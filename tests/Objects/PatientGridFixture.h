#pragma once

#include "ControlFixture.h"
#include "ControlLibrary.h"
#include "forms/FakeDateControl.h"

#include "platform/com/OleControl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

// Patient 42 at visit 456 with user 9, the server answering by name, a stand-in date control
// (the entry forms hold a date box), and a control of the patient's entries made on demand,
// its rows found by their key (row data). LoadRpc is the control's load.
template <class Control>
class PatientGridFixture : public ControlFixture<Control>
{
protected:
    using ControlFixture<Control>::control;
    using ControlFixture<Control>::host;
    using ControlFixture<Control>::session;

    explicit PatientGridFixture(QString LoadRpc)
        : m_loadRpc(std::move(LoadRpc))
    {
    }

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(42);
        host.encounter()->setVisitIEN(456);
        host.user()->setHandle(9);
        ControlFixture<Control>::SetUp();
    }

    int loads() const { return visit.countOf(m_loadRpc); }
    // The rows' keys, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->rowData(row).toString();
        return out;
    }
    // The first row of Key, -1 when none.
    int rowOf(const QString &key) const
    {
        for (int row = 1; row < control->fgData->rows(); ++row)
            if (control->fgData->rowData(row).toString() == key)
                return row;
        return -1;
    }
    void select(const char *key) { control->fgData->setRow(rowOf(QString::fromLatin1(key))); }

    // Enabled: Add, Edit, Delete, Visit Detail; each menu entry follows its button.
    QString enabling() const
    {
        QString out;
        for (QPushButton *b : control->cmd)
            out += b->isEnabled() ? u'1' : u'0';
        out += control->mnuVisitDetail->isEnabled() ? u'1' : u'0';
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(control->mnuCmd[i]->isEnabled(), control->cmd[i]->isEnabled()) << i;
        return out;
    }

    // Each event of the table delivered once: whether it reloaded the list.
    struct EventCase
    {
        const char *event;
        bool reloads;
    };
    void expectReloads(std::span<const EventCase> Rows)
    {
        for (const EventCase &row : Rows) {
            SCOPED_TRACE(row.event);
            const int before = loads();
            control->EventCallback(QString::fromLatin1(row.event), QString());
            EXPECT_EQ(loads() - before, row.reloads ? 1 : 0);
        }
    }

    // Rpc deletes: its arguments go to deleted, deleteReply answers.
    void answerDeletes(const QString &Rpc)
    {
        visit.on(Rpc, [this](const zv::testkit::FakeCall &call) {
            deleted << zv::testkit::VisitFixture::argumentText(call.params);
            return zv::testkit::FakeReply::text(deleteReply);
        });
    }

    // What the host commits behind a command's question or while its form is open: nothing,
    // patient 43, or visit 789 of the same patient.
    enum class Change { None, Patient, Visit };
    static constexpr Change changes[] = {Change::None, Change::Patient, Change::Visit};
    static const char *nameOf(Change c)
    {
        return c == Change::None ? "no change" : c == Change::Patient ? "another patient" : "another visit";
    }
    // Commits C through the host's protocol (Pending to every listener, then Committed).
    void commit(Change c)
    {
        if (c == Change::Patient)
            host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
        else if (c == Change::Visit)
            host.changeVisit(789);
    }
    // Scripts the box that tells the user why the command stopped on C; none for no change.
    void expectTold(Change c, const QString &While = QStringLiteral("this form was open"),
                    const QString &Nothing = QStringLiteral("nothing was saved"))
    {
        if (c == Change::Patient)
            this->prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT while %1; %2.").arg(While, Nothing),
                             QStringLiteral("Patient Changed"));
        else if (c == Change::Visit)
            this->prompts.answer(zv::ui::IDOK, QStringLiteral("The visit changed while %1; %2.").arg(While, Nothing),
                             QStringLiteral("Patient Changed"));
    }
    // Patient 42 at visit 456 again, through the host's protocol.
    void restoreContext()
    {
        if (host.patient()->DFN() != 42)
            host.changePatient(42, QStringLiteral("FIRST,PATIENT"));
        if (host.encounter()->VisitIEN() != 456)
            host.changeVisit(456);
    }

    // The control made by its class name through the real site, on a host window, shown.
    struct SiteControl
    {
        QWidget window;
        zv::com::OleControlSite site;
        QPointer<QWidget> widget;

        template <class Widget>
        Widget *find(const char *name) const
        {
            return widget ? widget->findChild<Widget *>(QString::fromLatin1(name)) : nullptr;
        }
        zv::grid::Grid &grid() const { return *find<zv::grid::Grid>("fgData"); }
        // Selects the row of key.
        void select(const char *key) const { grid().setRow(grid().findRowData(QString::fromLatin1(key), 1)); }
        void click(const char *button) const { find<QPushButton>(button)->click(); }
        // The site lets the control go; run behind a question, as a host's timer may.
        void terminate()
        {
            terminated = true;
            site.terminate();
        }
        bool terminated = false;
        // The window and the object are freed once every question closed.
        bool released() const { return zv::testkit::waitFor([this] { return widget.isNull(); }); }
    };
    std::unique_ptr<SiteControl> hostedControl(const QString &LibraryFile, const QString &ProgId)
    {
        RegisterControlLibrary(LibraryFile);
        auto hosted = std::make_unique<SiteControl>();
        hosted->widget = hosted->site.create(ProgId, &hosted->window);
        EXPECT_TRUE(hosted->widget);
        hosted->site.show();
        return hosted;
    }

    // A command run with a change committed behind its door (run puts the change there), and
    // what it sends with no change: the arguments of Rpc, or for a " DEL" the entries deleted.
    struct KeptCase
    {
        const char *name;
        const char *rpc;
        const char *sent;
        std::function<void(Change)> run;
        QString door = QStringLiteral("this form was open");
        QString nothing = QStringLiteral("nothing was saved");
    };
    // Each case under each change: with none it sends for patient 42 at visit 456; with another
    // patient or visit it sends nothing for either, the user is told, and no form stays open.
    void expectSentOnlyForWhatItBeganWith(std::span<const KeptCase> Cases)
    {
        for (const KeptCase &c : Cases) {
            for (const Change change : changes) {
                SCOPED_TRACE(std::string(c.name) + ", " + nameOf(change));
                restoreContext();
                visit.clearLog();
                deleted.clear();
                expectTold(change, c.door, c.nothing);
                c.run(change);
                const QString rpc = QString::fromLatin1(c.rpc);
                const QStringList sent = rpc.endsWith(QLatin1String(" DEL")) ? deleted : visit.argumentsOf(rpc);
                EXPECT_EQ(sent, change == Change::None ? QStringList{QString::fromLatin1(c.sent)} : QStringList{});
                EXPECT_EQ(control->openForms(), 0);
            }
        }
    }

    // Steps that let a control made through the site go behind one of its questions.
    struct LetGoCase
    {
        const char *name;
        std::function<void(SiteControl &)> run;
    };
    // Each case on a control made by ProgId from LibraryFile: once the question closes its code
    // stops quietly (no box nobody expected, none of Writes sent), and the window is freed after.
    void expectStopsQuietly(const QString &LibraryFile, const QString &ProgId, std::span<const LetGoCase> Cases,
                            const QStringList &Writes)
    {
        for (const LetGoCase &c : Cases) {
            SCOPED_TRACE(c.name);
            visit.clearLog();
            const auto hosted = hostedControl(LibraryFile, ProgId);
            c.run(*hosted);
            EXPECT_TRUE(hosted->terminated) << "the control was let go behind the question";
            EXPECT_TRUE(hosted->released());
            for (const QString &rpc : Writes)
                EXPECT_EQ(visit.countOf(rpc), 0) << rpc.toStdString();
            EXPECT_TRUE(this->prompts.unused().isEmpty()) << this->prompts.unused().join(QStringLiteral(" | ")).toStdString();
        }
    }

    FakeDateClass dates;
    zv::testkit::VisitFixture visit{session()};
    QStringList deleted;
    QString deleteReply = QStringLiteral("1");

private:
    QString m_loadRpc;
};
