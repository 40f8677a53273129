/*
 * Checks the picture helpers one at a time, from recognising a file's type and judging its decoded
 * size to seeking in a data stream and drawing 64 x 64 thumbnail cells. The fixture holds one
 * graphics reference around each test body. Many checks are tables of input and expected result,
 * so a new case is usually a new row. The expected cells are painted here with QPainter and
 * compared whole with the helper's result; only their placement is borrowed, from
 * ThumbnailCellRect, which has a table of its own.
 */
#include "imaging/graphics/GraphicUtils.h"

#include "tests/imaging/ImagingSamples.h"

#include <QPainter>
#include <QPolygon>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

// GoogleTest builds a fresh fixture for each test, so startup and shutdown stay paired even when a
// test stops at a failed ASSERT.
class GraphicUtils : public ::testing::Test
{
protected:
    void SetUp() override { StartupGDIPlus(); }
    void TearDown() override { ShutdownGDIPlus(); }
};

} // namespace

TEST_F(GraphicUtils, TheTypeComesFromTheFirstBytes)
{
    // Data with a zero byte inside needs its length passed, since a QByteArray made from a plain
    // literal ends at the first zero. The two padded PostScript rows lie either side of the search
    // limit: after 80 spaces the 14-byte mark ends at byte 94, after 120 it starts too late.
    const struct
    {
        const char *name;
        QByteArray data;
        const char *type;
    } rows[] = {
        {"pdf", "%PDF-1.4\n%...", "application/pdf"},
        {"postscript", "%!PS-Adobe-3.0\n", "application/pdf"},
        {"postscript too late", QByteArray(120, ' ') + "%!PS-Adobe-3.0", ""},
        {"postscript within 100 bytes", QByteArray(80, ' ') + "%!PS-Adobe-3.0", "application/pdf"},
        {"jpeg", samples::jpeg(8, 8), "image/jpeg"},
        {"png", samples::png(8, 8), "image/png"},
        {"bmp", samples::encoded(samples::picture(4, 4), "bmp"), "image/bmp"},
        {"gif", samples::gif(), "image/gif"},
        {"gif87a", "GIF87a\x01\x00", "image/gif"},
        {"tiff little-endian", QByteArray("II\x2A\x00\x08\x00", 6), "image/tiff"},
        {"tiff big-endian", QByteArray("MM\x00\x2A\x00\x08", 6), "image/tiff"},
        {"icon", QByteArray("\x00\x00\x01\x00\x01\x00\x10\x10", 8), ""},
        {"webp", "RIFF\x24\x00\x00\x00WEBPVP8 ", ""},
        {"empty", QByteArray(), ""},
        // Data shorter than a pattern never matches it.
        {"one byte of a jpeg", QByteArray("\xFF", 1), ""},
        {"pdf cut short", "%PDF", ""},
        {"png cut short", QByteArray("\x89PNG\r\n\x1A", 7), ""},
    };
    for (const auto &row : rows) {
        // The trace puts the row's name in a failure message, and EXPECT lets the remaining rows
        // run.
        SCOPED_TRACE(row.name);
        // An unidentified type is empty text; Qt compares a null and an empty QString as equal, so
        // either passes.
        EXPECT_EQ(IdentifyMimeType(row.data), QString::fromLatin1(row.type));
    }
}

TEST_F(GraphicUtils, FilterListsTheFiveFormatsAndPdf)
{
    // Label and patterns each end in a zero character. QString compares its full length, so a
    // missing last terminator fails too.
    const QString expected = QStringLiteral("Image Files") + QChar(0)
                             + QStringLiteral("*.BMP;*.DIB;*.RLE;*.JPG;*.JPEG;*.JPE;*.JFIF;*.GIF;*.TIF;*.TIFF;*.PNG;*.PDF")
                             + QChar(0);
    EXPECT_EQ(SupportedFilters(), expected);
}

TEST_F(GraphicUtils, ReferencesAreCounted)
{
    // Taken as a baseline because SetUp has already added a reference, so the count is not
    // expected to start from zero.
    const int before = GraphicsReferences();
    StartupGDIPlus();
    EXPECT_EQ(GraphicsReferences(), before + 1);
    ShutdownGDIPlus();
    EXPECT_EQ(GraphicsReferences(), before);
}

TEST_F(GraphicUtils, MulDivRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(100, 64, 200), 32);
    EXPECT_EQ(MulDiv(1, 1, 2), 1);
    EXPECT_EQ(MulDiv(-1, 1, 2), -1);
    EXPECT_EQ(MulDiv(1, 1, 3), 0);
    // The product, 6,000,000,000, needs more than 32 bits before the division; the quotient
    // 3,000,000,000 is past the largest int and comes out as -1,294,967,296.
    EXPECT_EQ(MulDiv(2000000000, 3, 2), int(3000000000LL - 4294967296LL)); // wraps like 32 bits
    // A zero divisor gives -1, which is also a proper result, as for -1 * 1 / 2 above, so a caller
    // cannot tell the two apart by the value.
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
}

// Up to 64 MB any file may decode; beyond, a file holds at least one byte of image data for every
// 16,384 it decodes to, counting what its earlier frames took.
TEST_F(GraphicUtils, APictureBeyondAScreenfulMustBeInProportionToItsFile)
{
    constexpr qint64 MB = 1024 * 1024;
    // At four bytes a pixel, 4096 x 4096 is exactly 64 MB and still passes; one line more would
    // need a file of 4,097 bytes. The bilevel page takes 16384 * 16384 / 8 bytes, 32 MB. 400 MB
    // needs 25,600 bytes. The last frame is only 8 MB, but with the 60 MB before it the total is
    // 68 MB, which needs 4,352 bytes.
    const struct
    {
        const char *name;
        QSize size;
        QImage::Format format;
        qint64 dataBytes;
        qint64 before;
        bool refused;
    } rows[] = {
        {"64 MB from a tiny file", {4096, 4096}, QImage::Format_ARGB32, 35, 0, false},
        {"a line more from a tiny file", {4096, 4097}, QImage::Format_ARGB32, 35, 0, true},
        {"an unknown format counts four bytes a pixel", {4096, 4097}, QImage::Format_Invalid, 35, 0, true},
        {"a bilevel page counts its bits", {16384, 16384}, QImage::Format_Mono, 35, 0, false},
        {"400 MB from a file that holds it", {10240, 10240}, QImage::Format_RGB32, 400 * MB / 16384, 0, false},
        {"400 MB from a byte less", {10240, 10240}, QImage::Format_RGB32, 400 * MB / 16384 - 1, 0, true},
        {"a frame after 60 MB of others", {2048, 1024}, QImage::Format_ARGB32, 35, 60 * MB, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The function returns the reason for a refusal, so empty text means the picture is
        // accepted.
        EXPECT_EQ(!PictureOutOfProportionText(row.size, row.format, row.dataBytes, row.before).isEmpty(), row.refused);
    }
}

// The GIF decoder makes every frame the size of the logical screen; other readers name the size
// they decode to.
TEST_F(GraphicUtils, AGifDecodesToItsLogicalScreen)
{
    // Width and height are little-endian 16-bit values at bytes 6 to 9: 0x2710 is 10000 and 0x4E20
    // is 20000.
    const QByteArray screen = QByteArray("GIF89a\x10\x27\x20\x4e", 10); // 10000 x 20000
    EXPECT_EQ(DecodedPictureSize({1, 1}, screen), QSize(10000, 20000));
    // Each side takes the larger of frame and screen on its own: 12000 from the frame, 20000 from
    // the screen.
    EXPECT_EQ(DecodedPictureSize({12000, 1}, screen), QSize(12000, 20000));
    EXPECT_EQ(DecodedPictureSize({5, 5}, QByteArray("GIF89a\x00\x00\x00\x00", 10)), QSize(5, 5)); // no screen
    EXPECT_EQ(DecodedPictureSize({}, screen), QSize()); // no frame left
    // The signature decides: these bytes would read as a screen of 2586 x 10000 if the data were
    // taken for a GIF.
    EXPECT_EQ(DecodedPictureSize({1, 1}, QByteArray("\x89PNG\r\n\x1A\n\x10\x27", 10)), QSize(1, 1));
    // Nine bytes stop short of the height's second byte, so the screen is not used.
    EXPECT_EQ(DecodedPictureSize({1, 1}, screen.left(9)), QSize(1, 1));
}

TEST_F(GraphicUtils, SeekingPastTheEndGrowsTheStream)
{
    TImageDataStream stream(QByteArray(10, 'x'));
    stream.seek(10);
    EXPECT_EQ(stream.Seek(100, TImageDataStream::FromCurrent), 110);
    EXPECT_EQ(stream.size(), 110);
    EXPECT_EQ(stream.Seek(0, TImageDataStream::FromEnd), 110);
    EXPECT_EQ(stream.Seek(4, TImageDataStream::FromBeginning), 4);
    EXPECT_EQ(stream.size(), 110);
    // Writes at the position the last seek left, over the existing bytes rather than at the end.
    stream.write("ab");
    EXPECT_EQ(stream.data().mid(4, 2), QByteArray("ab"));
}

// A picture read from outside names any offset: reading, the stream moves there and reads
// nothing, and never grows.
TEST_F(GraphicUtils, ASeekPastTheEndOfAReadStreamOnlyMovesThePosition)
{
    TImageDataStream stream(QByteArray("0123456789"));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    // The rows share one stream and depend on their order: the second counts from where the first
    // left the position. An offset from the end is subtracted, so a negative one moves forwards.
    const struct
    {
        const char *name;
        qint64 offset;
        TImageDataStream::Origin origin;
        qint64 position;
    } rows[] = {
        {"from the start", 1 << 20, TImageDataStream::FromBeginning, 1 << 20},
        {"on from there", 100, TImageDataStream::FromCurrent, (1 << 20) + 100},
        {"from the end, forwards", -(3 << 20), TImageDataStream::FromEnd, 10 + (3 << 20)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stream.Seek(row.offset, row.origin), row.position);
        EXPECT_EQ(stream.pos(), row.position);
        EXPECT_EQ(stream.size(), 10);
        char byte = 0;
        // Past the end a read gives 0 bytes, not the -1 of an error, and leaves the position alone
        // for the next row.
        EXPECT_EQ(stream.read(&byte, 1), 0);
        EXPECT_EQ(stream.read(4), QByteArray());
    }
    EXPECT_EQ(stream.data(), QByteArray("0123456789"));
    // Back within the data, it reads again.
    EXPECT_EQ(stream.Seek(4, TImageDataStream::FromBeginning), 4);
    EXPECT_EQ(stream.read(3), QByteArray("456"));
    // Reading three bytes from 4 left the position at 7, so two back is 5.
    EXPECT_EQ(stream.Seek(-2, TImageDataStream::FromCurrent), 5);
    EXPECT_EQ(stream.read(2), QByteArray("56"));
}

TEST_F(GraphicUtils, ThumbnailCellsShrinkLargePicturesAndCentreAll)
{
    // The longer side shrinks to 64 and the rest is centred: 200 x 100 becomes 64 x 32 with (64 -
    // 32) / 2 = 16 above it. A smaller picture keeps its size, so 40 x 30 starts at 12, 17.
    const struct
    {
        QSize picture;
        QRect cell;
    } rows[] = {
        {{200, 100}, {0, 16, 64, 32}},
        {{40, 30}, {12, 17, 40, 30}},
        {{100, 200}, {16, 0, 32, 64}},
        {{128, 128}, {0, 0, 64, 64}},
        {{64, 64}, {0, 0, 64, 64}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.picture));
        EXPECT_EQ(ThumbnailCellRect(row.picture), row.cell);
    }
}

TEST_F(GraphicUtils, ThumbnailCellFramesArePenOutlines)
{
    // The frames as a one-pixel pen outlines them, drawn over the same picture.
    const auto outlined = [](const QImage &picture, bool stacked) {
        // QImage equality covers the format as well as the pixels, so this must be the format the
        // helper returns.
        QImage cell(64, 64, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        const QRect target = ThumbnailCellRect(picture.size());
        p.fillRect(target, Qt::white);
        p.drawImage(target, picture);
        p.setPen(QColor(192, 192, 192));
        // Right and bottom are exclusive, while drawRect with a one-pixel pen covers one pixel
        // more than the width and height given; hence the - 1, which makes 0 to 64 end on pixel
        // 63.
        const auto frame = [&](int l, int t, int r, int b) { p.drawRect(l, t, r - l - 1, b - t - 1); };
        if (!stacked) {
            frame(0, 0, 64, 64);
            return cell;
        }
        frame(0, 0, 60, 60);
        frame(59, 2, 62, 62);
        frame(2, 59, 62, 62);
        frame(61, 4, 64, 64);
        frame(4, 61, 64, 64);
        // The white edges go on last because they cross grey ones: the pixel at 59, 60 lies on the
        // left side of the second frame and must end up white.
        p.setPen(Qt::white);
        p.drawPolyline(QPolygon({QPoint(3, 60), QPoint(60, 60), QPoint(60, 2)}));
        p.drawPolyline(QPolygon({QPoint(5, 62), QPoint(62, 62), QPoint(62, 4)}));
        return cell;
    };
    // One picture smaller than the cell, one wide and one tall that shrink, and one that fills it,
    // where the frame covers the picture's own edge.
    for (const QSize size : {QSize(10, 10), QSize(200, 100), QSize(40, 90), QSize(64, 64)}) {
        const QImage picture = samples::picture(size.width(), size.height(), Qt::darkCyan);
        for (const bool stacked : {false, true}) {
            SCOPED_TRACE(::testing::PrintToString(size) + (stacked ? " stacked" : " flat"));
            EXPECT_EQ(MakeThumbnailCell(picture, stacked), outlined(picture, stacked));
        }
    }
}

TEST_F(GraphicUtils, ThumbnailCellsReplaceOrAppend)
{
    const QImage red = samples::picture(10, 10, Qt::red);
    QList<QImage> list;
    MakeThumbnail(list, 0, red, false);
    MakeThumbnail(list, 1, red, true);
    ASSERT_EQ(list.size(), 2);
    MakeThumbnail(list, 5, red, false); // past the end: appended
    ASSERT_EQ(list.size(), 3);
    MakeThumbnail(list, 1, red, false); // replaced in place
    ASSERT_EQ(list.size(), 3);

    const QImage flat = MakeThumbnailCell(red, false);
    const QImage stacked = MakeThumbnailCell(red, true);
    EXPECT_EQ(flat.size(), QSize(64, 64));
    EXPECT_EQ(flat.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(flat.pixel(63, 63), qRgb(192, 192, 192));
    // Unstacked, only the outermost pixel is framed, and the area between it and the small picture
    // stays transparent.
    EXPECT_EQ(qAlpha(flat.pixel(62, 30)), 0);
    // The pile of pages: a white edge at the right of the second sheet.
    EXPECT_EQ(stacked.pixel(62, 30), qRgb(255, 255, 255));
    EXPECT_EQ(stacked.pixel(63, 63), qRgb(192, 192, 192));
    // The picture itself, centred.
    EXPECT_EQ(flat.pixel(27, 27), qRgb(255, 0, 0));
}
