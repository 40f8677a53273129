/*
 * Loads sample pictures, TIFFs and PDFs from bytes in memory and checks what a graphic reports,
 * sends through its links, paints and refuses. Loading, rotating, abstracts and buffers for a new
 * view finish later than the call that starts them, so a test makes its graphic, waits with
 * settled, settleAfter or waitFor, and then reads the result. Events are caught by a link log or
 * by handlers that have to be attached before the wait. The helpers at the top forge files whose
 * headers name far more than their bytes contain, and read a rewritten TIFF back page by page.
 * After each test the fixture checks that no worker is left.
 */
#include "imaging/graphics/TGraphicWrapper.h"

#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/PdfKit.h"
#include "imaging/graphics/PictureData.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TPDFThread.h"
#include "platform/Error.h"
#include "tests/imaging/ImagingSamples.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zvImaging70;

namespace {

class GraphicWrapper : public ::testing::Test
{
protected:
    // Runs after the test body has returned, so the graphics and links local to the body are
    // already destroyed. A worker that outlives its graphic shows up here, even in a test that
    // does not look for one.
    void TearDown() override { samples::expectNoWorkers(); }
};

// Decodes each page rather than trusting its header, and gives the sizes in file order. A page
// that cannot be reached ends the list, and one that cannot be decoded adds an empty size, so
// either makes a comparison with the expected list fail.
QList<QSize> tiffPageSizes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "tiff");
    QList<QSize> sizes;
    for (int i = 0; i < reader.imageCount() && reader.jumpToImage(i); ++i)
        sizes << reader.read().size();
    return sizes;
}

// A GIF of a logical screen and frames of one pixel's worth of data each: the decoder makes
// every frame the size of the screen (or of the frame, when the screen is 0 x 0).
QByteArray gifClaiming(QSize screen, QSize frame, int frames = 1)
{
    // Sixteen bits with the low byte first, as GIF stores its numbers: 3000 is 0x0BB8 and becomes
    // B8 0B.
    const auto word = [](int v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); };
    // The byte strings carry explicit lengths because they contain zero bytes, at which a plain C
    // string would end.
    QByteArray out = "GIF89a" + word(screen.width()) + word(screen.height()) + QByteArray("\x80\x00\x00", 3)
                     + QByteArray("\x00\x00\x00\xff\xff\xff", 6);
    // The frame's size goes into its descriptor alone. The data after it is the same five bytes
    // for whatever size is claimed, so the file stays tiny.
    for (int i = 0; i < frames; ++i)
        out += ',' + word(0) + word(0) + word(frame.width()) + word(frame.height()) + '\0'
               + QByteArray("\x02\x02\x44\x01\x00", 5);
    return out + ';';
}

// A baseline JPEG's header naming Size, cut off after the first bytes of its scan.
QByteArray jpegClaiming(QSize size)
{
    // Starts from a real 16 x 16 JPEG, so that everything except the patched size is well formed.
    QByteArray bytes = samples::jpeg(16, 16);
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    const qsizetype sos = bytes.indexOf("\xFF\xDA");
    // An empty result stands for a sample without these markers; the test using it asserts that
    // its data is not empty.
    if (sof < 0 || sos < 0)
        return {};
    // After the two marker bytes come two of length and one of precision, so the height starts at
    // offset 5 and the width at 7, high byte first. 8000 is 0x1F40 and is written as 1F 40.
    bytes[sof + 5] = char(size.height() >> 8);
    bytes[sof + 6] = char(size.height() & 0xFF);
    bytes[sof + 7] = char(size.width() >> 8);
    bytes[sof + 8] = char(size.width() & 0xFF);
    return bytes.left(sos + 40);
}

// A PNG of the picture with a text chunk after its data naming Length bytes, of which the
// file holds only a few.
QByteArray pngWithTextClaiming(quint32 length)
{
    QByteArray bytes = samples::png(6, 4);
    // A PNG chunk begins with four length bytes before its name, so the closing chunk starts four
    // bytes ahead of "IEND". The text chunk has to go in there, not between that length and its
    // name.
    const qsizetype end = bytes.lastIndexOf("IEND") - 4;
    QByteArray text(4, '\0');
    // PNG lengths are big-endian. Only this field lies; the bytes that follow it stay few.
    qToBigEndian(length, text.data());
    return bytes.left(end) + text + "tEXtdate:modify\0002026" + bytes.mid(end);
}

} // namespace

// Data of no known kind is refused at once by an exception, unlike data of a known kind that fails
// to decode, which is reported through the links.
TEST_F(GraphicWrapper, UnknownDataMakesNoGraphicAndKeepsNoReference)
{
    // Compared with a count taken beforehand, not with zero, so references held elsewhere do not
    // matter.
    const int before = GraphicsReferences();
    try {
        samples::graphicOf("not an image at all");
        FAIL() << "no error";
    } catch (const zv::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error loading image data"));
    }
    EXPECT_EQ(GraphicsReferences(), before);
}

TEST_F(GraphicWrapper, LoadsThenScalesKeepingTheAspect)
{
    IGraphicPtr g = samples::graphicOf(samples::jpeg(1000, 800));
    // Attached before the wait, otherwise the events of the load would be missed.
    samples::LinkLog log(*g);
    EXPECT_DOUBLE_EQ(g->GetScale(), 1);
    ASSERT_TRUE(samples::settled(g));
    const qsizetype loaded = log.events.indexOf(QStringLiteral("loaded"));
    ASSERT_GE(loaded, 0);
    // value() gives an empty string past the end of the list, so a missing event fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(log.events.value(loaded + 1), QStringLiteral("changed"));
    EXPECT_EQ(log.events.last(), QStringLiteral("busy"));
    EXPECT_EQ(g->GetMimeType(), QStringLiteral("image/jpeg"));
    EXPECT_EQ(g->GetDefaultExtension(), QStringLiteral("JPEG"));
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(1000, 800));
    EXPECT_EQ(g->GetFrameCount(), 1);
    g->SetScale(0.5);
    EXPECT_EQ(QSize(g->GetViewWidth(), g->GetViewHeight()), QSize(500, 400));
    EXPECT_DOUBLE_EQ(g->GetScale(), 0.5);
    // Setting one side sets the scale for both: 200 of 800 is a quarter, so the width becomes 250.
    g->SetViewHeight(200);
    EXPECT_EQ(QSize(g->GetViewWidth(), g->GetViewHeight()), QSize(250, 200));
    // GetSize counts the bytes of the file, not pixels, and scaling the view leaves it alone.
    EXPECT_EQ(g->GetSize(), samples::jpeg(1000, 800).size());
}

TEST_F(GraphicWrapper, TheAbstractIsMadeOnceWantedAndRemadeAfterARotation)
{
    IGraphicPtr g = samples::graphicOf(samples::jpeg(400, 200));
    ASSERT_TRUE(samples::settled(g));
    samples::LinkLog log(*g);
    // The call returns at once with nothing. The bytes arrive later and are announced as "data",
    // so a caller has to be ready for an empty answer.
    EXPECT_TRUE(g->GetAbstractData().isEmpty());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return log.events.contains(QStringLiteral("data")); }));
    const QByteArray first = g->GetAbstractData();
    ASSERT_TRUE(first.startsWith("\xFF\xD8"));
    // The longer side becomes 96 and the other follows: 200 * 96 / 400 = 48.
    EXPECT_EQ(QImage::fromData(first).size(), QSize(96, 48));

    // Emptied so that the count at the end covers the rotation alone.
    log.events.clear();
    const int size = g->GetSize();
    g->RotateRight();
    // The old bytes are dropped as soon as the rotation starts, so nobody can read the unturned
    // picture as if it were the new one.
    EXPECT_TRUE(g->GetImageData().isEmpty());
    EXPECT_TRUE(g->GetAbstractData().isEmpty());
    EXPECT_EQ(g->GetSize(), size); // the last size known while the data is away
    // Both conditions are needed: the abstract must be there again and the graphic must have
    // finished its work before sizes are compared.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !g->GetAbstractData().isEmpty() && !g->GetBusy(); }));
    EXPECT_EQ(QImage::fromData(g->GetAbstractData()).size(), QSize(48, 96));
    EXPECT_EQ(QImage::fromData(g->GetImageData()).size(), QSize(200, 400));
    EXPECT_EQ(g->GetSize(), g->GetImageData().size());
    EXPECT_TRUE(g->GetImageAltered());
    // Cleared, then the new data, then the new abstract.
    EXPECT_EQ(log.events.count(QStringLiteral("data")), 3);
}

TEST_F(GraphicWrapper, TheLastThumbnailCallbackGetsEveryThumbnail)
{
    IGraphicPtr g = samples::graphicOf(samples::jpeg(1024, 768));
    QStringList calls;
    QList<QSize> sizes;
    // Both requests are made before either is answered. The second callback replaces the first,
    // but two thumbnails are still delivered, which is why "second" is expected twice.
    g->ThumbnailNeeded(64, [&](IGraphic *s) { calls << QStringLiteral("first"); });
    g->ThumbnailNeeded(64, [&](IGraphic *s) {
        calls << (s == g.get() ? QStringLiteral("second") : QStringLiteral("stranger"));
        sizes << s->GetThumbnail().size();
    });
    ASSERT_TRUE(zv::testkit::waitFor([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, QStringList({"second", "second"}));
    EXPECT_EQ(sizes.first(), QSize(64, 48));
    // The thumbnail can be had during the callback and is gone afterwards, so a receiver has to
    // take what it needs while it is being called.
    EXPECT_TRUE(g->GetThumbnail().isNull());
}

TEST_F(GraphicWrapper, SmallPicturesAreNeverEnlarged)
{
    EXPECT_EQ(ScaleForThumbnail(samples::picture(40, 30), 64).size(), QSize(40, 30));
    EXPECT_EQ(ScaleForThumbnail(samples::picture(1024, 768), 64).size(), QSize(64, 48));
    // 30 * 64 / 3000 is 0.64 of a pixel; the short side must come out as 1, since a width of 0
    // would leave no picture.
    EXPECT_EQ(ScaleForThumbnail(samples::picture(30, 3000), 64).size(), QSize(1, 64));
}

TEST_F(GraphicWrapper, ALinkOutlivesItsGraphicSafely)
{
    IGraphicPtr g = samples::graphicOf(samples::png(10, 10));
    std::unique_ptr<TGraphicLink> link = g->GetLink();
    EXPECT_TRUE(link->isAttached());
    // Drops the graphic without waiting for its load, so a load may still be under way. The link
    // must notice that its graphic has gone.
    g.reset();
    EXPECT_FALSE(link->isAttached());
    // Freed explicitly while detached, to show that its destructor does not reach for the graphic.
    link.reset();
}

TEST_F(GraphicWrapper, AReceiverMayFreeItsLinkWhileNotified)
{
    IGraphicPtr g = samples::graphicOf(samples::png(10, 10));
    std::unique_ptr<TGraphicLink> first = g->GetLink();
    std::unique_ptr<TGraphicLink> second = g->GetLink();
    int heard = 0;
    first->OnLoaded = [&](IGraphic *) { ++heard; };
    second->OnLoaded = [&](IGraphic *) {
        ++heard;
        // Has to stay the last statement: the handler belongs to the link it frees, so its
        // captures may be gone afterwards.
        second.reset();
    };
    ASSERT_TRUE(samples::settled(g));
    // The link made last is told first, so the freed link is the one in front, and the walk must
    // still find its way to the other.
    EXPECT_EQ(heard, 2);
}

// Each link attached when the graphic loads is told once, the last made first, whichever
// links a receiver frees meanwhile; a link freed before its turn is told nothing.
TEST_F(GraphicWrapper, EachLinkIsToldOnceWhateverAReceiverFrees)
{
    enum { First, Second, Third };
    // Each row is read against the order third, second, first. When the third link's receiver
    // frees the second, that one is skipped and "third", "first" remain; when the second's
    // receiver frees the third, nothing changes, because the third has been told already.
    const struct
    {
        const char *name;
        int receiver;        // the link whose receiver frees
        QList<int> freed;    // these links
        QStringList heard;
    } rows[] = {
        {"nothing freed", Third, {}, {"third", "second", "first"}},
        {"the receiver its own link", Third, {Third}, {"third", "second", "first"}},
        {"the first receiver an earlier link", Third, {First}, {"third", "second"}},
        {"the first receiver the next link", Third, {Second}, {"third", "first"}},
        {"a later receiver a link told already", Second, {Third}, {"third", "second", "first"}},
        {"the first receiver every link", Third, {First, Second, Third}, {"third"}},
    };
    const QStringList names{"first", "second", "third"};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IGraphicPtr g = samples::graphicOf(samples::png(10, 10));
        std::unique_ptr<TGraphicLink> links[3];
        QStringList heard;
        for (int i = 0; i < 3; ++i)
            links[i] = g->GetLink();
        for (int i = 0; i < 3; ++i) {
            // The index is captured by value, because the loop variable is gone by the time the
            // handler runs.
            links[i]->OnLoaded = [&, i](IGraphic *) {
                // Noted before anything is freed, as the receiver's own link may be among those
                // that go.
                heard << names.at(i);
                if (i == row.receiver) {
                    // A row that frees the receiver's own link names it last, so the captures are
                    // not needed once that link is gone.
                    for (int freed : row.freed)
                        links[freed].reset();
                }
            };
        }
        ASSERT_TRUE(samples::settled(g));
        EXPECT_EQ(heard, row.heard);
    }
}

TEST_F(GraphicWrapper, DataThatCannotBeDecodedFailsThroughTheLinks)
{
    // Both samples begin like files of a known kind, so a graphic is made and the failure comes
    // later, from the decoder.
    const struct
    {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"a broken JPEG", QByteArray("\xFF\xD8\xFF\xE0 broken", 12)},
        {"a TIFF whose directory lies past its end", samples::tiffDirectoryPastTheEnd()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IGraphicPtr g = samples::graphicOf(row.data);
        samples::LinkLog log(*g);
        // Settled means that the work is over, not that it succeeded; a failed load settles too.
        ASSERT_TRUE(samples::settled(g));
        EXPECT_TRUE(log.events.contains(QStringLiteral("error")));
        EXPECT_FALSE(g->GetLoaded());
        EXPECT_FALSE(g->GetRotateAllowed());
    }
}

// The page decodes; reading its storage then reaches a next directory far past the end, which
// takes nothing more than the file itself.
TEST_F(GraphicWrapper, ATiffWhoseNextDirectoryLiesPastItsEndLoadsItsPage)
{
    IGraphicPtr g = samples::graphicOf(samples::tiffNextDirectoryPastTheEnd());
    ASSERT_TRUE(samples::settled(g));
    EXPECT_TRUE(g->GetLoaded());
    EXPECT_EQ(g->GetFrameCount(), 1);
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(30, 20));
    // The one page that could be read is enough for a rotation to be allowed.
    EXPECT_TRUE(g->GetRotateAllowed());
}

TEST_F(GraphicWrapper, AnAnimationNeverRotates)
{
    IGraphicPtr g = samples::graphicOf(samples::gif());
    ASSERT_TRUE(samples::settled(g));
    ASSERT_TRUE(g->GetLoaded());
    EXPECT_FALSE(g->GetRotateAllowed());
    // Must do nothing at all. A rotation that started would empty the image data at once, which
    // the check after it would catch.
    g->RotateRight();
    EXPECT_FALSE(g->GetImageAltered());
    EXPECT_FALSE(g->GetImageData().isEmpty());
}

TEST_F(GraphicWrapper, RotatingAPageRewritesTheWholeFile)
{
    // Pages share a height of 40 and are 60 to 64 pixels wide, so a size alone tells which page it
    // belongs to; frames count from 1, and the third is 62 wide.
    IGraphicPtr g = samples::graphicOf(samples::tiff(5, 60, 40));
    ASSERT_TRUE(samples::settled(g));
    ASSERT_EQ(g->GetFrameCount(), 5);
    samples::settleAfter(g, [&] { g->SetActiveFrame(3); });
    EXPECT_EQ(g->GetActiveFrame(), 3);
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(62, 40));
    // The page painted is the third, not the one after it: its mark has the third's colour.
    const QRgb third = QColor::fromHsv(80, 255, 255).rgb();
    // Tries again until the page's buffer has arrived. The surface takes its size from the graphic
    // on each try, so the same check serves before and after the turn, and its black ground
    // matches neither expected colour where nothing was painted.
    const auto painted = [&](QPoint mark, QPoint blank) {
        return zv::testkit::waitFor([&] {
            QImage surface(g->GetWidth(), g->GetHeight(), QImage::Format_RGB32);
            surface.fill(Qt::black);
            QPainter p(&surface);
            g->Render(p, surface.rect());
            p.end();
            return surface.pixel(mark) == third && surface.pixel(blank) == qRgb(255, 255, 255);
        });
    };
    EXPECT_TRUE(painted({2, 2}, {58, 2})) << "another page than the active one is painted";
    g->RotateRight();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !g->GetImageData().isEmpty() && !g->GetBusy(); }));
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(40, 62));
    // Only the third page has its sides swapped, from 62 x 40 to 40 x 62; its neighbours keep
    // their sizes and order.
    EXPECT_EQ(tiffPageSizes(g->GetImageData()),
              QList<QSize>({{60, 40}, {61, 40}, {40, 62}, {63, 40}, {64, 40}}));
    // Turned right, the mark of its top left corner is at the top right.
    EXPECT_TRUE(painted({38, 2}, {2, 2})) << "another page than the active one is painted";
}

TEST_F(GraphicWrapper, DocumentSizesFollowTheirRotation)
{
    // Quarter turns of 90, 270 and -90 swap the sides of the 300 x 500 page, while 0 and 180 keep
    // them. An inherited value counts when the page has none of its own, and a value that is no
    // number counts as no rotation.
    const struct
    {
        const char *name;
        QString own;
        QString inherited;
        QSize size;
    } rows[] = {
        {"none", {}, {}, {300, 500}},
        {"0", "0", {}, {300, 500}},
        {"90", "90", {}, {500, 300}},
        {"180", "180", {}, {300, 500}},
        {"270", "270", {}, {500, 300}},
        {"-90", "-90", {}, {500, 300}},
        {"inherited 90", {}, "90", {500, 300}},
        {"not a number", "/Ninety", {}, {300, 500}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        IGraphicPtr g = samples::graphicOf(samples::pdf({{300, 500, row.own}}, row.inherited));
        ASSERT_TRUE(samples::settled(g));
        ASSERT_TRUE(g->GetLoaded());
        EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), row.size);
    }
}

TEST_F(GraphicWrapper, ADocumentRotatesOnThePageAndRendersAtTheViewSize)
{
    // Both pages inherit 90, so the second, 300 x 500, is first shown as 500 x 300. One turn more
    // makes 180 and brings back 300 x 500.
    IGraphicPtr g = samples::graphicOf(samples::pdf({{200, 100, {}}, {300, 500, {}}}, QStringLiteral("90")));
    ASSERT_TRUE(samples::settled(g));
    EXPECT_EQ(g->GetMimeType(), QStringLiteral("application/pdf"));
    EXPECT_EQ(g->GetFrameCount(), 2);
    samples::settleAfter(g, [&] { g->SetActiveFrame(2); });
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(500, 300));
    g->RotateRight();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !g->GetImageData().isEmpty() && !g->GetBusy(); }));
    EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), QSize(300, 500));
    // The written file is read back independently of the graphic, to show that the turn is stored
    // on page 2 while page 1 still has the inherited value.
    PdfKit saved;
    saved.Read(g->GetImageData());
    EXPECT_EQ(saved.Rotate(2), 180); // written on the page, from the inherited 90
    EXPECT_EQ(saved.Rotate(1), 90);

    samples::settleAfter(g, [&] { g->SetScale(0.5); });
    // Exactly half of 300 x 500, the view size at this scale. The black fill makes a spot left
    // unpainted differ from the white expected there.
    QImage surface(150, 250, QImage::Format_RGB32);
    surface.fill(Qt::black);
    {
        QPainter p(&surface);
        g->Render(p, QRect(0, 0, 150, 250));
    }
    // The page at its view size, turned upside down: its mark now at the bottom right.
    EXPECT_EQ(surface.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(surface.pixel(140, 240), qRgb(0, 0, 255));
}

TEST_F(GraphicWrapper, PostScriptGoesToTheDocumentReaderAndFails)
{
    IGraphicPtr g = samples::graphicOf("%!PS-Adobe-3.0\n%%Pages: 1\nshowpage\n");
    samples::LinkLog log(*g);
    // The type is known before the load has settled, and it stays the document type although the
    // load then fails.
    EXPECT_EQ(g->GetMimeType(), QStringLiteral("application/pdf"));
    ASSERT_TRUE(samples::settled(g));
    EXPECT_TRUE(log.events.contains(QStringLiteral("error")));
    EXPECT_FALSE(g->GetLoaded());
}

TEST_F(GraphicWrapper, DocumentBuffersAreCapped)
{
    EXPECT_EQ(CappedBufferSize({800, 600}, 4096 * 4096), QSize(800, 600));
    // The limit is on the area, not on a side: 8192 x 8192 has four times the pixels allowed, so
    // each side is halved.
    EXPECT_EQ(CappedBufferSize({8192, 8192}, 4096 * 4096), QSize(4096, 4096));
    // 160,000,000 pixels against 16,777,216 allowed gives a factor of about 0.324 for each side,
    // roughly 1295 x 12953. Rounding to whole pixels shifts the ratio a little, hence the
    // tolerance below.
    const QSize tall = CappedBufferSize({4000, 40000}, 4096 * 4096);
    EXPECT_LE(qint64(tall.width()) * tall.height(), 4096 * 4096);
    EXPECT_NEAR(double(tall.height()) / tall.width(), 10.0, 0.01);
}

TEST_F(GraphicWrapper, PaintsTheVisibleRectangleAtTheViewSizeWhenZoomedOutAndIn)
{
    // Red left half, blue right half, a green corner.
    QImage page(400, 200, QImage::Format_RGB32);
    page.fill(Qt::red);
    {
        QPainter p(&page);
        p.fillRect(200, 0, 200, 200, Qt::blue);
        p.fillRect(0, 0, 20, 20, Qt::green);
    }
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // PNG is lossless, so the colours can be compared exactly later on.
    page.save(&out, "png");
    const IGraphicPtr g = samples::graphicOf(png);
    ASSERT_TRUE(samples::settled(g));
    // Points are relative to the corner of the shown rectangle. At half size scrolled by 50, x =
    // 45 is view pixel 95 and picture pixel 190, still red; x = 55 is picture pixel 210, already
    // blue. Points keep a few pixels away from the colour edges, where scaling may blend.
    const struct
    {
        const char *name;
        double scale;
        QRect shown; // in view pixels
        QList<std::pair<QPoint, QRgb>> expected;
    } rows[] = {
        {"a quarter, whole", 0.25, QRect(0, 0, 100, 50), {{{2, 2}, qRgb(0, 255, 0)}, {{30, 30}, qRgb(255, 0, 0)}, {{80, 30}, qRgb(0, 0, 255)}}},
        {"half, scrolled", 0.5, QRect(50, 20, 100, 50), {{{10, 10}, qRgb(255, 0, 0)}, {{45, 10}, qRgb(255, 0, 0)}, {{55, 10}, qRgb(0, 0, 255)}}},
        {"four times, scrolled", 4, QRect(700, 300, 200, 100), {{{10, 50}, qRgb(255, 0, 0)}, {{95, 50}, qRgb(255, 0, 0)}, {{105, 50}, qRgb(0, 0, 255)}}},
        {"four times, the corner", 4, QRect(0, 0, 200, 100), {{{70, 70}, qRgb(0, 255, 0)}, {{90, 90}, qRgb(255, 0, 0)}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        g->SetScale(row.scale);
        // Lives outside the lambda, so that the last attempt can still be examined after the wait.
        QImage surface(row.shown.size(), QImage::Format_RGB32);
        const auto painted = [&] {
            surface.fill(Qt::black);
            QPainter p(&surface);
            g->Render(p, row.shown);
            p.end();
            for (const auto &[point, colour] : row.expected) {
                if (surface.pixel(point) != colour)
                    return false;
            }
            return true;
        };
        // The buffer for the new view comes from the worker a moment later; both paint alike.
        EXPECT_TRUE(zv::testkit::waitFor(painted));
        EXPECT_TRUE(samples::settled(g));
        // Repeats the comparison on the surface last painted; if the wait ran out, this names the
        // point and colour that stayed wrong.
        for (const auto &[point, colour] : row.expected)
            EXPECT_EQ(surface.pixel(point), colour) << point.x() << "," << point.y();
    }
}

TEST_F(GraphicWrapper, A600DpiScanAndA45MegapixelPhotoDecode)
{
    // At four bytes a pixel these take about 133 MB and exactly 172 MB, well below the 512 MB
    // allowed. Blank pages also compress very far, so the check on what a file can hold must not
    // refuse them.
    const QSize sizes[] = {{4960, 7016}, {8192, 5504}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        QByteArray bytes;
        {
            // The block frees the source picture before the graphic decodes its own copy of that
            // size.
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(Qt::white);
            bytes = samples::encoded(picture, "jpeg");
        }
        const IGraphicPtr g = samples::graphicOf(bytes);
        ASSERT_TRUE(samples::settled(g, 60000));
        EXPECT_TRUE(g->GetLoaded()) << qPrintable(g->GetLoadError());
        EXPECT_EQ(QSize(g->GetWidth(), g->GetHeight()), size);
    }
}

TEST_F(GraphicWrapper, APictureTooLargeForTheMemoryAllowedSaysSo)
{
    const IGraphicPtr g = samples::graphicOf(samples::pngHead(40000, 40000));
    samples::LinkLog log(*g);
    ASSERT_TRUE(samples::settled(g));
    EXPECT_TRUE(log.events.contains(QStringLiteral("error")));
    // 40000 * 40000 * 4 bytes are 6,400,000,000, or 6103.5 MB, shown rounded as 6104.
    EXPECT_EQ(g->GetLoadError(), QStringLiteral("This picture is too large to open: 40000 x 40000 pixels take 6104 MB of "
                                                "memory, more than the 512 MB allowed."));
    EXPECT_EQ(LoadFailureText(g->GetLoadError()), g->GetLoadError());
    // Messages written for the user pass through unchanged, as above; a bare error name is
    // replaced by a general sentence.
    EXPECT_EQ(LoadFailureText(QStringLiteral("InvalidParameter")), QStringLiteral("Unknown or unsupported image type."));
}

// Files of a few dozen bytes that name pictures of hundreds of megabytes, or parts longer than
// themselves, as fuzzing found them: refused from their headers, before the decoder allocates
// what they name and fills it with nothing. What a small file can hold still loads.
TEST_F(GraphicWrapper, APictureItsFileCannotHoldIsRefusedBeforeItIsDecoded)
{
    const QByteArray cut = samples::png(64, 64).chopped(40);
    // The first two arg() calls fill %1 and %2 and leave %4 standing, to be filled once the row's
    // data is at hand.
    const QString damaged = QStringLiteral("The picture is too large to show (%1 x %2 pixels): a file with %4 bytes "
                                           "of image data cannot hold a picture that size, so it is probably damaged.");
    // Two limits are at work. A 65535 x 65535 screen needs 16384 MB and breaks the memory limit;
    // 10000 x 10000 needs 381 MB, which is allowed, and is refused because so small a file cannot
    // hold it. At 4000 x 4000, 61 MB, the same few bytes still load.
    const struct
    {
        const char *name;
        QByteArray data;
        QString error; // %3 is the file's size, %4 its image data's; empty: it loads
        bool frames = false; // refused for all its frames; a thumbnail takes the first alone
    } rows[] = {
        {"a GIF of a 65535 x 65535 screen and a one-pixel image", gifClaiming({65535, 65535}, {1, 1}),
         QStringLiteral("This picture is too large to open: 65535 x 65535 pixels take 16384 MB of memory, more than the "
                        "512 MB allowed.")},
        {"a GIF of a 10000 x 10000 screen and a one-pixel image", gifClaiming({10000, 10000}, {1, 1}),
         damaged.arg(10000).arg(10000)},
        {"a GIF of no screen and an 11000 x 11000 image of one pixel's data", gifClaiming({0, 0}, {11000, 11000}),
         damaged.arg(11000).arg(11000)},
        {"a GIF animation whose frames together the file cannot hold", gifClaiming({3000, 3000}, {1, 1}, 3),
         damaged.arg(3000).arg(3000), true},
        {"a JPEG cut off after it named 8000 x 8000 pixels", jpegClaiming({8000, 8000}), damaged.arg(8000).arg(8000)},
        {"a PNG whose text after the picture claims 2 GB", pngWithTextClaiming(0x7F000025),
         QStringLiteral("This picture's file is damaged: a part of it claims 2130706469 bytes, more than the %3 bytes "
                        "of the whole file.")},
        {"a PNG cut off in its picture data", cut,
         QStringLiteral("This picture's file is damaged: a part of it claims %1 bytes, more than the %3 bytes of the "
                        "whole file.")
             .arg(qFromBigEndian<quint32>(cut.constData() + cut.indexOf("IDAT") - 4))},
        {"a GIF of a 4000 x 4000 screen, which a window shows whole", gifClaiming({4000, 4000}, {1, 1}), {}},
        {"a PNG whose end lacks its check bytes, as the toolkit forgives", samples::png(6, 4).chopped(4), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.data.isEmpty());
        const IGraphicPtr g = samples::graphicOf(row.data);
        ASSERT_TRUE(g);
        ASSERT_TRUE(samples::settled(g));
        if (row.error.isEmpty()) {
            EXPECT_TRUE(g->GetLoaded()) << qPrintable(g->GetLoadError());
            continue;
        }
        EXPECT_FALSE(g->GetLoaded());
        QString error = row.error;
        // arg() replaces the lowest number left in the text, so a marker is looked for first; a
        // message without one is left as it is.
        if (error.contains(QLatin1String("%3")))
            error = error.arg(row.data.size());
        if (error.contains(QLatin1String("%4")))
            error = error.arg(PictureDataBytes(row.data));
        EXPECT_EQ(g->GetLoadError(), error);
        EXPECT_EQ(LoadFailureText(g->GetLoadError()), g->GetLoadError());
        // Thumbnails are read by another route, straight from the bytes, and must refuse the same
        // files. The animation is left out because a single 3000 x 3000 frame is smaller than the
        // 4000 x 4000 one that loads.
        if (!row.frames)
            EXPECT_TRUE(ReadThumbnail(row.data, 64).isNull());
    }
}
