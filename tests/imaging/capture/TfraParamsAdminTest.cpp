#include "imaging/capture/TfraParamsAdmin.h"

#include "controls/dates/TzvDateBox.h"
#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureDebts.h"
#include "testkit/UserInput.h"
#include "tests/imaging/CaptureHost.h"

#include <QDialog>
#include <QTest>

using namespace zvImaging70;
using namespace capture;

namespace {

class ParamsAdmin : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        imaging.categories = {QStringLiteral("Consent^8^ADMIN"), QStringLiteral("Insurance card^9^ADMIN"),
                              QStringLiteral("Lab slip^4^CLIN")};
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        frame = new TfraParamsAdmin(window.get());
        frame->SpecialtyName = QStringLiteral("ADMINDOC");
        frame->Initialize(QString());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        CaptureHost::TearDown();
    }
    void choose(const QString &category)
    {
        // As a choice in the drop-down reports it.
        frame->cboCategory->SetItemIndex(frame->cboCategory->Items().indexOf(category));
        frame->cboCategoryChange();
    }
    void typeDate(const QString &text)
    {
        // A form shown and closed (Capture Complete) may have taken the activation.
        EXPECT_TRUE(zv::testkit::activate(window.get()));
        frame->edtDate->setFocus();
        frame->edtDate->selectAll();
        QTest::keyClicks(frame->edtDate, text);
        frame->edtDescription->setFocus();
    }
    TImageItem *addReady(const QString &name)
    {
        frame->AddImage(imageFile(name));
        EXPECT_TRUE(allDataLoaded(*frame));
        return frame->GetCurrentItem();
    }

    std::unique_ptr<QWidget> window;
    TfraParamsAdmin *frame = nullptr;
};

} // namespace

TEST_F(ParamsAdmin, TheCategoriesAreThoseOfTheClass)
{
    EXPECT_EQ(frame->cboCategory->Items(), QStringList({"8^Consent", "9^Insurance card"}));
    choose(QStringLiteral("9^Insurance card"));
    EXPECT_EQ(frame->Category(), QStringLiteral("Insurance card^9^ADMIN"));
    // No image yet: the description box shows the category's name.
    frame->Initialize(QString());
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Insurance card"));
}

TEST_F(ParamsAdmin, ADocumentIsFiledWithItsCategoryAndDate)
{
    choose(QStringLiteral("8^Consent"));
    auto *item = static_cast<TAdminImageItem *>(addReady(QStringLiteral("consent.jpg")));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Description, QStringLiteral("Consent"));
    EXPECT_EQ(item->Category, QStringLiteral("Consent^8^ADMIN"));
    EXPECT_EQ(item->ProcedureName, QStringLiteral("ADMIN"));
    EXPECT_EQ(item->DateText, QString()); // no date entered yet
    typeDate(QStringLiteral("1/7/2024"));
    EXPECT_EQ(item->FMDate, QStringLiteral("3240107"));
    EXPECT_EQ(item->DateText, QStringLiteral("Jan 7,2024"));
    EXPECT_EQ(frame->edtDate->text(), QStringLiteral("07-Jan-2024")); // shown as the box shows dates
    ASSERT_TRUE(saveEnabled(*frame));

    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_EQ(imaging.addedImages.at(0), common(QStringLiteral("ADMIN"), QStringLiteral("Jan 7,2024"), QStringLiteral("Consent"))
                                             + QStringList{entry(QStringLiteral("DESCCAT"), QStringLiteral("100^8"))}
                                             + single(QStringLiteral("JPEG")));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.ADMINDOC"}));
    // The frame's own category and date stay for the next document.
    EXPECT_EQ(frame->Category(), QStringLiteral("Consent^8^ADMIN"));
    auto *next = static_cast<TAdminImageItem *>(addReady(QStringLiteral("next.jpg")));
    EXPECT_EQ(next->DateText, QStringLiteral("Jan 07,2024"));
}

// The general page's date box takes a date with a time as the photo's does: the day is filed
// and shown, and the shown text saves.
TEST_F(ParamsAdmin, ADateWithATimeSavesItsDay)
{
    readDatesAsTheServer();
    const struct
    {
        const char *typed;
        const char *shown;
        const char *filed;
    } rows[] = {
        {"T-1@14:00", "04-Jan-2024", "Jan 4,2024"},
        {"T@2PM", "05-Jan-2024", "Jan 5,2024"},
        {"12/15/2026 14:00", "15-Dec-2026", "Dec 15,2026"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        imaging.addedImages.clear();
        ASSERT_TRUE(addReady(QStringLiteral("scan.jpg")));
        typeDate(QString::fromLatin1(row.typed));
        EXPECT_EQ(frame->edtDate->text(), QString::fromLatin1(row.shown));
        ASSERT_TRUE(saveEnabled(*frame));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        ASSERT_EQ(imaging.addedImages.size(), 1);
        EXPECT_TRUE(imaging.addedImages.at(0).contains(
            entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^") + QString::fromLatin1(row.filed))));
    }
}

TEST_F(ParamsAdmin, ACategoryChangeRenamesItInsideTheDescription)
{
    const struct
    {
        const char *typed;
        const char *after;
    } rows[] = {
        {"Consent", "Insurance card"},
        {"Consent form, Consent copy", "Insurance card form, Insurance card copy"},
        {"consent signed", "consent signed"}, // letter case counts
        {"Signed paper", "Signed paper"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        choose(QStringLiteral("8^Consent"));
        prompts.answer(zv::ui::IDYES, QStringLiteral("replace the existing image")).optional();
        TImageItem *item = addReady(QStringLiteral("doc.jpg"));
        frame->edtDescription->setText(QString::fromLatin1(row.typed));
        choose(QStringLiteral("9^Insurance card"));
        EXPECT_EQ(item->Description, QString::fromLatin1(row.after));
        EXPECT_EQ(frame->edtDescription->text(), QString::fromLatin1(row.after));
        EXPECT_EQ(frame->lvThumbs->item(0)->text(), QString::fromLatin1(row.after));
        EXPECT_EQ(static_cast<TAdminImageItem *>(item)->Category, QStringLiteral("Insurance card^9^ADMIN"));
        frame->ClearItems();
    }
}

TEST_F(ParamsAdmin, ASecondFileAsksToReplaceTheFirst)
{
    addReady(QStringLiteral("first.jpg"));
    EXPECT_EQ(frame->Item(0)->Description, QStringLiteral("Document #1"));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to replace the existing image?"));
    frame->AddImage(imageFile(QStringLiteral("second.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    EXPECT_TRUE(frame->Item(0)->FileName.endsWith(QLatin1String("first.jpg")));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to replace the existing image?"));
    frame->AddImage(dir.filePath(QStringLiteral("second.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    EXPECT_TRUE(frame->Item(0)->FileName.endsWith(QLatin1String("second.jpg")));
}

TEST_F(ParamsAdmin, AFilingFailureNamesTheDocument)
{
    addReady(QStringLiteral("doc.jpg"));
    ASSERT_TRUE(saveEnabled(*frame));
    imaging.addImageReply = QStringLiteral("0^Category inactive");
    prompts.answer(zv::ui::IDOK, QStringLiteral("An error occurred while filing document\r\n\r\nCategory inactive"));
    frame->actCommitExecute();
    EXPECT_EQ(frame->ItemCount(), 1);
    EXPECT_TRUE(frame->Modified());
}

TEST_F(ParamsAdmin, ATypedDateAndAClickOnSaveFileTheTypedDate)
{
    addReady(QStringLiteral("doc.jpg"));
    ASSERT_TRUE(saveEnabled(*frame));
    frame->edtDate->setFocus();
    QTest::keyClicks(frame->edtDate, QStringLiteral("1/7/2024"));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^Jan 7,2024"))));
}

// A typed text that is no date is refused as the photo page refuses it, whether the box was
// left first or Save clicked at once; an empty date is no error (the record takes the server's
// date, as the page has always filed a document with none entered).
TEST_F(ParamsAdmin, ADateThatIsNoDateStopsTheSaveWithTheFocusInTheBox)
{
    const struct
    {
        const char *name;
        bool leftFirst;
    } rows[] = {
        {"the box left, then Save", true},
        {"typed and Save clicked at once", false},
    };
    addReady(QStringLiteral("undated.jpg"));
    ASSERT_TRUE(saveEnabled(*frame));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 1);
    EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^"))));

    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imaging.addedImages.clear();
        prompts.answer(zv::ui::IDYES, QStringLiteral("replace the existing image")).optional();
        addReady(QStringLiteral("doc.jpg"));
        ASSERT_TRUE(saveEnabled(*frame));
        if (row.leftFirst) {
            typeDate(QStringLiteral("13/45/2024"));
        } else {
            frame->edtDate->setFocus();
            frame->edtDate->selectAll();
            QTest::keyClicks(frame->edtDate, QStringLiteral("13/45/2024"));
        }
        prompts.answer(zv::ui::IDOK, QStringLiteral("\"13/45/2024\" is not a valid date."));
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        EXPECT_TRUE(imaging.addedImages.isEmpty());
        EXPECT_EQ(window->focusWidget(), frame->edtDate);
        EXPECT_EQ(frame->ItemCount(), 1);
        EXPECT_TRUE(frame->Modified());

        // Put right, the same save goes through with the date.
        frame->edtDate->selectAll();
        QTest::keyClicks(frame->edtDate, QStringLiteral("1/7/2024"));
        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        ASSERT_EQ(imaging.addedImages.size(), 1);
        EXPECT_TRUE(imaging.addedImages.at(0).contains(entry(QStringLiteral("DATETIMEPROC"), QStringLiteral("15^Jan 7,2024"))));
        // Emptied again for the next row.
        frame->edtDate->setFocus();
        frame->edtDate->selectAll();
        QTest::keyClick(frame->edtDate, Qt::Key_Delete);
        frame->edtDescription->setFocus();
    }
}

// With no image selected the description box shows the frame's category at once, whether the
// list is empty or holds an image that is not selected; a selected image keeps its own text.
TEST_F(ParamsAdmin, ACategoryChosenWithNoImageSelectedShowsInTheDescription)
{
    choose(QStringLiteral("9^Insurance card"));
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Insurance card"));

    TImageItem *item = addReady(QStringLiteral("card.jpg"));
    ASSERT_TRUE(item);
    frame->lvThumbs->clearSelection();
    ASSERT_FALSE(frame->GetCurrentItem());
    choose(QStringLiteral("8^Consent"));
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Consent"));
    EXPECT_EQ(item->Description, QStringLiteral("Insurance card")); // the image is not touched

    frame->lvThumbs->item(0)->setSelected(true);
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("Insurance card"));
}

// A filing sent and never run, while the patient's list holds a record without its picture,
// captured since the save began, that differs from the filing in one field only: that record
// is no filing of this save. The user is told nothing was stored, the record is neither used
// nor deleted, and the next save files the document once. A record that may be it but cannot
// show one field sent (a category by a name the server does not list) leaves the filing
// unclear, naming the field: the next save deletes that record before it files.
TEST_F(ParamsAdmin, ANeverRunFilingIsNotTakenForARecordThatDiffersInOneField)
{
    imaging.keepsRecords = true;
    const QHash<int, QString> same{{5, QStringLiteral("Consent")}, {6, QStringLiteral("3240107")}, {7, QStringLiteral("1")},
                                   {8, QStringLiteral("ADMIN")}, {9, QStringLiteral("Consent")},
                                   {24, QStringLiteral("3240105.103")}};
    const QString notStored = QStringLiteral("The server did not answer, and \"Consent\" is not on file: nothing was stored.");
    const struct
    {
        const char *name;
        int piece;
        QString value;
        QString told;
        bool unclear;
    } rows[] = {
        {"the short description", 5, QStringLiteral("Consent form"), notStored, false},
        {"the date", 6, QStringLiteral("3240108"), notStored, false},
        {"the date, as the server writes it", 6, QStringLiteral("Jan 08, 2024"), notStored, false},
        {"the object type", 7, QStringLiteral("11"), notStored, false},
        {"the image class", 8, QStringLiteral("NOTE"), notStored, false},
        {"the category", 9, QStringLiteral("Insurance card"), notStored, false},
        {"the file type", 3, share.url(QStringLiteral("/share/2024/stray.PNG")), notStored, false},
        {"a category the server does not list", 9, QStringLiteral("Release of information"),
         QStringLiteral("it cannot be told whether \"Consent\" was filed: the patient's images do not show the category."),
         true},
    };
    int rowNumber = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row's files in a folder of its own, as a server names each record's anew.
        const QString folder = QStringLiteral("/share/2024/%1/").arg(++rowNumber);
        imaging.addImageReply = recordReply(QStringLiteral("5001"), QStringLiteral("QUN5001.JPG"), folder);
        ResetCaptureDebts();
        frame->ClearItems();
        frame->SetModified(false);
        QHash<int, QString> pieces = same;
        pieces.insert(row.piece, row.value);
        const QString stray = record(QStringLiteral("4990"), QStringLiteral("2024/stray.jpg"), pieces);
        imaging.patientImages = {stray};
        imaging.addedImages.clear();
        imaging.deletedImages.clear();
        choose(QStringLiteral("8^Consent"));
        ASSERT_TRUE(addReady(QStringLiteral("consent.jpg")));
        typeDate(QStringLiteral("1/7/2024"));
        ASSERT_TRUE(saveEnabled(*frame));
        host.session()->neverRun(QStringLiteral("MAGGADDIMAGE"));
        prompts.answer(zv::ui::IDOK, row.told);
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        EXPECT_EQ(imaging.patientImages, QStringList({stray}));
        EXPECT_TRUE(imaging.deletedImages.isEmpty());
        EXPECT_FALSE(share.exists(QStringLiteral("/share/2024/stray.jpg"))); // no picture went to it
        EXPECT_EQ(CaptureDebtsOf(42).unsettled.size(), row.unclear ? 1U : 0U);
        ASSERT_EQ(frame->ItemCount(), 1);

        prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
        QTest::mouseClick(frame->btnCommit, Qt::LeftButton);
        EXPECT_EQ(imaging.addedImages.size(), 1);
        EXPECT_EQ(imaging.deletedImages, row.unclear ? QStringList({"4990"}) : QStringList());
        EXPECT_EQ(numbers(imaging.patientImages), row.unclear ? QStringList({"5001"}) : QStringList({"4990", "5001"}));
        EXPECT_EQ(share.file(folder + QStringLiteral("QUN5001.JPG")), samples::jpeg(320, 240));
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
    }
}
