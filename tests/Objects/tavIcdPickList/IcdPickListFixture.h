#pragma once

#include "../SharedFixture.h"

#include "Objects/tavIcdPickList/IcdPickList.h"
#include "platform/com/OleDate.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/SuperBillAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QLocale>

#include <memory>

// Patient 7 at visit 123 of clinic 44 with user 9 (provider and edit keys held). The server
// keeps ICD pick lists 5 "ASTHMA" (three items, one of them coded on the visit) and 6 "WELL
// CHILD" for the visit, and 8 "OTHER CLINIC" only under "Show All"; a control is made on demand.
class IcdPickListFixture : public SharedFixture
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        host.encounter()->setLocationIEN(44);
        host.user()->setHandle(9);
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        SharedFixture::SetUp();
        lists.bills = {
            {.ien = 5,
             .name = QStringLiteral("ASTHMA"),
             .items = {item("493.90", "501", "ASTHMA NOS", "Asthma", "3", "701", "Asthma, unspecified"),
                       item("786.2", "502", "COUGH", "", "1", "702", "Cough"),
                       item("477.9", "503", "ALLERGIC RHINITIS", "Hay fever", "2", "703", "Allergic rhinitis, cause unspecified")}},
            {.ien = 6, .name = QStringLiteral("WELL CHILD"), .items = {item("V20.2", "601", "ROUTIN CHILD HEALTH EXAM", "Well child", "1", "711", "")}},
            {.ien = 8, .name = QStringLiteral("OTHER CLINIC"), .forVisit = false, .items = {}},
        };
        lists.coded.insert(QStringLiteral("502"), QStringLiteral("9001"));
        lists.install(visit);
    }

    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    // A GETITEMS record: ICD ien, code, name, narrative, frequency 0, rank, item ien, description.
    static QString item(const char *code, const char *ien, const char *name, const char *narrative, const char *rank,
                        const char *itemIen, const char *description)
    {
        return QStringList{QString::fromLatin1(ien), QString::fromLatin1(code), QString::fromLatin1(name),
                           QString::fromLatin1(narrative), QStringLiteral("0"), QString(), QString::fromLatin1(rank),
                           QString::fromLatin1(itemIen), QString::fromLatin1(description)}
            .join(u'^');
    }

    // Initialize and, unless told not to, Show, as the container runs them.
    KepTavIcdPickList::IcdPickList &makeControl(bool show = true)
    {
        control = std::make_unique<KepTavIcdPickList::IcdPickList>();
        control->resize(800, 300);
        control->Initialize();
        if (show)
            control->Show();
        return *control;
    }

    QStringList texts() const
    {
        QStringList out;
        for (int row = 0; row < control->lstItems->count(); ++row)
            out << control->lstItems->item(row)->text();
        return out;
    }
    // The entries' checks, top to bottom, as "1" and "0".
    QString checks() const
    {
        QString out;
        for (int row = 0; row < control->lstItems->count(); ++row)
            out += control->lstItems->item(row)->checkState() == Qt::Checked ? u'1' : u'0';
        return out;
    }
    QListWidgetItem *entry(const QString &text) const
    {
        const QList<QListWidgetItem *> found = control->lstItems->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The user's click on the entry's box.
    void toggle(const QString &text)
    {
        QListWidgetItem *e = entry(text);
        ASSERT_NE(e, nullptr) << text.toStdString();
        e->setCheckState(e->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    int itemLoads() const { return visit.countOf(QStringLiteral("TAVICDPR GETITEMS")); }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers server{visit};
    zv::testkit::SuperBillAnswers lists{zv::testkit::SuperBillAnswers::icdPickLists()};
    std::unique_ptr<KepTavIcdPickList::IcdPickList> control;
};
