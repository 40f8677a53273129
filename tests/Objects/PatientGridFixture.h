#pragma once

#include "ControlFixture.h"
#include "ControlLibrary.h"
#include "forms/FakeDateControl.h"

#include "platform/grid/Grid.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <span>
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

    FakeDateClass dates;
    zv::testkit::VisitFixture visit{session()};
    QStringList deleted;
    QString deleteReply = QStringLiteral("1");

private:
    QString m_loadRpc;
};
