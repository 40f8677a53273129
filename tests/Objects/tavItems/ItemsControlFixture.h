#pragma once

#include "../forms/FakeDateControl.h"

#include "common/components/ItemsClassIds.h"
#include "common/components/_tavItems.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/SuperBillAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The built super-bill control, created by its class name in a window of a fake host whose
// server holds super-bills 5 "WELL CHILD" (for the visit) and 6 "URGENT CARE" (only with
// Show All). The patient (7) is a woman of 40, the visit 900 at location 12, the user 42.
// The visit fixture answers the rest of the visit's procedures.
class ItemsControlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::shared_ptr<zv::com::ComponentLibrary> library =
            zv::com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVITEMS_FILE));
        for (const zv::com::LibraryClass &c : library->classes())
            zv::com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);

        host.patient()->setDFN(7);
        host.patient()->setAge(40.5);
        host.patient()->setSex(QStringLiteral("F"));
        host.encounter()->setVisitIEN(900);
        host.encounter()->setLocationIEN(12);
        host.user()->setHandle(42);
        zv::testkit::SuperBillAnswers::Bill well;
        well.ien = 5;
        well.name = QStringLiteral("WELL CHILD");
        // CPT ien, code, short name, item name, frequency, visit entry, charge, rank, item ien, -, description.
        well.items = {QStringLiteral("51^99392^PREV VISIT^Well child visit^4^^85^1^301^^Preventive visit, age 1-4"),
                      QStringLiteral("52^90700^DTAP^^0^^^3^302^^Diphtheria, tetanus, pertussis vaccine"),
                      QStringLiteral("53^90707^MMR^Mmr vaccine^2^^12.5^2^303^^Measles, mumps, rubella vaccine")};
        zv::testkit::SuperBillAnswers::Bill urgent;
        urgent.ien = 6;
        urgent.name = QStringLiteral("URGENT CARE");
        urgent.forVisit = false;
        urgent.items = {QStringLiteral("60^99283^ER VISIT^^1^^^1^601^^Emergency visit")};
        answers.bills = {well, urgent};
        answers.coded.insert(QStringLiteral("53"), QStringLiteral("6999"));

        answers.install(visit);
        layout = new QVBoxLayout(&window);
    }

    void TearDown() override
    {
        site.terminate();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
    }

    // Creates and shows the control as the host does.
    void create()
    {
        QWidget *widget = site.create(zv::itemsids::tavItemsProgId(), &window);
        ASSERT_NE(widget, nullptr);
        layout->addWidget(widget);
        window.resize(900, 300);
        window.show();
        site.show();
        control = site.as<zv::_tavItems>();
        lstCat = widget->findChild<QListWidget *>(QStringLiteral("lstCat"));
        lstItems = widget->findChild<QListWidget *>(QStringLiteral("lstItems"));
        ASSERT_TRUE(control && lstCat && lstItems);
    }

    template <class T = QWidget>
    T *child(const char *name) const
    {
        T *w = site.widget() ? site.widget()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The items ticked, by their texts.
    QStringList ticked() const
    {
        QStringList out;
        for (int i = 0; i < lstItems->count(); ++i) {
            if (lstItems->item(i)->checkState() == Qt::Checked)
                out << lstItems->item(i)->text();
        }
        return out;
    }
    QListWidgetItem *itemNamed(const QString &text) const
    {
        const auto found = lstItems->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // What the user does: makes the entry current and clicks its check box.
    void tick(const QString &text)
    {
        QListWidgetItem *item = itemNamed(text);
        ASSERT_NE(item, nullptr) << text.toStdString();
        lstItems->setCurrentItem(item);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    QStringList logOf(const QString &action) const
    {
        QStringList out;
        for (const QString &line : answers.log) {
            if (line.startsWith(action + QLatin1Char(' ')))
                out << line.mid(action.size() + 1);
        }
        return out;
    }
    zv::testkit::FakeSession &session() { return *host.session(); }

    zv::testkit::FakeHost host;
    zv::testkit::ScriptedPrompts prompts;
    zv::testkit::VisitFixture visit{*host.session()};
    zv::testkit::SuperBillAnswers answers;
    QString &securityReply = visit.securityReply;
    QHash<QString, QString> &params = visit.userParams;
    QStringList &saved = visit.savedParams;
    FakeDateClass dates; // for the vaccination form
    QWidget window;
    QVBoxLayout *layout = nullptr;
    zv::com::OleControlSite site;
    std::shared_ptr<zv::_tavItems> control;
    QListWidget *lstCat = nullptr;
    QListWidget *lstItems = nullptr;
};
