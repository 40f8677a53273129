/*
 * Checks the colours that are adapted to a palette so that they stay readable. The luminance and
 * contrast figures are settled first, since the later tests measure with contrastRatio. Then
 * readableOn is tried on single pairs of colours, and the semantic colours, the stripes and the
 * focus mark on a set of test palettes. The last test puts a kept text colour on live labels and
 * changes the palette of their window.
 */
#include "platform/ui/PaletteColours.h"

#include "testkit/Contrast.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv::ui;

namespace {

// Whether a colour is still of the hue asked for, lightened or darkened: its strongest channel
// is the same one.
int strongestChannel(const QColor &c)
{
    // Ties go to blue first and then to red, so a grey counts as blue. The caller therefore leaves
    // greys out.
    if (c.blue() >= c.red() && c.blue() >= c.green())
        return 2;
    return c.red() >= c.green() ? 0 : 1;
}

} // namespace

TEST(PaletteColours, ContrastIsWcagsRatioOfRelativeLuminance)
{
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0);
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::white), 1);
    // The ratio is (lighter + 0.05) / (darker + 0.05), here 1.05 / 0.05 = 21, the highest there
    // is.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21, 1e-9) << "either way round";
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01); // the grey just short of AA
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 255), QColor(42, 42, 42)), 1.67, 0.01); // the unreadable blue
    // Half-transparent black on white shows as mid-grey.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 128), Qt::white), contrastRatio(QColor(127, 127, 127), Qt::white), 0.05);
}

// In the last check no colour can reach 21 on a middle grey. Black gets about 5.3 there and white
// about 3.9, so black is the answer, whatever hue was asked for.
TEST(PaletteColours, AColourIsMovedOnlyAsFarAsItsBackgroundNeeds)
{
    const struct
    {
        const char *name;
        QColor wanted;
        QColor background;
        double ratio;
        // True where the wanted colour already meets the ratio and must come back unchanged. Pure
        // blue has 8.59 on white and is kept, but only 1.67 on the grey of 42 and is moved. Red on
        // white has about 4.0 and needs just a little darkening.
        bool kept;
    } rows[] = {
        {"the open visit's blue on white", openVisitColour(), Qt::white, TextContrast, true},
        {"the same blue on a dark base", openVisitColour(), QColor(42, 42, 42), TextContrast, false},
        {"navy on a dark window", headingColour(), QColor(53, 53, 53), TextContrast, false},
        {"black on a dark base", Qt::black, QColor(45, 45, 45), TextContrast, false},
        {"red on white, just short", Qt::red, Qt::white, TextContrast, false},
        {"dark red on a dark window", warningColour(), QColor(53, 53, 53), TextContrast, false},
        {"white on white", Qt::white, Qt::white, TextContrast, false},
        {"a highlight as a mark on itself", QColor(48, 140, 198), QColor(48, 140, 198), MarkContrast, false},
        {"a highlight as a mark on white", QColor(48, 140, 198), Qt::white, MarkContrast, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QColor shown = readableOn(row.wanted, row.background, row.ratio);
        EXPECT_GE(contrastRatio(shown, row.background), row.ratio);
        if (row.kept) {
            EXPECT_EQ(shown, row.wanted);
            continue;
        }
        // The colour must have moved, but the ratio may pass its target by less than 0.35. Some
        // slack is needed because channels are whole numbers and the ratio moves in steps.
        EXPECT_NE(shown, row.wanted);
        // No further than needed: a little less light or dark would not do.
        EXPECT_LT(contrastRatio(shown, row.background), row.ratio + 0.35);
        // Greys have no hue to keep, and a colour equal to its background is left out as well.
        if (row.wanted.hslSaturation() > 0 && row.wanted != row.background)
            EXPECT_EQ(strongestChannel(shown), strongestChannel(row.wanted)) << shown.name().toStdString();
    }
    // A background no colour reaches the ratio on gives the better of black and white.
    EXPECT_EQ(readableOn(Qt::red, QColor(128, 128, 128), 21), QColor(Qt::black));
}

TEST(PaletteColours, TheSemanticColoursAreTheirOwnOnLightAndReadableOnDark)
{
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        EXPECT_GE(contrastRatio(openVisitColour(p.palette), p.palette.color(QPalette::Base)), TextContrast);
        EXPECT_GE(contrastRatio(warningColour(p.palette), p.palette.color(QPalette::Window)), TextContrast);
        EXPECT_GE(contrastRatio(headingColour(p.palette), p.palette.color(QPalette::Window)), TextContrast);
        // The stripe has two limits: it must differ from the base to be seen, yet stay close
        // enough to it for ordinary text to be read on top.
        const QColor stripe = stripeColour(p.palette);
        EXPECT_NE(stripe, p.palette.color(QPalette::Base)) << "the stripes show";
        EXPECT_GE(contrastRatio(p.palette.color(QPalette::Text), stripe), TextContrast);
    }
    // The first test palette is taken to be the light one; on it the colours must be these exact
    // values, not just readable ones.
    const QPalette light = zv::testkit::testPalettes().front().palette;
    EXPECT_EQ(openVisitColour(light), QColor(0, 0, 255));
    EXPECT_EQ(headingColour(light), QColor(0, 0, 128));
    EXPECT_EQ(warningColour(light), QColor(160, 0, 0));
    EXPECT_EQ(stripeColour(light), QColor(0xEA, 0xF1, 0xFB));
}

TEST(PaletteColours, TheFocusMarkStandsOutOnEitherSideOnEveryBackground)
{
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Highlight, QPalette::Window}) {
            SCOPED_TRACE(std::string(p.name) + ", role " + std::to_string(int(role)));
            const QColor background = p.palette.color(role);
            // At 40 by 24 pixels the last column is 39, so column 38 on the right matches column 1
            // on the left, each one pixel in from its edge.
            QImage image(40, 24, QImage::Format_RGB32);
            image.fill(background);
            QPainter painter(&image);
            paintFocusMark(painter, image.rect(), p.palette, background);
            // Painting has to end before the pixels of the image are read.
            painter.end();
            // A point on the top side, taken as the reference: the row below and the left and
            // right sides must have the same colour, while rows 0 and 3 still show the background.
            const QColor mark(image.pixel(20, 1));
            EXPECT_EQ(QColor(image.pixel(20, 2)), mark) << "2 pixels wide";
            EXPECT_EQ(QColor(image.pixel(1, 12)), mark) << "all round";
            EXPECT_EQ(QColor(image.pixel(38, 12)), mark);
            EXPECT_EQ(QColor(image.pixel(20, 0)), background) << "one pixel in from the edge";
            EXPECT_EQ(QColor(image.pixel(20, 3)), background);
            EXPECT_GE(contrastRatio(mark, background), MarkContrast);
        }
    }
}

TEST(PaletteColours, AKeptTextColourFollowsThePaletteAndComesBackWhole)
{
    QWidget window;
    auto *label = new QLabel(QStringLiteral("Navy"), &window);
    auto *plain = new QLabel(QStringLiteral("Plain"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(label);
    layout->addWidget(plain);
    keepTextColour(*label, headingColour());
    keepTextColour(*plain, warningColour());
    // An invalid colour ends the keeping, so this label must follow the window's text colour in
    // the loop below.
    keepTextColour(*plain, QColor()); // and back to its parent's
    window.show(); // a window not made yet hears of no palette change
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const zv::testkit::PaletteGuard guard(window, p.palette);
        // The colour is read back from the label's own palette, which must have been worked out
        // anew when the window's palette changed.
        const QColor shown = label->palette().color(QPalette::WindowText);
        EXPECT_GE(contrastRatio(shown, label->palette().color(QPalette::Window)), TextContrast);
        EXPECT_EQ(plain->palette().color(QPalette::WindowText), p.palette.color(QPalette::WindowText));
        if (p.name == std::string("light"))
            EXPECT_EQ(shown, headingColour()) << "navy itself, not a colour it drifted to";
    }
    // A parent's own background counts too.
    QPalette navy = window.palette();
    // The kept navy is (0, 0, 128), close to this background of (0, 0, 96), so it has to be moved
    // to be read. The new palette reaches the label through its parent.
    navy.setColor(QPalette::Window, QColor(0, 0, 96));
    window.setPalette(navy);
    EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), QColor(0, 0, 96)), TextContrast);
}
