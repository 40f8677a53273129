#include "imaging/graphics/TiffWriter.h"

#include "tests/imaging/ImagingSamples.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

// TIFF's own codes.
constexpr int kLzw = 5;
constexpr int kG4 = 4;
constexpr int kMinIsWhite = 0;

// A black and white scan: white paper with a black mark in its top-left corner.
QImage scan(int w, int h)
{
    QImage img(w, h, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int y = 0; y < h / 4; ++y) {
        for (int x = 0; x < w / 3; ++x)
            img.setPixel(x, y, 1);
    }
    return img;
}

QImage decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "tiff");
    return reader.read();
}

bool sameInk(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128))
                return false;
        }
    }
    return true;
}

} // namespace

// A one-bit scan turned in the viewer is written again as one bit with its own compression,
// not as eight-bit grey (six times the size, and another kind of file for the archive).
TEST(TiffWriter, ARotatedBlackAndWhiteScanStaysOneBitWithItsCompression)
{
    const QImage page = scan(240, 160);
    QByteArray lzw;
    {
        // Written by the toolkit, not by us.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QImageWriter writer(&out, "tiff");
        writer.setCompression(1);
        ASSERT_TRUE(writer.write(page));
        lzw = out.data();
    }
    const QByteArray g4 = WriteTiffPages({page}, {TiffPageStorage{1, 1, kMinIsWhite, kG4}});
    const struct
    {
        const char *name;
        QByteArray file;
        int compression;
    } rows[] = {
        {"LZW", lzw, kLzw},
        {"G4 fax", g4, kG4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QList<TiffPageStorage> before = ReadTiffStorage(row.file);
        ASSERT_EQ(before.size(), 1);
        ASSERT_EQ(before.at(0).bitsPerSample, 1);
        ASSERT_EQ(before.at(0).compression, row.compression);
        ASSERT_TRUE(sameInk(decoded(row.file), page));

        IGraphicPtr g = samples::graphicOf(row.file);
        ASSERT_TRUE(samples::settled(g));
        ASSERT_TRUE(g->GetRotateAllowed());
        g->RotateRight();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return !g->GetImageData().isEmpty() && !g->GetBusy(); }));
        ASSERT_TRUE(g->GetImageAltered());
        const QByteArray turned = g->GetImageData();
        const QList<TiffPageStorage> after = ReadTiffStorage(turned);
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after.at(0).bitsPerSample, 1);
        EXPECT_EQ(after.at(0).samplesPerPixel, 1);
        EXPECT_EQ(after.at(0).compression, row.compression);
        EXPECT_EQ(after.at(0).photometric, before.at(0).photometric);
        EXPECT_LT(turned.size(), 240 * 160 / 8 + 1024); // never more than the bits themselves
        // Turned clockwise: the mark is now in the top-right corner, and nothing else moved in.
        EXPECT_TRUE(sameInk(decoded(turned), page.transformed(QTransform().rotate(90))));
        g.reset();
    }
    samples::expectNoWorkers();
}

// Pages of other kinds in the same file keep being written as before; only the one-bit page
// is one bit.
TEST(TiffWriter, EachPageKeepsItsOwnStorage)
{
    const QList<QImage> pages{samples::picture(60, 40), scan(80, 40)};
    const QByteArray file = WriteTiffPages(pages, {TiffPageStorage{8, 3, 2, kLzw}, TiffPageStorage{1, 1, kMinIsWhite, kG4}});
    const QList<TiffPageStorage> storage = ReadTiffStorage(file);
    ASSERT_EQ(storage.size(), 2);
    EXPECT_EQ(storage.at(0).bitsPerSample, 8);
    EXPECT_EQ(storage.at(0).samplesPerPixel, 3);
    EXPECT_EQ(storage.at(0).compression, kLzw);
    EXPECT_EQ(storage.at(1).bitsPerSample, 1);
    EXPECT_EQ(storage.at(1).compression, kG4);
    EXPECT_TRUE(ReadTiffStorage("no tiff at all").isEmpty());
}

TEST(TiffWriter, AFirstDirectoryPastTheEndOfTheFileIsNoPage)
{
    EXPECT_TRUE(ReadTiffStorage(samples::tiffDirectoryPastTheEnd()).isEmpty());
    // A next directory past the end ends the pages read before it.
    const QByteArray file = samples::tiffNextDirectoryPastTheEnd();
    ASSERT_FALSE(file.isEmpty());
    const QList<TiffPageStorage> pages = ReadTiffStorage(file);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first().bitsPerSample, 8);
}
