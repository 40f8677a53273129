#pragma once

#include "common/components/DateClassIds.h"
#include "common/components/_tavZvDat.h"
#include "common/components/tavZvDatSink.h"
#include "common/session/zvInit.h"
#include "platform/com/EventConnection.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// The built date control hosted by ProgID in a window, with a sink that logs its events
// ("NewDateEntered 01/05/2024": the value at that moment). The clock reads 15 January 2024.
class DateControlFixture : public ::testing::Test
{
public:
    // The refusal of a text that is no date, as boxes() lists it: it says how a date is typed.
    static QString invalidDate(bool exactOnly = true)
    {
        return QStringLiteral("Invalid Date: Date entered is invalid.\n\nType the date as ")
             + (exactOnly ? QStringLiteral("month/day/year, such as 12/25/2024")
                          : QStringLiteral("month/day/year (12/25/2024), month/year (12/2024) or a year (2024)"))
             + QStringLiteral(", or pick it with the \"...\" button.");
    }

protected:
    struct Hosted
    {
        zv::com::OleControlSite site;
        std::shared_ptr<zv::_tavZvDat> control;
        std::shared_ptr<zv::tavZvDatSink> sink = std::make_shared<zv::tavZvDatSink>();
        zv::com::EventConnection connection;
        QLineEdit *txtDate = nullptr;
        QPushButton *cmdDate = nullptr;
    };

    void SetUp() override
    {
        zv::ReleaseAll();
        zv::testkit::registerDateControl();
        layout = new QVBoxLayout(&window);
        date = host();
    }

    void TearDown() override { zv::ReleaseAll(); }

    // One more control in the window; its ReferenceDate handler answers referenceDate.
    std::unique_ptr<Hosted> host()
    {
        auto hosted = std::make_unique<Hosted>();
        QWidget *widget = hosted->site.create(zv::dateids::tavZvDatProgId(), &window);
        layout->addWidget(widget);
        hosted->site.show();
        hosted->control = hosted->site.as<zv::_tavZvDat>();
        hosted->txtDate = widget->findChild<QLineEdit *>(QStringLiteral("txtDate"));
        hosted->cmdDate = widget->findChild<QPushButton *>(QStringLiteral("cmdDate"));
        std::weak_ptr<zv::_tavZvDat> control = hosted->control;
        hosted->sink->setOnChange([this] { events << QStringLiteral("Change"); });
        hosted->sink->setOnNewDateEntered([this, control] {
            if (auto c = control.lock())
                events << QStringLiteral("NewDateEntered ") + c->Value();
        });
        hosted->sink->setOnReferenceDate([this](zv::TDateTime &refDate) {
            events << QStringLiteral("ReferenceDate");
            refDate = referenceDate;
        });
        hosted->connection.connect(hosted->site.control(), hosted->sink);
        return hosted;
    }

    // The message boxes shown, as "caption: text", and the check that each had the error icon.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto &shown : prompts.shown()) {
            if (shown.kind != QLatin1String("message"))
                continue;
            EXPECT_EQ(shown.flags, unsigned(zv::ui::MB_OK | zv::ui::MB_ICONERROR)) << shown.text.toStdString();
            out << shown.caption + QStringLiteral(": ") + shown.text;
        }
        return out;
    }
    QStringList newDates() const { return events.filter(QStringLiteral("NewDateEntered")); }
    zv::testkit::FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(9, 0))};
    zv::testkit::ScriptedPrompts prompts;
    QWidget window;
    QVBoxLayout *layout = nullptr;
    QStringList events;
    zv::TDateTime referenceDate;
    std::unique_ptr<Hosted> date;
};
