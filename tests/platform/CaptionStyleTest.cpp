#include "platform/ui/CaptionStyle.h"

#include "platform/ui/MarkStyle.h"
#include "testkit/Ink.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The size a layout gives the widget at least.
QSize ownSize(const QWidget &widget)
{
    return widget.sizeHint().expandedTo(widget.minimumSizeHint());
}

// Every kind of widget that shows a caption with an access key.
struct Kind
{
    const char *name;
    std::function<std::unique_ptr<QWidget>(const QString &)> make;
};

class CaptionStyle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zv::ui::installCaptionStyle();
        zv::ui::installCaptionStyle(); // once is enough
    }

    // Qt's own drawing of captions, for the faults and the looks the style is compared with,
    // over the suite's own check marks.
    const std::unique_ptr<QStyle> qtOwn{new zv::ui::MarkStyle(QStyleFactory::create(QStringLiteral("fusion")))};
    QLineEdit buddy; // a label shows its access key only with a buddy
    const Kind kinds[5] = {
        {"label",
         [this](const QString &caption) {
             auto label = std::make_unique<QLabel>(caption);
             label->setBuddy(&buddy);
             return std::unique_ptr<QWidget>(std::move(label));
         }},
        {"button", [](const QString &caption) { return std::unique_ptr<QWidget>(std::make_unique<QPushButton>(caption)); }},
        {"check box", [](const QString &caption) { return std::unique_ptr<QWidget>(std::make_unique<QCheckBox>(caption)); }},
        {"option", [](const QString &caption) { return std::unique_ptr<QWidget>(std::make_unique<QRadioButton>(caption)); }},
        {"group box",
         [](const QString &caption) {
             return std::unique_ptr<QWidget>(std::make_unique<QGroupBox>(caption));
         }},
    };
};

} // namespace

// A caption at the width its widget asks for draws as much ink as with room to spare, wherever
// its access key sits and whichever letters kern beside it.
TEST_F(CaptionStyle, EveryCaptionWithAnAccessKeyIsDrawnWholeAtItsOwnWidth)
{
    ASSERT_EQ(QApplication::style()->objectName(), QStringLiteral("zvCaptionStyle"));
    const char *const captions[] = {
        "Skin &Test",        // the key begins a word and kerns with the next letter
        "&Tools",            // the caption's first letter
        "T&ype of Training", // the key kerns with the letter before it
        "Copy &To",          // the caption's last word
        "Refusal &Type",
        "Search &Value",
        "Hi&story", // nothing kerns: nothing to lose
        "Fish && &Chips",
    };
    const auto cut = [](QWidget &widget) {
        const QSize own = ownSize(widget);
        widget.resize(own);
        const int drawn = zv::testkit::inkOf(widget);
        widget.resize(own.width() + 40, own.height());
        return drawn < zv::testkit::inkOf(widget);
    };
    int cutByQt = 0;
    for (const Kind &kind : kinds) {
        for (const char *caption : captions) {
            SCOPED_TRACE(std::string(kind.name) + " " + caption);
            const std::unique_ptr<QWidget> widget = kind.make(QString::fromUtf8(caption));
            EXPECT_FALSE(cut(*widget));
            widget->setStyle(qtOwn.get());
            cutByQt += cut(*widget);
        }
    }
    EXPECT_GT(cutByQt, 0) << "Qt's own drawing cuts none: the table shows nothing";
}

// The key is underlined where Qt underlines it: a caption whose key kerns with no letter is
// drawn exactly as Qt draws it, enabled or not; a wrapped caption is left to Qt.
TEST_F(CaptionStyle, TheAccessKeyIsUnderlinedAsQtUnderlinesIt)
{
    const struct
    {
        const char *caption;
        bool enabled;
    } rows[] = {
        {"Hi&story", true},
        {"&OK", true},
        {"Fish && &Chips", true}, // "&&" is one "&"
        {"Fish && Chips", true},  // and no key
        {"Re&sult", false},       // disabled: etched
    };
    const auto same = [](QWidget &ours, QWidget &qts) {
        for (QWidget *widget : {&ours, &qts})
            widget->resize(ownSize(*widget) + QSize(40, 0));
        return ours.grab().toImage() == qts.grab().toImage();
    };
    for (const Kind &kind : kinds) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(kind.name) + " " + row.caption);
            const std::unique_ptr<QWidget> ours = kind.make(QString::fromUtf8(row.caption));
            const std::unique_ptr<QWidget> qts = kind.make(QString::fromUtf8(row.caption));
            qts->setStyle(qtOwn.get());
            ours->setEnabled(row.enabled);
            qts->setEnabled(row.enabled);
            EXPECT_TRUE(same(*ours, *qts));
        }
    }
    QLabel ours(QStringLiteral("Return Search &Text as Narrative"));
    QLabel qts(ours.text());
    qts.setStyle(qtOwn.get());
    for (QLabel *label : {&ours, &qts}) {
        label->setBuddy(&buddy);
        label->setWordWrap(true);
    }
    EXPECT_TRUE(same(ours, qts));
    // The key shows.
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::unique_ptr<QWidget> key = kind.make(QStringLiteral("&OK"));
        const std::unique_ptr<QWidget> none = kind.make(QStringLiteral("OK"));
        key->resize(80, 30);
        none->resize(80, 30);
        EXPECT_GT(zv::testkit::inkOf(*key), zv::testkit::inkOf(*none));
    }
}
