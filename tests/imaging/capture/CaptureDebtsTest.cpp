#include "imaging/capture/CaptureDebts.h"

#include "common/mstrings/MFunctions.h"
#include "controls/dates/TzvDateBox.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/TfraParamsAdmin.h"
#include "imaging/capture/TfraParamsPhoto.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "testkit/UserInput.h"
#include "tests/imaging/CaptureHost.h"
#include "tests/imaging/HeldShare.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using namespace zvImaging70;
using namespace capture;

namespace {

// What the capture window owes, across runs of the program: each run is a capture window of
// its own, and between two runs the process forgets all it held, as a restart does; only the
// state folder (a private one) and the server's records stay.
class CaptureDebts : public CaptureHost
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        previousState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
        CaptureHost::SetUp();
        host.site()->setDomainName(QStringLiteral("demo.zovanti.test"));
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imaging.keepsRecords = true;
        imaging.userKeys = {QStringLiteral("MAGCAP ADMIN"), QStringLiteral("MAGCAP TIU"), QStringLiteral("MAGCAP PHOTOID")};
        imaging.categories = {QStringLiteral("Consent^8^ADMIN"), QStringLiteral("Insurance card^9^ADMIN")};
    }
    void TearDown() override
    {
        closeWindow();
        CaptureHost::TearDown();
        qputenv("XDG_STATE_HOME", previousState);
    }
    static void closeWindow()
    {
        delete TfrmImageCapture::CaptureWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The program ends and starts again: its window and everything it held in memory go.
    void restart()
    {
        closeWindow();
        ASSERT_TRUE(zv::testkit::waitFor([] { return TWebDavThread::RunningDownloads() == 0; }, 20000));
        zv::ReleaseAll();
        ForgetCaptureDebts();
        ResetImagingCaches();
    }
    static TfrmImageCapture &window()
    {
        TfrmImageCapture *w = TfrmImageCapture::CaptureWindow();
        EXPECT_TRUE(w);
        return *w;
    }
    // The state file's entries as written.
    static QJsonArray entries()
    {
        QFile file(CaptureDebtsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("entries")).toArray();
    }
    static QString mode(const QString &path)
    {
        struct stat st{};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return {};
        return QString::number(st.st_mode & 0777, 8);
    }
    // The General page's image of the category chosen, ready to save.
    void addConsent()
    {
        auto *admin = qobject_cast<TfraParamsAdmin *>(window().ParamsFrame);
        ASSERT_TRUE(admin);
        admin->cboCategory->SetItemIndex(admin->cboCategory->Items().indexOf(QStringLiteral("8^Consent")));
        admin->cboCategoryChange();
        window().ImageFileSelected(imageFile(QStringLiteral("consent.jpg")));
        ASSERT_TRUE(saveEnabled(*admin));
        ASSERT_EQ(admin->GetCurrentItem()->Description, QStringLiteral("Consent"));
    }
    // The patient's photo, image 77 on the share; a new photo's filing makes image 5100.
    void photoOnFile()
    {
        put(QStringLiteral("photo.jpg"), samples::jpeg(200, 260));
        imaging.patientImages = {record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                                        {{5, QStringLiteral("Patient Photo - Jan 2,2024")}, {6, QStringLiteral("3240102")},
                                         {8, QStringLiteral("PHOTO ID")}, {9, QStringLiteral("Jan 2,2024")}})};
        imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"))};
    }
    // The capture window opened on the photo page, the stored photo shown and its date changed
    // to 7 January 2024: ready to save. Photo is null when it is not.
    void redatePhoto(TfraParamsPhoto *&Photo)
    {
        Photo = nullptr;
        TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
        auto *photo = qobject_cast<TfraParamsPhoto *>(window().ParamsFrame);
        ASSERT_TRUE(photo);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !photo->Downloading() && photo->AllDataLoaded(); }, 20000));
        ASSERT_TRUE(zv::testkit::activate(&window()));
        photo->edtDate->setFocus();
        photo->edtDate->selectAll();
        QTest::keyClicks(photo->edtDate, QStringLiteral("1/7/2024"));
        photo->edtDescription->setFocus();
        ASSERT_TRUE(saveEnabled(*photo));
        Photo = photo;
    }
    QStringList photos() const
    {
        QStringList out;
        for (const QString &line : imaging.patientImages) {
            if (zv::Piece(line, u'^', 8) == QLatin1String("PHOTO ID"))
                out << zv::Piece(line, u'^', 2);
        }
        return out;
    }

    QTemporaryDir state;
    QByteArray previousState;
};

} // namespace

// A Consent image whose filing reply and read-back are both lost: the debt is in the state file
// before the box closes; after a restart the window's opening finds the record the filing made
// without its picture and deletes it, and the next save files the document once, whole.
TEST_F(CaptureDebts, ALostFilingIsSettledWhenTheWindowOpensAfterARestart)
{
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    imaging.addImageReplies = {recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG")),
                               recordReply(QStringLiteral("5002"), QStringLiteral("QUN5002.JPG"))};
    TfrmImageCapture::Execute();
    addConsent();
    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
    failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
    prompts.answer(zv::ui::IDOK, QStringLiteral("it cannot be told whether \"Consent\" was filed. The next save looks for it "
                                                "first, and files no second record. Not sent until that is known: the upload "
                                                "of its picture."))
        .during([] {
            // Kept before the user is told: a program killed now still owes it.
            const QJsonArray kept = entries();
            ASSERT_EQ(kept.size(), 1);
            const QJsonObject entry = kept.at(0).toObject();
            EXPECT_EQ(entry.value(QStringLiteral("server")).toString(), QStringLiteral("DEMO.ZOVANTI.TEST"));
            EXPECT_EQ(entry.value(QStringLiteral("user")).toInt(), 9);
            EXPECT_EQ(entry.value(QStringLiteral("patient")).toInt(), 42);
            const QJsonArray unsettled = entry.value(QStringLiteral("unsettled")).toArray();
            ASSERT_EQ(unsettled.size(), 1);
            EXPECT_EQ(unsettled.at(0).toObject().value(QStringLiteral("description")).toString(), QStringLiteral("Consent"));
            EXPECT_EQ(mode(CaptureDebtsFile()), QStringLiteral("600"));
            EXPECT_EQ(mode(CaptureStateFolder()), QStringLiteral("700"));
        });
    QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5001"})); // filed, without its picture

    restart();
    answers.restore();
    prompts.answer(zv::ui::IDOK, QStringLiteral("Earlier image saves for FIRST,PATIENT left work on the server, now settled:"
                                                "\r\n\r\n\"Consent\" was filed without its picture (its reply was lost); its "
                                                "record (5001) was deleted again."));
    TfrmImageCapture::Execute();
    EXPECT_EQ(imaging.deletedImages, QStringList({"5001"}));
    EXPECT_TRUE(imaging.patientImages.isEmpty());
    EXPECT_TRUE(entries().isEmpty()); // nothing is owed any more

    addConsent();
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5002"}));
    EXPECT_EQ(share.file(QStringLiteral("/share/2024/QUN5002.JPG")), samples::jpeg(320, 240));
    EXPECT_EQ(imaging.addedImages.size(), 2);

    // A third run owes nothing, and says nothing.
    restart();
    TfrmImageCapture::Execute();
    EXPECT_EQ(imaging.deletedImages, QStringList({"5001"}));
}

// A photo update whose old photo's delete is refused: after a restart the old photo (and only
// it: the record of that number is checked to be the one owed) is deleted when the window
// opens for its patient; another patient's window leaves it alone.
TEST_F(CaptureDebts, ARefusedPhotoDeleteIsSettledAfterARestartForItsPatientOnly)
{
    const QString stored = record(QStringLiteral("77"), QStringLiteral("photo.jpg"),
                                  {{5, QStringLiteral("Patient Photo - Jan 2,2024")}, {6, QStringLiteral("3240102")},
                                   {8, QStringLiteral("PHOTO ID")}, {9, QStringLiteral("Jan 2,2024")}});
    const struct
    {
        const char *name;
        QString onFile; // the server's record 77 at the second run
        QString told;
        QStringList deleted;
    } rows[] = {
        {"the same photo", stored,
         QStringLiteral("now settled:\r\n\r\nThe previous photo (image 77), which a photo update replaced and could not delete "
                        "then, was deleted."),
         {"77"}},
        {"another record of that number", record(QStringLiteral("77"), QStringLiteral("other.jpg"),
                                                  {{5, QStringLiteral("Insurance card")}, {8, QStringLiteral("ADMIN")}}),
         QStringLiteral("now settled:\r\n\r\nImage 77 on file now is another record than the photo owed a delete: it was "
                        "left alone, and nothing is owed for it."),
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ResetCaptureDebts();
        host.patient()->setDFN(42);
        put(QStringLiteral("photo.jpg"), samples::jpeg(200, 260));
        imaging.patientImages = {stored};
        imaging.deletedImages.clear();
        imaging.deleteReply = QStringLiteral("0^Record in use");
        imaging.addImageReplies = {recordReply(QStringLiteral("5100"), QStringLiteral("QUN5100.JPG"))};
        TfraParamsPhoto *photo = nullptr;
        redatePhoto(photo);
        ASSERT_TRUE(photo);
        prompts.answer(zv::ui::IDOK, QStringLiteral("the previous photo could not be deleted: Record in use"));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        photo->actCommitExecute();
        EXPECT_EQ(photos(), QStringList({"77", "5100"}));

        // The next run, for another patient first: nothing of the first's is settled or told.
        restart();
        imaging.deleteReply = QStringLiteral("1");
        imaging.deletedImages.clear(); // the refused try is logged too
        host.patient()->setDFN(43);
        TfrmImageCapture::Execute();
        EXPECT_TRUE(imaging.deletedImages.isEmpty());
        closeWindow();

        // Then the first patient's window: the photo owed a delete goes, if it is still it.
        host.patient()->setDFN(42);
        imaging.patientImages.replace(0, row.onFile);
        prompts.answer(zv::ui::IDOK, row.told);
        TfrmImageCapture::Execute();
        EXPECT_EQ(imaging.deletedImages, row.deleted);
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        closeWindow();
    }
}

// A new photo whose filing reply and read-back are both lost is never called kept: the
// patient's photo now answers with the new record, without its picture. The next opening of
// the window, after a restart, deletes that record, and the page shows the stored photo again.
TEST_F(CaptureDebts, APhotoWhoseFilingIsUnknownIsTakenBackAtTheNextOpening)
{
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    photoOnFile();
    TfraParamsPhoto *photo = nullptr;
    redatePhoto(photo);
    ASSERT_TRUE(photo);
    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
    failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
    prompts.answer(zv::ui::IDOK, QStringLiteral("If it was, the patient's photo shows it, without its picture, until it is "
                                                "deleted again; the stored photo was not deleted."));
    photo->actCommitExecute();
    EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("kept"))) << qPrintable(prompts.messages().last());
    EXPECT_EQ(zv::Piece(GetPatientPhotoDetails(42), u'^', 2), QStringLiteral("5100")); // what the photo tile shows

    restart();
    answers.restore();
    prompts.answer(zv::ui::IDOK, QStringLiteral("its record (5100) was deleted again."));
    TfrmImageCapture::Execute(fmPatPhoto, QString(), {});
    photo = qobject_cast<TfraParamsPhoto *>(window().ParamsFrame);
    ASSERT_TRUE(photo);
    EXPECT_EQ(imaging.deletedImages, QStringList({"5100"}));
    EXPECT_EQ(photos(), QStringList({"77"}));
    EXPECT_EQ(zv::Piece(photo->PhotoDetails(), u'^', 2), QStringLiteral("77"));
    EXPECT_TRUE(entries().isEmpty());
}

// Debts are read for the server, user and patient they arose for only; a session whose site
// names no server writes none.
TEST_F(CaptureDebts, TheStateFileServesItsServerUserAndPatientOnly)
{
    PatientDebts &debts = CaptureDebtsOf(42);
    debts.owedPhotos.push_back({QStringLiteral("77"), QStringLiteral("Record in use"), QString()});
    KeepCaptureDebts(42);
    const struct
    {
        const char *name;
        QString domain;
        int user;
        int patient;
        bool owes;
    } rows[] = {
        {"the same, the domain written otherwise", QStringLiteral(" DEMO.zovanti.TEST "), 9, 42, true},
        {"another server", QStringLiteral("other.zovanti.test"), 9, 42, false},
        {"another user", QStringLiteral("demo.zovanti.test"), 10, 42, false},
        {"another patient", QStringLiteral("demo.zovanti.test"), 9, 43, false},
        {"a site without a domain", QString(), 9, 42, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        zv::ReleaseAll();
        ForgetCaptureDebts();
        host.site()->setDomainName(row.domain);
        host.user()->setHandle(row.user);
        EXPECT_EQ(!CaptureDebtsOf(row.patient).empty(), row.owes);
        EXPECT_EQ(CaptureDebtsOf(row.patient).earlier, row.owes);
    }
    // Nothing written without a server to name: the first's stays as it was.
    CaptureDebtsOf(42).left.push_back({QStringLiteral("5001"), QString(), QString(), {}, {}});
    KeepCaptureDebts(42);
    ASSERT_EQ(entries().size(), 1);
    EXPECT_TRUE(entries().at(0).toObject().value(QStringLiteral("left")).toArray().isEmpty());
    EXPECT_TRUE(TakeCaptureDebtsProblem().isEmpty());
}

// A state file that is damaged, of another format, or not the user's own is never acted on:
// it is set aside, the window that opens says so, and what is owed next is written anew.
TEST_F(CaptureDebts, AnUnreadableOrForeignStateFileIsSetAsideWithAMessage)
{
    const QByteArray valid = QJsonDocument(QJsonObject{
        {QStringLiteral("format"), QStringLiteral("zvImaging capture debts")},
        {QStringLiteral("version"), 1},
        {QStringLiteral("entries"),
         QJsonArray{QJsonObject{{QStringLiteral("server"), QStringLiteral("DEMO.ZOVANTI.TEST")},
                                {QStringLiteral("user"), 9},
                                {QStringLiteral("patient"), 42},
                                {QStringLiteral("owedPhotos"),
                                 QJsonArray{QJsonObject{{QStringLiteral("ien"), QStringLiteral("77")}}}}}}}})
                                 .toJson();
    QTemporaryDir elsewhere;
    const struct
    {
        const char *name;
        std::function<void(const QString &File)> write;
        QString why;
    } rows[] = {
        {"not JSON", [](const QString &file) { zv::testkit::writeFile(file, "{\"entries\": [ {"); }, QStringLiteral("cannot be read")},
        {"JSON of another program",
         [](const QString &file) { zv::testkit::writeFile(file, "{\"format\": \"notes\", \"entries\": []}"); },
         QStringLiteral("is not one this program writes")},
        {"a later version",
         [&](const QString &file) { zv::testkit::writeFile(file, QByteArray(valid).replace("\"version\": 1", "\"version\": 2")); },
         QStringLiteral("is not one this program writes")},
        {"writable by others",
         [&](const QString &file) {
             zv::testkit::writeFile(file, valid);
             ::chmod(QFile::encodeName(file).constData(), 0666);
         },
         QStringLiteral("is not a file of this user's own")},
        {"a link to another file",
         [&](const QString &file) {
             const QString target = elsewhere.filePath(QStringLiteral("debts.json"));
             zv::testkit::writeFile(target, valid);
             QFile::link(target, file);
         },
         QStringLiteral("is not a file of this user's own")},
        {"a record number that is none",
         [&](const QString &file) { zv::testkit::writeFile(file, QByteArray(valid).replace("\"77\"", "\"77;K\"")); }, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ResetCaptureDebts();
        QDir().mkpath(CaptureStateFolder());
        row.write(CaptureDebtsFile());
        if (!row.why.isEmpty())
            prompts.answer(zv::ui::IDOK, QStringLiteral("It was ignored and set aside as ") + CaptureDebtsFile()
                                             + QStringLiteral(".unread."));
        TfrmImageCapture::Execute();
        if (!row.why.isEmpty())
            EXPECT_TRUE(prompts.messages().value(prompts.messages().size() - 1).contains(row.why))
                << qPrintable(prompts.messages().join(u'|'));
        EXPECT_TRUE(CaptureDebtsOf(42).empty());
        EXPECT_TRUE(imaging.deletedImages.isEmpty());
        EXPECT_EQ(QFileInfo::exists(CaptureDebtsFile() + QStringLiteral(".unread")), !row.why.isEmpty());
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        closeWindow();

        // What is owed next is kept in a file of the user's own.
        CaptureDebtsOf(42).owedPhotos.push_back({QStringLiteral("78"), QString(), QString()});
        KeepCaptureDebts(42);
        ASSERT_EQ(entries().size(), 1);
        EXPECT_EQ(mode(CaptureDebtsFile()), QStringLiteral("600"));
        EXPECT_TRUE(QFileInfo(CaptureDebtsFile()).isFile() && !QFileInfo(CaptureDebtsFile()).isSymLink());
        ForgetCaptureDebts();
        zv::ReleaseAll();
    }
}

// Debts of an earlier run for three records, of each kind: the window's opening settles them
// one by one, and each leaves the state file once it is settled, never before. A program that
// ends while the second is settled still owes the second and the third; a delete refused
// keeps its debt alone. The pass reads the patient's list once, not once for each debt.
TEST_F(CaptureDebts, ASettleInterruptedPartWayLeavesTheRestOnFile)
{
    enum Kind { Left, Photo, Filing };
    const QString consent = QStringLiteral("Consent ");
    // What the state file holds for the patient, as "left 5002", "photo 5002", "filing Consent B".
    const auto owed = [] {
        QStringList out;
        for (const QJsonValue &value : entries()) {
            const QJsonObject entry = value.toObject();
            for (const QJsonValue &left : entry.value(QStringLiteral("left")).toArray())
                out << QStringLiteral("left ") + left.toObject().value(QStringLiteral("ien")).toString();
            for (const QJsonValue &photo : entry.value(QStringLiteral("owedPhotos")).toArray())
                out << QStringLiteral("photo ") + photo.toObject().value(QStringLiteral("ien")).toString();
            for (const QJsonValue &filing : entry.value(QStringLiteral("unsettled")).toArray())
                out << QStringLiteral("filing ") + filing.toObject().value(QStringLiteral("description")).toString();
        }
        return out;
    };
    const struct
    {
        const char *name;
        Kind kind;
        bool refuseSecond;     // the second delete is refused, else the program ends during it
        QStringList during;    // what the file holds while the second delete runs
        QStringList after;     // and once the window has settled what it could
    } rows[] = {
        {"left records, the program ends", Left, false, {"left 5002", "left 5003"}, {}},
        {"left records, one refused", Left, true, {"left 5002", "left 5003"}, {"left 5002"}},
        {"photos owed a delete, the program ends", Photo, false, {"photo 5002", "photo 5003"}, {}},
        {"photos owed a delete, one refused", Photo, true, {"photo 5002", "photo 5003"}, {"photo 5002"}},
        {"lost filings, the program ends", Filing, false, {"filing Consent B", "filing Consent C"}, {}},
        // A filing whose record could not be deleted is owed as that record now, which the same
        // pass deletes then.
        {"lost filings, one refused", Filing, true, {"filing Consent B", "filing Consent C"}, {}},
    };
    const zv::testkit::VisitFixture::Handler deletes = visit.handler(QStringLiteral("MAGG IMAGE DELETE"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        ResetCaptureDebts();
        imaging.deletedImages.clear();
        imaging.patientImages.clear();
        PatientDebts &debts = CaptureDebtsOf(42);
        for (const char *letter : {"A", "B", "C"}) {
            const QString ien = QString::number(5001 + int(*letter - 'A'));
            const QString description = consent + QLatin1String(letter);
            // Records filed without their picture (none is on the share).
            imaging.patientImages << record(ien, QStringLiteral("none-") + ien + QStringLiteral(".jpg"), {{5, description}});
            if (row.kind == Left)
                debts.left.push_back({ien, QStringLiteral("Record in use"), QString(), {}, {}});
            else if (row.kind == Photo)
                debts.owedPhotos.push_back({ien, QStringLiteral("Record in use"), QString()});
            else
                debts.unsettled.push_back({description, false, QString(), 3240101, {{QStringLiteral("the short description"), description}},
                                           QString(), {}});
        }
        KeepCaptureDebts(42);
        restart(); // the debts are another run's now

        QStringList during;
        visit.on(QStringLiteral("MAGG IMAGE DELETE"), [&, calls = std::make_shared<int>(0)](const zv::testkit::FakeCall &call) {
            if (++*calls != 2)
                return deletes(call);
            during = owed();
            if (row.refuseSecond)
                return zv::testkit::FakeReply::text(QStringLiteral("0^Record in use"));
            return deletes(call);
        });
        const int readsBefore = visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES"));
        int reads = 0;
        prompts.answer(zv::ui::IDOK, QStringLiteral("Earlier image saves for FIRST,PATIENT left work on the server")).during([&] {
            reads = visit.countOf(QStringLiteral("QUNTMAG PAT IMAGES")) - readsBefore;
        });
        TfrmImageCapture::Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(QStringLiteral(" | ")));
        EXPECT_EQ(during, row.during);
        EXPECT_EQ(owed(), row.after);
        // A refused delete reads the list back to tell whether the record went.
        EXPECT_EQ(reads, row.refuseSecond ? 2 : 1);
        visit.on(QStringLiteral("MAGG IMAGE DELETE"), deletes);
    }
}

// What the state folder could not take when it was owed (the folder could not be made) is
// written once it can, when the capture window goes: closed, or on the host's patient change.
TEST_F(CaptureDebts, WhatTheFolderCouldNotTakeIsWrittenWhenTheWindowGoes)
{
    const struct
    {
        const char *name;
        bool patientChange;
    } rows[] = {{"the window closed", false}, {"the patient changed", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        restart();
        ResetCaptureDebts();
        host.patient()->setDFN(42);
        // The state folder's place is a file for now.
        const QString blocked = state.filePath(QStringLiteral("blocked ") + QLatin1String(row.name));
        zv::testkit::writeFile(blocked, "not a folder");
        qputenv("XDG_STATE_HOME", blocked.toLocal8Bit());
        CaptureDebtsOf(43).owedPhotos.push_back({QStringLiteral("78"), QStringLiteral("Record in use"), QString()});
        KeepCaptureDebts(43);
        EXPECT_FALSE(QFileInfo::exists(CaptureDebtsFile()));
        EXPECT_TRUE(TakeCaptureDebtsProblem().contains(QStringLiteral("cannot be made")));

        // The window for another patient: it settles nothing of patient 43's, and keeps it.
        QFile::remove(blocked);
        TfrmImageCapture::Execute();
        ASSERT_TRUE(TfrmImageCapture::CaptureWindow());
        QPointer<TfrmImageCapture> w = TfrmImageCapture::CaptureWindow();
        if (row.patientChange) {
            host.patient()->setDFN(44);
            host.patient()->fireCommitted();
        } else {
            w->close();
        }
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !w || !w->isVisible(); }));
        ASSERT_EQ(entries().size(), 1);
        const QJsonObject entry = entries().at(0).toObject();
        EXPECT_EQ(entry.value(QStringLiteral("patient")).toInt(), 43);
        EXPECT_EQ(entry.value(QStringLiteral("owedPhotos")).toArray().size(), 1);
        EXPECT_TRUE(imaging.deletedImages.isEmpty());
        qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    }
}

// A photo update replaces the stored photo: that photo is owed its delete in the state file
// while the delete runs, and leaves the file once it is done.
TEST_F(CaptureDebts, TheReplacedPhotoIsOwedOnFileUntilItsDeleteIsDone)
{
    photoOnFile();
    TfraParamsPhoto *photo = nullptr;
    redatePhoto(photo);
    ASSERT_TRUE(photo);
    QStringList owedDuring;
    const zv::testkit::VisitFixture::Handler deletes = visit.handler(QStringLiteral("MAGG IMAGE DELETE"));
    visit.on(QStringLiteral("MAGG IMAGE DELETE"), [&](const zv::testkit::FakeCall &call) {
        for (const QJsonValue &entry : entries()) {
            for (const QJsonValue &owed : entry.toObject().value(QStringLiteral("owedPhotos")).toArray())
                owedDuring << owed.toObject().value(QStringLiteral("ien")).toString();
        }
        return deletes(call);
    });
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    photo->actCommitExecute();
    EXPECT_EQ(owedDuring, QStringList({"77"}));
    EXPECT_EQ(photos(), QStringList({"5100"}));
    EXPECT_TRUE(entries().isEmpty());
}

// A lost filing found whole at the next save is gone on with: it stays owed in the state file
// while its picture is sent (a program that ends meanwhile takes the record back later), and
// leaves the file once the picture is on the share.
TEST_F(CaptureDebts, ALostFilingGoneOnWithStaysOwedUntilItsPictureIsSent)
{
    zvImaging70::testing::HeldShare held({QStringLiteral("PUT")});
    ASSERT_TRUE(held.isRunning());
    const KeptAnswers answers = keepAnswers({QStringLiteral("MAGGADDIMAGE"), QStringLiteral("QUNTMAG PAT IMAGES")});
    imaging.addImageReplies = {QStringLiteral("5001^") + held.url(QStringLiteral("/share/2024/")) + QStringLiteral("^QUN5001.JPG")};
    TfrmImageCapture::Execute();
    addConsent();
    loseReply(QStringLiteral("MAGGADDIMAGE"), true);
    failCall(QStringLiteral("QUNTMAG PAT IMAGES"), false);
    prompts.answer(zv::ui::IDOK, QStringLiteral("it cannot be told whether \"Consent\" was filed."));
    QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
    ASSERT_EQ(entries().size(), 1);

    answers.restore();
    int owedWhileSent = -1;
    // Looked at once the picture's PUT waits on the share, from the loop the upload waits in.
    QTimer sent;
    sent.setInterval(5);
    QObject::connect(&sent, &QTimer::timeout, [&] {
        if (held.waiting() == 0)
            return;
        sent.stop();
        owedWhileSent = entries().isEmpty() ? 0
                                            : int(entries().at(0).toObject().value(QStringLiteral("unsettled")).toArray().size());
        held.release();
    });
    sent.start();
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::mouseClick(window().ParamsFrame->btnCommit, Qt::LeftButton);
    EXPECT_EQ(owedWhileSent, 1);
    EXPECT_EQ(numbers(imaging.patientImages), QStringList({"5001"}));
    EXPECT_EQ(imaging.addedImages.size(), 1);
    EXPECT_TRUE(held.exists(QStringLiteral("/share/2024/QUN5001.JPG")));
    EXPECT_TRUE(entries().isEmpty());
}
