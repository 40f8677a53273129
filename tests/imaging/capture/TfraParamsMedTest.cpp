/*
 * Checks the medicine capture frame, which asks for a procedure when the first image is added and
 * gives later images the same one. The test cancels that dialog once, then answers it, adds a
 * second image and saves the pair as a group. What the dialog returned is followed through the
 * items, the records and the link to the procedure.
 */
#include "imaging/capture/TfraParamsMed.h"

#include "controls/lists/TzvListBox.h"
#include "imaging/capture/CaptureSpecialties.h"
#include "imaging/forms/TfrmSubspecialtyList.h"
#include "imaging/server/zvuImaging.h"
#include "tests/imaging/CaptureHost.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace zvImaging70;
using namespace capture;

namespace {

class ParamsMed : public CaptureHost
{
protected:
    void SetUp() override
    {
        CaptureHost::SetUp();
        // Piece 4 of the type, CARD, is the key under which the next line stores the patient's
        // procedures. The two have to agree, or the dialog would have nothing to list.
        imaging.procedureTypes = {QStringLiteral("CARDIOLOGY^^^CARD")};
        imaging.procedures.insert(QStringLiteral("CARD"), {QStringLiteral("FEB 01, 2024@08:00^CARD^42^312^CARDIOLOGY")});
        window = std::make_unique<QWidget>();
        window->resize(420, 600);
        RegisterCaptureSpecialties();
        frame = qobject_cast<TfraParamsMed *>(SpecialtyFrame(QStringLiteral("MED"))(window.get()));
        frame->SpecialtyName = QStringLiteral("MED");
        // An empty context means no procedure is known yet, so the first image has to ask.
        frame->Initialize(QString());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        CaptureHost::TearDown();
    }
    // The procedure dialog answered with the patient's existing procedure, or cancelled.
    void procedureDialog(bool choose)
    {
        // The answer is registered before the dialog opens and used after this method has
        // returned, hence the copy of choose.
        prompts.onForm(QStringLiteral("TfrmSubspecialtyList"), [choose](QDialog &dialog) {
            auto &form = static_cast<TfrmSubspecialtyList &>(dialog);
            if (!choose) {
                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
                return;
            }
            // The existing procedure has to be selected before OK, as it is what the frame takes
            // over.
            form.lbExisting->SetItemIndex(0);
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
    }

    std::unique_ptr<QWidget> window;
    TfraParamsMed *frame = nullptr;
};

} // namespace

TEST_F(ParamsMed, TheFirstImageAsksForTheProcedureTheNextCopyIt)
{
    ASSERT_TRUE(frame);
    procedureDialog(false);
    frame->AddImage(imageFile(QStringLiteral("echo1.jpg")));
    EXPECT_EQ(frame->ItemCount(), 0);

    procedureDialog(true);
    frame->AddImage(dir.filePath(QStringLiteral("echo1.jpg")));
    ASSERT_EQ(frame->ItemCount(), 1);
    frame->AddImage(imageFile(QStringLiteral("echo2.jpg"))); // no question
    ASSERT_EQ(frame->ItemCount(), 2);
    for (int i = 0; i < 2; ++i) {
        // Both items are checked because only the first came from the dialog. The date is the
        // entry's first piece, kept as the server wrote it, and the name is its fifth.
        const auto *item = static_cast<TMedImageItem *>(frame->Item(i));
        EXPECT_EQ(item->ProcedureData, QStringLiteral("FEB 01, 2024@08:00^CARD^42^312^CARDIOLOGY"));
        EXPECT_EQ(item->DateText, QStringLiteral("FEB 01, 2024@08:00"));
        EXPECT_EQ(item->ProcedureName, QStringLiteral("CARDIOLOGY"));
    }
    // The number in the text counts from one, so the item at index 1 is #2.
    EXPECT_EQ(frame->Item(1)->Description, QStringLiteral("group image #2"));
    EXPECT_EQ(frame->lblProcedureText->text(), QStringLiteral("CARDIOLOGY"));
    EXPECT_TRUE(frame->btnSelect->isEnabled());

    ASSERT_TRUE(saveEnabled(*frame));
    // The first reply belongs to the group record, the next two to its members.
    imaging.addImageReplies = {QStringLiteral("7000^^"), recordReply(QStringLiteral("7001"), QStringLiteral("A.JPG")),
                               recordReply(QStringLiteral("7002"), QStringLiteral("B.JPG"))};
    prompts.onForm(QStringLiteral("frmCaptureComplete"), [](QDialog &dialog) { dialog.accept(); });
    frame->actCommitExecute();
    ASSERT_EQ(imaging.addedImages.size(), 3);
    EXPECT_TRUE(imaging.addedImages.at(1).contains(entry(QStringLiteral("PROC"), QStringLiteral("6^CARDIOLOGY"))));
    ASSERT_EQ(imaging.links.size(), 1);
    // The link carries the chosen entry unchanged, and the quoted number is the group's, 7000. One
    // link covers both images.
    EXPECT_EQ(imaging.links.at(0), QStringLiteral("MAGGPROCIMAGE|FEB 01, 2024@08:00^CARD^42^312^CARDIOLOGY^") + soh
                                       + QStringLiteral(".X;\"7000\"") + soh + QStringLiteral("1"));
    EXPECT_EQ(firedNames(), QStringList({"QUNTMAG.CHANGED.MED"}));
}
