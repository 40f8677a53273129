/*
 * Checks the lab capture frame, which files images against a specimen given as its context. The
 * specimen supplies the description, date, accession and specimen entries, while the two combo
 * boxes supply objective and stain for the images added. The tests then compare the record sent,
 * the link that follows it and the state of the page. Without a specimen the frame accepts no
 * image.
 */
#include "imaging/capture/TfraParamsLab.h"

#include "controls/lists/TzvComboBox.h"
#include "imaging/capture/CaptureSpecialties.h"
#include "imaging/server/zvuImaging.h"
#include "tests/imaging/CaptureHost.h"

#include <QDialog>
#include <QLineEdit>

using namespace zvImaging70;
using namespace capture;

namespace {

class ParamsLab : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        // The text before the caret is the choice and the part after it is what gets filed:
        // choosing 40x^3 ends as 54^3 in the record, and Gram^G as 53^G.
        imaging.objectives = {QStringLiteral("10x^1"), QStringLiteral("40x^3")};
        imaging.stains = {QStringLiteral("Gram^G"), QStringLiteral("H&E^HE")};
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        // Has to come before the lookup below, which finds the frame's maker by the name LAB.
        RegisterCaptureSpecialties();
        // Made through the register, as a page would make it.
        frame = qobject_cast<TfraParamsLab *>(SpecialtyFrame(QStringLiteral("LAB"))(window.get()));
        frame->SpecialtyName = QStringLiteral("LAB");
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        CaptureHost::TearDown();
    }

    std::unique_ptr<QWidget> window;
    TfraParamsLab *frame = nullptr;
    // Piece 3 is the date, 4 the accession, 6 the specimen's description and 11 its number. The
    // link sends the whole string back, so the empty pieces matter too.
    const QString specimen = QStringLiteral("^^3240105.1030^SP 24 17^^Blood smear^^^^^88");
};

} // namespace

TEST_F(ParamsLab, WithoutASpecimenEveryImageIsDropped)
{
    ASSERT_TRUE(frame);
    frame->Initialize(QString());
    // No dialog is scripted: the image is dropped without a question about a specimen.
    frame->AddImage(imageFile(QStringLiteral("slide.jpg")));
    EXPECT_EQ(frame->ItemCount(), 0);
    EXPECT_FALSE(frame->Modified());
    EXPECT_EQ(frame->DefaultDescription(0), QStringLiteral("New Image"));
}

TEST_F(ParamsLab, ASpecimenImageIsFiledWithItsStainAndObjective)
{
    frame->Initialize(specimen);
    EXPECT_EQ(frame->edtDescription->text(), QStringLiteral("SP 24 17"));
    EXPECT_EQ(frame->edtDate->text(), QStringLiteral("Jan 05,2024"));
    // Both choices are made before the image is added, so the test also covers that a new image
    // takes them over. The change methods are called directly after each index is set.
    frame->cboObjective->SetItemIndex(1);
    frame->cboObjectiveChange();
    frame->cboStain->SetItemIndex(0);
    frame->cboStainChange();
    frame->AddImage(imageFile(QStringLiteral("slide.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    const auto *item = static_cast<TLabImageItem *>(frame->Item(0));
    EXPECT_EQ(item->Description, QStringLiteral("SP 24 17"));
    EXPECT_EQ(item->DateText, QStringLiteral("Jan 05,2024"));
    // The item keeps the entire list entry; only the part after the caret goes into the record.
    EXPECT_EQ(item->Objective, QStringLiteral("40x^3"));
    EXPECT_EQ(item->Stain, QStringLiteral("Gram^G"));
    EXPECT_EQ(frame->edtAccession->text(), QStringLiteral("SP 24 17"));
    ASSERT_TRUE(saveEnabled(*frame));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 1);
    // The order matters, because the record is compared as a whole list below and not entry by
    // entry.
    const QStringList specimenEntries{entry(QStringLiteral("PATHACCNO"), QStringLiteral("50^SP 24 17")),
                                      entry(QStringLiteral("PATHSPECDSC"), QStringLiteral("51^Blood smear")),
                                      entry(QStringLiteral("PATHSPECNO"), QStringLiteral("52^88")),
                                      entry(QStringLiteral("PATHSTAIN"), QStringLiteral("53^G")),
                                      entry(QStringLiteral("PATHMICRO"), QStringLiteral("54^3"))};
    EXPECT_EQ(imaging.addedImages.at(0), common(QStringLiteral("LAB"), QStringLiteral("Jan 05,2024"), QStringLiteral("SP 24 17"))
                                             + specimenEntries + single(QStringLiteral("JPEG")));
    ASSERT_EQ(imaging.links.size(), 1);
    // The link starts with the new record's number, 5001, followed by the unchanged specimen
    // string.
    EXPECT_TRUE(imaging.links.at(0).startsWith(QStringLiteral("MAGGLAB FILE|5001^^^") + specimen));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.LAB"}));
}

TEST_F(ParamsLab, AFailedLinkIsShownAndTheSaveGoesOn)
{
    frame->Initialize(specimen);
    frame->AddImage(imageFile(QStringLiteral("slide.jpg")));
    ASSERT_TRUE(saveEnabled(*frame));
    imaging.linkReply = QStringLiteral("0^Accession locked");
    prompts.answer(zv::ui::IDOK, QStringLiteral("ERROR adding images to LAB\r\n\r\nAccession locked"));
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    // The refused link came after the record was stored, so post-processing still runs for 5001
    // and the page is emptied as after any save.
    EXPECT_EQ(imaging.postProcessed, QStringList({"5001"}));
    EXPECT_EQ(frame->ItemCount(), 0);
}
