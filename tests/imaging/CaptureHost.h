#pragma once

#include "common/dates/DateFunctions.h"
#include "imaging/capture/TfraParamsBase.h"
#include "testkit/TestFiles.h"
#include "testkit/broker/ServerDates.h"
#include "tests/imaging/ImagingShare.h"
#include "tests/imaging/RecordEntries.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

// The capture pages' tests: the imaging server and share, a server day of 5 January 2024
// 10:30, image files in a temporary folder, and new image records filed under /share/2024/.
class CaptureHost : public ImagingShare
{
protected:
    void SetUp() override
    {
        ImagingShare::SetUp();
        previousDeleteFiles = zvImaging70::TfraParamsBase::DeleteFilesAfterImport();
        zvImaging70::TfraParamsBase::SetDeleteFilesAfterImport(false);
        host.session()->setServerNow(zv::TDateTime::fromDate(QDate(2024, 1, 5), QTime(10, 30)).value());
        imaging.addImageReply = recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"));
        imaging.typedDates = {{QStringLiteral("T"), QStringLiteral("3240105")},
                              {QStringLiteral("1/7/2024"), QStringLiteral("3240107")},
                              {QStringLiteral("05-Jan-2024"), QStringLiteral("3240105")},
                              {QStringLiteral("02-Jan-2024"), QStringLiteral("3240102")},
                              {QStringLiteral("07-Jan-2024"), QStringLiteral("3240107")}};
    }
    void TearDown() override
    {
        QLocale::setDefault(previousLocale);
        zvImaging70::TfraParamsBase::SetDeleteFilesAfterImport(previousDeleteFiles);
        ImagingShare::TearDown();
    }

    // "ien^folder^file" of a new record in /share/2024/ (or another folder of the share).
    QString recordReply(const QString &ien, const QString &file, const QString &folder = QStringLiteral("/share/2024/")) const
    {
        return ien + QLatin1Char('^') + share.url(folder) + QLatin1Char('^') + file;
    }
    // The last box shown ends as given: what stands after a failed step.
    void expectLastBoxEndsWith(const QString &tail) const
    {
        ASSERT_FALSE(prompts.messages().isEmpty());
        EXPECT_TRUE(prompts.messages().last().endsWith(tail)) << qPrintable(prompts.messages().last());
    }
    // The date boxes' text read as the server reads it, on the server day of 5 January 2024
    // 10:30, in place of the table of typedDates; what they show is in English.
    void readDatesAsTheServer()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        visit.on(QStringLiteral("XANQMRPC STRTODAT"), [](const zv::testkit::FakeCall &call) {
            const auto params = call.params.array();
            const QString text = params->at(params->lowerBound()).toString();
            const QString flags = params->at(params->lowerBound() + 1).toString();
            return zv::testkit::FakeReply::text(
                zv::testkit::parseServerDate(text, flags, QDateTime(QDate(2024, 1, 5), QTime(10, 30))));
        });
    }
    // A picture file in the test folder.
    QString imageFile(const QString &name, int w = 320, int h = 240)
    {
        const QString path = dir.filePath(name);
        zv::testkit::writeFile(path, name.endsWith(QLatin1String(".png")) ? zvImaging70::samples::png(w, h)
                                                                            : zvImaging70::samples::jpeg(w, h));
        return path;
    }
    // Waits until the frame's save is possible (thumbnails and abstracts made).
    static bool saveEnabled(zvImaging70::TfraParamsBase &frame)
    {
        return zv::testkit::waitFor([&] { return frame.btnCommit->isEnabled(); }, 20000);
    }
    static bool allDataLoaded(zvImaging70::TfraParamsBase &frame)
    {
        return zv::testkit::waitFor([&] { return frame.AllDataLoaded(); }, 20000);
    }
    // The lines of every "MAGGADDIMAGE" list, each without its leading ".X" entry.
    QStringList addImageCalls() const
    {
        QStringList out;
        for (const QStringList &lines : imaging.addedImages)
            out << lines.join(QLatin1Char('|'));
        return out;
    }
    // The paths the share took by PUT, in order, once count of them are logged.
    QStringList puts(int count = 2)
    {
        const auto requests = [this] {
            QStringList out;
            for (const QString &line : share.accessLog()) {
                if (line.contains(QLatin1String("\"PUT ")) && !line.contains(QLatin1String("\" 401 ")))
                    out << line.section(QLatin1Char('"'), 1, 1).section(QLatin1Char(' '), 1, 1);
            }
            return out;
        };
        EXPECT_TRUE(zv::testkit::waitFor([&] { return requests().size() >= count; }));
        return requests();
    }
    QStringList firedNames() const
    {
        QStringList out;
        for (const auto &[name, data] : host.session()->firedEvents())
            out << name;
        return out;
    }

    // What a frame reports to its window while it saves.
    struct ProgressLog : zvImaging70::ICaptureProgress
    {
        void StartProgress() override { steps << QStringLiteral("start"); }
        void UpdateProgress(const QString &Message, int Position, int Maximum) override
        {
            steps << QStringLiteral("%1 %2/%3").arg(Message).arg(Position).arg(Maximum);
            if (OnUpdate)
                OnUpdate(Message);
        }
        void EndProgress() override { steps << QStringLiteral("end"); }
        QStringList steps;
        // Runs at each step, as the host might between two calls of the save.
        std::function<void(const QString &Message)> OnUpdate;
    };

    QTemporaryDir dir;
    bool previousDeleteFiles = true;
    QLocale previousLocale;
};

