#include "imaging/graphics/PictureData.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/RowReducer.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TGraphicWrapper.h"
#include "tests/imaging/ImagingSamples.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

class PictureData : public ::testing::Test
{
protected:
    void SetUp() override { StartupGDIPlus(); }
    void TearDown() override
    {
        samples::expectNoWorkers();
        ShutdownGDIPlus();
    }
};

// The picture's mark (a colour, its top-left quarter) is where it was on its white paper: a
// reduction read the right way up and not mirrored.
void expectMarkTopLeft(const QImage &image)
{
    ASSERT_FALSE(image.isNull());
    EXPECT_LT(image.pixelColor(1, 1).green(), 60);
    EXPECT_GT(image.pixelColor(image.width() - 2, 1).green(), 200);
    EXPECT_GT(image.pixelColor(1, image.height() - 2).green(), 200);
}

} // namespace

// The declared size is weighed against the image data a file holds, not its length: a comment,
// a text chunk or an application segment holds no pixels.
TEST_F(PictureData, OnlyImageDataCounts)
{
    EXPECT_EQ(PictureDataBytes(samples::paddedGif()), 2); // the single frame's LZW bytes
    EXPECT_GT(samples::paddedGif().size(), 33000);
    // A frame's bytes count only up to what its own size can use.
    QByteArray stuffed = samples::paddedGif();
    const QByteArray frameData("\x02\x02\x44\x01\x00", 5);
    ASSERT_GT(stuffed.indexOf(frameData), 0);
    stuffed.replace(stuffed.indexOf(frameData), 5, QByteArray("\x02\xff", 2) + QByteArray(255, 'x') + char(255) + QByteArray(255, 'x') + QByteArray(1, '\0'));
    EXPECT_EQ(PictureDataBytes(stuffed), 3 + 256);
    // A block claiming more than the file has counts what the file has.
    EXPECT_EQ(PictureDataBytes(samples::gifOfScreen(4, 4).chopped(3)), 1);
    const QByteArray png = samples::png(40, 30);
    const qsizetype idat = png.indexOf("IDAT");
    EXPECT_EQ(PictureDataBytes(png), qFromBigEndian<quint32>(png.constData() + idat - 4));
    const QByteArray jpeg = samples::jpeg(16, 16);
    EXPECT_EQ(PictureDataBytes(jpeg), jpeg.size() - jpeg.indexOf("\xFF\xDA"));
    const QByteArray tiff = samples::tiff(1, 8, 8);
    EXPECT_EQ(PictureDataBytes(tiff), tiff.size());
}

// Each kind read within a budget of 1 MB, pictures of 800 x 600 (1.8 MB whole): read reduced as
// they are read where the format allows, refused naming the file where it does not.
TEST_F(PictureData, APictureLargerThanTheBudgetIsReadReducedOrRefused)
{
    constexpr qint64 budget = 1024 * 1024;
    const QImage picture = samples::picture(800, 600);
    const struct
    {
        const char *name;
        QByteArray data;
        bool read; // else refused
    } rows[] = {
        {"png, a row at a time", samples::encoded(picture, "png"), true},
        {"jpeg, by the decoder's scaling", samples::encoded(picture, "jpeg"), true},
        {"tiff in strips, a strip at a time", samples::tiff(1, 800, 600), true},
        {"gif, refused", samples::gifOfScreen(800, 600), false},
        {"bmp, refused", samples::encoded(picture, "bmp"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.data.isEmpty());
        const ReducedPicture read =
            ReadReducedPicture(row.data, IdentifyMimeType(row.data), QSize(100, 100), budget, QStringLiteral("scan.img"));
        EXPECT_EQ(read.size, QSize(800, 600));
        if (!row.read) {
            EXPECT_TRUE(read.picture.isNull());
            EXPECT_TRUE(read.refused.startsWith(QLatin1String("scan.img is too large to preview")));
            continue;
        }
        EXPECT_TRUE(read.refused.isEmpty()) << qPrintable(read.refused);
        EXPECT_TRUE(read.reduced);
        EXPECT_EQ(read.picture.size(), QSize(100, 75));
        expectMarkTopLeft(read.picture);
    }
    // Within the budget the same picture is read whole, then fitted.
    const ReducedPicture whole = ReadReducedPicture(samples::gifOfScreen(800, 600), QStringLiteral("image/gif"),
                                                    QSize(100, 100), 4 * budget, QString());
    EXPECT_EQ(whole.picture.size(), QSize(100, 75));
}

// The inputs of the loaders' memory faults, through every road a picture takes: a tile's
// thumbnail, a preview's worker (a page before the user opens the picture), and the viewer,
// which alone reads a picture whole.
TEST_F(PictureData, PicturesAreReadByWhatTheyHoldWithinThePreviewBudget)
{
    const QString outOfProportion = QStringLiteral("cannot hold a picture that size");
    const struct
    {
        const char *name;
        QByteArray data;
        QSize thumbnail;  // empty: refused, saying outOfProportion
        QSize preview;    // empty: refused, saying outOfProportion
        bool viewer;      // the viewer is tried too (and refuses what the preview refused)
    } rows[] = {
        // 512 MB of screen from a 33 KB file of which four bytes are image data.
        {"a GIF padded with a comment", samples::paddedGif(), {}, {}, true},
        // 256 MB decoded from 1.6 MB: read reduced as it is inflated; the viewer is not tried,
        // it would take the 256 MB.
        {"a PNG whose image data expands to 256 MB", samples::expandingPng(8000, 8000), {64, 64},
         BudgetBound({8000, 8000}, PreviewBudgetBytes), false},
        {"a picture of a usual size", samples::png(300, 200), {64, 42}, {300, 200}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString refused;
        const QImage thumbnail = ReadThumbnail(row.data, 64, QStringLiteral("picture.img"), &refused);
        if (row.thumbnail.isEmpty())
            EXPECT_TRUE(thumbnail.isNull());
        else
            EXPECT_EQ(thumbnail.size(), row.thumbnail);
        if (row.thumbnail.isEmpty())
            EXPECT_TRUE(refused.startsWith(QLatin1String("picture.img: ")) && refused.contains(outOfProportion))
                << qPrintable(refused);
        else
            EXPECT_TRUE(refused.isEmpty()) << qPrintable(refused);

        std::vector<PictureRead> reads{PictureRead::Preview};
        if (row.viewer)
            reads.push_back(PictureRead::Whole);
        for (const PictureRead read : reads) {
            SCOPED_TRACE(read == PictureRead::Whole ? "viewer" : "preview");
            const IGraphicPtr g = samples::graphicOf(row.data, read);
            ASSERT_TRUE(samples::settled(g, 60000));
            if (row.preview.isEmpty()) {
                EXPECT_FALSE(g->GetLoaded());
                EXPECT_TRUE(g->GetLoadError().contains(outOfProportion)) << qPrintable(g->GetLoadError());
            } else {
                EXPECT_TRUE(g->GetLoaded()) << qPrintable(g->GetLoadError());
                EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), row.preview);
            }
        }
    }
}

// A large picture shown reduced before it is opened is rotated from the whole picture: the file
// written again keeps its own size.
TEST_F(PictureData, ARotationOfAReducedPreviewWritesThePictureWhole)
{
    const QByteArray data = samples::jpeg(3000, 3000); // 36 MB whole, over the preview's budget
    const IGraphicPtr g = samples::graphicOf(data, PictureRead::Preview);
    ASSERT_TRUE(samples::settled(g));
    ASSERT_TRUE(g->GetLoaded()) << qPrintable(g->GetLoadError());
    EXPECT_LT(g->GetWidth(), 3000);
    g->RotateRight();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return g->GetImageAltered() && !g->GetImageData().isEmpty() && !g->GetBusy(); },
                                     20000));
    const QImage written = QImage::fromData(g->GetImageData());
    EXPECT_EQ(written.size(), QSize(3000, 3000));
    // The mark went from the top-left to the top-right.
    EXPECT_LT(written.pixelColor(2900, 100).green(), 60);
    EXPECT_GT(written.pixelColor(100, 100).green(), 200);
}

// Reduction averages each target pixel's box of source pixels, a band of rows at a time for a
// picture of any format.
TEST_F(PictureData, RowsAreReducedByTheAverageOfTheirBox)
{
    QImage source(4, 2, QImage::Format_ARGB32);
    source.fill(Qt::white);
    source.setPixelColor(0, 0, Qt::black);
    source.setPixelColor(1, 0, Qt::black);
    const QImage reduced = RowReducer::Reduce(source, QSize(2, 1));
    EXPECT_EQ(reduced.pixelColor(0, 0), QColor(128, 128, 128)); // two black, two white
    EXPECT_EQ(reduced.pixelColor(1, 0), QColor(Qt::white));
    QImage mono(640, 480, QImage::Format_Mono);
    mono.fill(1);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // all black
    EXPECT_EQ(RowReducer::Reduce(mono, QSize(64, 48)).pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(RowReducer::Fit({3000, 30}, {64, 64}), QSize(64, 1));
    EXPECT_EQ(RowReducer::Fit({30, 20}, {64, 64}), QSize(30, 20));
}
