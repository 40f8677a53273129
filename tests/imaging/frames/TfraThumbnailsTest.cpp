#include "imaging/frames/TfraThumbnails.h"

#include "controls/listviews/TzvListGroup.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "testkit/FakeClock.h"
#include "tests/imaging/ImagingShare.h"

#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTreeWidgetItem>

#include <functional>

using namespace zvImaging70;

namespace {

// Calls a check at each paint of the watched widget.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> atPaint)
        : m_atPaint(std::move(atPaint))
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            m_atPaint();
        }
        return false;
    }

private:
    std::function<void()> m_atPaint;
};

class Thumbnails : public ImagingShare
{
protected:
    // Count images, the first half of class NOTE and the rest ADMIN, each with its abstract on
    // the share (or behind the throttled folder, for slow ones).
    QStringList lines(int count, bool slow = false)
    {
        QStringList out{QString::number(count) + QStringLiteral("^Images")};
        for (int i = 1; i <= count; ++i) {
            const QString name = QStringLiteral("t%1.jpg").arg(i);
            QHash<int, QString> more{{8, i <= count / 2 ? QStringLiteral("NOTE") : QStringLiteral("ADMIN")}};
            if (slow) {
                share.putFile(QStringLiteral("/slow/") + name, QByteArray(512 * 1024, 'x'));
                more[4] = share.url(QStringLiteral("/slow/") + name);
            } else {
                put(name, samples::jpeg(120, 90), samples::jpeg(96, 72));
            }
            out << record(QString::number(i), name, more);
        }
        return out;
    }

    // Whether every tile the list shows has its preview.
    static bool shownTilesPictured(const TfraThumbnails &frame)
    {
        const QImage placeholder = MakeThumbnailCell(PlaceholderPicture(), false);
        const QRect view = frame.lgThumbnails->viewport()->rect();
        for (int i = 0; i < frame.TileCount(); ++i) {
            if (frame.lgThumbnails->visualItemRect(frame.Tile(i)).intersects(view) && frame.ImageList().at(i) == placeholder)
                return false;
        }
        return true;
    }
};

} // namespace

TEST_F(Thumbnails, PreviewsAreAskedForAFewScreenfulsAtATimeInTheOrderShown)
{
    TfraThumbnails frame;
    int ready = 0;
    QObject::connect(&frame, &TfraThumbnails::ThumbnailReady, [&] { ++ready; });
    frame.LoadImages(lines(80));
    ASSERT_TRUE(frame.Tile(0)); // every tile made, not only those of a screenful
    // The groups show by name, General before Progress Note: the previews of General's tiles,
    // the list's second half, are the ones asked for.
    const QList<QTreeWidgetItem *> shown = frame.lgThumbnails->Items();
    ASSERT_EQ(shown.size(), 80);
    int asked = 0;
    while (asked < shown.size() && frame.TileData(shown.at(asked))->download)
        ++asked;
    EXPECT_GE(asked, 12);
    EXPECT_LT(asked, 80);
    for (int i = asked; i < shown.size(); ++i)
        EXPECT_FALSE(frame.TileData(shown.at(i))->download) << i;
    EXPECT_EQ(frame.TileData(shown.first())->record.section(QLatin1Char('^'), 7, 7), QStringLiteral("ADMIN"));
    // The rest are asked for as those arrive, until every tile has its picture.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return ready == 80; }, 20000));
}

TEST_F(Thumbnails, TheListIsFirstPaintedWithThePicturesOfTheTilesItShows)
{
    zv::testkit::FakeClock clock; // the moment the list may wait never passes
    TfraThumbnails frame;
    frame.resize(640, 480);
    bool picturedAtFirstPaint = false;
    PaintWatch watch(frame.lgThumbnails->viewport(), [&] {
        if (watch.paints == 1)
            picturedAtFirstPaint = shownTilesPictured(frame);
    });
    frame.LoadImages(lines(40));
    frame.show();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return watch.paints > 0; }, 20000));
    EXPECT_TRUE(picturedAtFirstPaint);
}

// A long list makes only the tiles its first screenful shows before that is painted, the rest
// after it: the first paint shows the tiles of the whole list's layout, pictured, and the rest
// go in around them, each tile at its record's index.
TEST_F(Thumbnails, ALongListMakesOneScreenfulOfTilesBeforeItsFirstPaint)
{
    struct Case
    {
        const char *name;
        QSize loaded; // the frame's size when the list is loaded
        QSize shown;  // and when it is shown
    } const cases[] = {
        {"shown at the size it was loaded at", {640, 480}, {640, 480}},
        {"shown larger", {320, 240}, {1000, 700}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        zv::testkit::FakeClock clock; // the moment the list may wait never passes
        TfraThumbnails frame;
        frame.resize(row.loaded);
        int madeAtFirstPaint = -1;
        QHash<QString, QRect> shownAtFirstPaint; // by description
        bool picturedAtFirstPaint = true;
        PaintWatch watch(frame.lgThumbnails->viewport(), [&] {
            if (watch.paints != 1)
                return;
            // The tiles made so far, read from the list (asking the frame for a tile makes all).
            madeAtFirstPaint = frame.lgThumbnails->topLevelItemCount();
            const QRect view = frame.lgThumbnails->viewport()->rect();
            for (int i = 0; i < madeAtFirstPaint; ++i) {
                QTreeWidgetItem *tile = frame.lgThumbnails->topLevelItem(i);
                const QRect rect = frame.lgThumbnails->visualItemRect(tile);
                if (rect.intersects(view)) {
                    shownAtFirstPaint.insert(tile->text(0), rect);
                    picturedAtFirstPaint = picturedAtFirstPaint && frame.TileData(tile)->pictured;
                }
            }
        });
        frame.LoadImages(lines(80));
        frame.resize(row.shown);
        frame.show();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return frame.lgThumbnails->topLevelItemCount() == 80; }, 20000));
        EXPECT_GT(madeAtFirstPaint, 0);
        EXPECT_LT(madeAtFirstPaint, 80);
        EXPECT_TRUE(picturedAtFirstPaint);
        const QRect view = frame.lgThumbnails->viewport()->rect();
        int shown = 0;
        for (int i = 0; i < frame.TileCount(); ++i) {
            QTreeWidgetItem *tile = frame.Tile(i);
            EXPECT_EQ(tile->text(0), QStringLiteral("Image %1").arg(i + 1));
            const QRect rect = frame.lgThumbnails->visualItemRect(tile);
            if (!rect.intersects(view))
                continue;
            ++shown;
            EXPECT_EQ(shownAtFirstPaint.value(tile->text(0)), rect) << i;
        }
        EXPECT_EQ(shown, shownAtFirstPaint.size());
        // The first group shown is General, of the list's second half.
        EXPECT_EQ(frame.TileData(frame.lgThumbnails->Items().first())->record.section(QLatin1Char('^'), 7, 7), QStringLiteral("ADMIN"));
    }
}

TEST_F(Thumbnails, ASlowShareKeepsTheListUnpaintedOnlyAMoment)
{
    zv::testkit::FakeClock clock;
    TfraThumbnails frame;
    frame.resize(640, 480);
    bool placeholdersAtFirstPaint = false;
    PaintWatch watch(frame.lgThumbnails->viewport(), [&] {
        if (watch.paints == 1)
            placeholdersAtFirstPaint = !shownTilesPictured(frame);
    });
    frame.LoadImages(lines(6, true));
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.paints, 0);
    clock.advance(100);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return watch.paints > 0; }, 20000));
    EXPECT_TRUE(placeholdersAtFirstPaint);
    // A list loaded again keeps what it showed until its new tiles have their pictures.
    watch.paints = 0;
    frame.LoadImages(lines(6, true));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.paints, 0);
    frame.Clear(); // an emptied list is painted at once
    ASSERT_TRUE(zv::testkit::waitFor([&] { return watch.paints > 0; }, 20000));
}

TEST_F(Thumbnails, AFrameItsPictureHandlerDeletesAsksForNothingMore)
{
    auto *frame = new TfraThumbnails;
    QPointer<TfraThumbnails> watch(frame);
    QObject::connect(frame, &TfraThumbnails::ThumbnailReady, frame, [frame] { delete frame; });
    frame->LoadImages(lines(40));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return !watch; }, 20000));
    // Its downloads end without reaching it (the fixture waits for them and for no worker).
}

// The groups are numbered in the order their classes come in the server's list (newest
// first, so a new capture moves its class to the front), and are shown by name: each listing
// of the same classes shows them in the same order, a capture since included.
TEST_F(Thumbnails, TheGroupsShowInTheSameOrderWhateverTheOrderOfTheirImages)
{
    const auto listing = [&](const QStringList &classes) {
        QStringList out{QString::number(classes.size()) + QStringLiteral("^Images")};
        for (int i = 0; i < classes.size(); ++i) {
            const QString name = QStringLiteral("g%1.jpg").arg(i + 1);
            put(name, samples::jpeg(120, 90), samples::jpeg(96, 72));
            out << record(QString::number(i + 1), name, {{8, classes.at(i)}});
        }
        return out;
    };
    const struct
    {
        const char *name;
        QStringList classes; // of the records, in the list's order
    } rows[] = {
        {"a note newest", {"NOTE", "ADMIN", "PHOTO ID", "CARDIOLOGY", "ADMIN"}},
        {"a photo taken since", {"PHOTO ID", "NOTE", "ADMIN", "PHOTO ID", "CARDIOLOGY", "ADMIN"}},
        {"a cardiology image since", {"CARDIOLOGY", "PHOTO ID", "NOTE", "ADMIN", "PHOTO ID", "CARDIOLOGY", "ADMIN"}},
    };
    TfraThumbnails frame;
    frame.resize(640, 480);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        frame.LoadImages(listing(row.classes));
        QStringList shown;
        for (int id : frame.lgThumbnails->GroupIds())
            shown << frame.lgThumbnails->GroupHeader(id);
        EXPECT_EQ(shown, QStringList({"CARDIOLOGY", "General", "Patient Photo", "Progress Note"}));
        // Numbered as they came: the first record's group is 0.
        EXPECT_EQ(frame.lgThumbnails->GetGroup(frame.Tile(0)), 0);
        EXPECT_EQ(frame.lgThumbnails->GroupHeader(0),
                  zvImaging70::GroupDisplayName(row.classes.first()));
    }
}

// A preview that its file cannot hold (a GIF padded to pass for its screen) is refused within the
// preview's budget: its tile shows the broken picture and says why, naming the file.
TEST_F(Thumbnails, ARefusedPreviewSaysWhyOnItsTile)
{
    put(QStringLiteral("padded.gif"), samples::paddedGif(), samples::paddedGif());
    put(QStringLiteral("fine.jpg"), samples::jpeg(120, 90));
    TfraThumbnails frame;
    int ready = 0;
    QObject::connect(&frame, &TfraThumbnails::ThumbnailReady, [&] { ++ready; });
    frame.LoadImages({QStringLiteral("2^Images"), record(QStringLiteral("1"), QStringLiteral("padded.gif")),
                      record(QStringLiteral("2"), QStringLiteral("fine.jpg"))});
    ASSERT_TRUE(zv::testkit::waitFor([&] { return ready == 2; }, 20000));
    const QString refused = frame.Tile(0)->toolTip(0);
    EXPECT_TRUE(refused.startsWith(QLatin1String("padded.gif.abs: "))) << qPrintable(refused);
    EXPECT_TRUE(refused.contains(QLatin1String("cannot hold a picture that size"))) << qPrintable(refused);
    EXPECT_EQ(frame.ImageList().at(0), MakeThumbnailCell(ReadThumbnail(ImageBrokenData(), TfraThumbnails::ThumbnailSize), false));
    EXPECT_TRUE(frame.Tile(1)->toolTip(0).isEmpty());
}
