/*
 * Checks the imaging module from the client's side: where images are shared, which images and
 * photos a patient has, who may delete them, and how procedures are numbered. Most tests send
 * calls through a loopback server, while setShare and setUserKeys change the module directly
 * between calls to play the site's setup and the user's rights. Image lists stay empty until a
 * share is set, so a test that needs images must set it first. One test skips the wire and
 * examines the bytes of the demo files themselves.
 */
#include "testkit/demo/DemoImagingModule.h"

#include "common/cipher/zvHash.h"
#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

// The server is declared before calls because calls connects to its port while the fixture is
// being constructed.
class DemoImagingModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(imaging);
        // The events carry a class after this name, as in QUNTMAG.CHANGED.ADMIN, so subscribing to
        // the common beginning catches each class.
        server.subscribe(QStringLiteral("0"), QStringLiteral("QUNTMAG.CHANGED"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }
    int events() const { return server.pendingCount(QStringLiteral("0")); }

    static QByteArray pieceOf(const QByteArray &record, int n) { return DemoModuleCalls::pieceOf(record, n); }

    DemoImagingModule imaging;
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

} // namespace

TEST_F(DemoImagingModuleTest, TheShareWithItsPasswordEncipheredAndNoImagesWithoutIt)
{
    const QByteArray dfn = QByteArray::number(demo::patient.dfn);
    EXPECT_TRUE(records("QUNTMAG SHARE", "ALL").isEmpty()); // no share yet
    EXPECT_EQ(records("QUNTMAG PAT IMAGES", dfn), QList<QByteArray>{"0^Images"});
    EXPECT_EQ(records("QUNTMAG PAT PHOTOS", dfn), QList<QByteArray>{"0^No photo on file"});
    // The address has no closing slash, and piece 3 below must have gained one, because file names
    // are appended straight to it. The password holds the separator itself: sent as it is, it
    // would add a piece to the record.
    imaging.setShare(QStringLiteral("http://127.0.0.1:8080/share/images"), QStringLiteral("imaging"), QStringLiteral("p^w:d"));
    const QList<QByteArray> shares = records("QUNTMAG SHARE", "ALL");
    ASSERT_EQ(shares.size(), 1);
    // Five separators make six pieces, which also shows that the enciphered password brought in no
    // separator of its own.
    EXPECT_EQ(shares[0].count('^'), 5);
    EXPECT_EQ(pieceOf(shares[0], 1), "1");
    EXPECT_EQ(pieceOf(shares[0], 3), "http://127.0.0.1:8080/share/images/");
    EXPECT_EQ(pieceOf(shares[0], 5), "imaging");
    EXPECT_FALSE(shares[0].contains("p^w:d"));
    EXPECT_EQ(zv::Decrypt(QString::fromLatin1(pieceOf(shares[0], 6))), QStringLiteral("p^w:d"));
    // This refusal is an error reply with code 1. The text() helper expects code 0, so call() is
    // used.
    EXPECT_EQ(calls.call("QUNTMAG SHARE", {{1, QByteArray(), "1"}}).code, 1);
    const QList<QByteArray> photo = records("QUNTMAG PAT PHOTOS", dfn);
    // Record 0 is the header and record 1 the photo. Its file name is built from the image number
    // in piece 2.
    ASSERT_EQ(photo.size(), 2);
    EXPECT_EQ(pieceOf(photo[1], 8), "PHOTO ID");
    EXPECT_EQ(pieceOf(photo[1], 4), "http://127.0.0.1:8080/share/images/QUN" + pieceOf(photo[1], 2) + ".ABS");
}

TEST_F(DemoImagingModuleTest, DeletingNeedsTheKeyTakesAGroupWithItsImagesAndPostsTheClass)
{
    imaging.setShare(QStringLiteral("http://127.0.0.1:8080/share/images/"), QStringLiteral("imaging"), QStringLiteral("pw"));
    const QByteArray dfn = QByteArray::number(demo::patient.dfn);
    const QList<QByteArray> listed = records("QUNTMAG PAT IMAGES", dfn);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(pieceOf(listed[0], 1).toInt(), listed.size() - 1); // the header counts the records
    EXPECT_EQ(records("QUNTMAG GROUP IMAGES", "1003").size(), 3);

    // The wrong key must leave the image in place and post nothing. The later delete of the same
    // 1001 succeeds, which proves it was still there.
    imaging.setUserKeys({QStringLiteral("MAGCAP ADMIN")});
    EXPECT_TRUE(text("MAGG IMAGE DELETE", "1001").startsWith("0^"));
    EXPECT_EQ(events(), 0);
    imaging.setUserKeys({QStringLiteral("MAG DELETE")});
    EXPECT_TRUE(text("MAGG IMAGE DELETE", "1001").startsWith("1^"));
    EXPECT_EQ(text("MAGG IMAGE DELETE", "1001"), "0^Image 1001 does not exist.");
    EXPECT_TRUE(text("MAGG IMAGE DELETE", "1003").startsWith("1^"));
    // Two of the four delete calls so far succeeded, and each posted one event. Removing group
    // 1003 posts once, not once for each of its images.
    EXPECT_EQ(events(), 2); // QUNTMAG.CHANGED.ADMIN, QUNTMAG.CHANGED.DERMATOLOGY
    EXPECT_EQ(calls.call("QUNTMAG GROUP IMAGES", {{1, QByteArray(), "1003"}}).code, 1);
    EXPECT_EQ(text("MAGG IMAGE DELETE", "1004"), "0^Image 1004 does not exist."); // went with its group
    // The group stands as one record in the patient's list, so two deletes shorten it by two
    // although the group's images went too.
    EXPECT_EQ(records("QUNTMAG PAT IMAGES", dfn).size(), listed.size() - 2);
    EXPECT_EQ(calls.call("QUNTMAG PAT IMAGES", {{1, QByteArray(), "8"}}).code, 1); // another patient
    // The images that went with the group are not noted here, just the numbers that were asked
    // for.
    EXPECT_EQ(imaging.deletedImages(), QStringList({"1001", "1003"}));
}

TEST_F(DemoImagingModuleTest, TheDemoFilesArePicturesAndAWellFormedTwoPageDocument)
{
    for (const auto &[name, bytes] : DemoImagingModule::demoFiles()) {
        SCOPED_TRACE(name.toStdString());
        if (name.endsWith(QLatin1String(".PDF"))) {
            EXPECT_TRUE(bytes.startsWith("%PDF-1.4\n"));
            // The text "startxref" and its line feed are 10 bytes, so the number read here is the
            // byte offset of the table.
            EXPECT_TRUE(bytes.contains("/Count 2"));
            // Every offset of the cross-reference table points at its object.
            const qsizetype xref = bytes.mid(bytes.lastIndexOf("startxref\n") + 10).trimmed().split('\n').value(0).toLongLong();
            // Seven entries are object 0, which heads the free list, and the six real objects. The
            // test stops here on a mismatch, as the line arithmetic below relies on this layout.
            ASSERT_TRUE(bytes.mid(xref).startsWith("xref\n0 7\n"));
            const QList<QByteArray> lines = bytes.mid(xref).split('\n');
            for (int object = 1; object <= 6; ++object)
                EXPECT_TRUE(bytes.mid(lines.value(2 + object).left(10).toLongLong()).startsWith(QByteArray::number(object) + " 0 obj"));
            continue;
        }
        // QImage::fromData gives a null image when it cannot decode the bytes.
        const QImage image = QImage::fromData(bytes);
        EXPECT_FALSE(image.isNull());
        if (name.endsWith(QLatin1String(".ABS")))
            EXPECT_LE(qMax(image.width(), image.height()), 120);
    }
}

TEST_F(DemoImagingModuleTest, EachProcedureListsUnderItsOwnEntryNumber)
{
    const QByteArray dfn = QByteArray::number(demo::patient.dfn);
    QList<QByteArray> listed = records("MAGGPATPROC", "CARD^" + dfn);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], "1^Procedures");
    EXPECT_EQ(pieceOf(listed[1], 4), "701"); // the seeded one, under the number it is filed by
    EXPECT_EQ(pieceOf(listed[1], 5), "CARDIOLOGY");

    // The date is in FileMan form: 3261201.1030 is 1 December 2026 at 10:30. The new procedure
    // takes the number after 701.
    const QByteArray created = text("MAGG MED NEW", "3261201.1030^CARD^" + dfn + "^");
    EXPECT_EQ(pieceOf(created, 1), "702");
    listed = records("MAGGPATPROC", "CARD^" + dfn);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(pieceOf(listed[1], 4), "701");
    // The list is read again after the save, so this proves that each row shows its own number and
    // not that of the first or the latest.
    EXPECT_EQ(pieceOf(listed[2], 4), "702");
}
