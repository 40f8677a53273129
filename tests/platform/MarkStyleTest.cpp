#include "platform/ui/MarkStyle.h"

#include "platform/grid/Grid.h"
#include "platform/ui/FrameFocusMark.h"
#include "testkit/Contrast.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QFont>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using zv::testkit::NamedPalette;
using zv::testkit::PaletteGuard;
using zv::ui::MarkContrast;

// A window with a button and, below it, a view, as a form holds a list.
struct ViewWindow
{
    explicit ViewWindow(QAbstractItemView *made) : view(made)
    {
        button = new QPushButton(QStringLiteral("Before"), &window);
        view->setParent(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(view);
        window.resize(320, 240);
    }

    // The view has the focus, as a user's Tab gives it.
    bool focusView()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        view->setFocus(Qt::TabFocusReason);
        return zv::testkit::waitFor([&] { return view->hasFocus(); });
    }

    QWidget window;
    QPushButton *button = nullptr;
    QAbstractItemView *view = nullptr;
};

struct ViewKind
{
    const char *name;
    std::function<QAbstractItemView *()> make; // three rows
    // The area the current row's focus mark lies in.
    std::function<QRect(QAbstractItemView &, const QModelIndex &)> markArea;
};

QRect cellArea(QAbstractItemView &view, const QModelIndex &index)
{
    return view.visualRect(index);
}

QRect rowArea(QAbstractItemView &view, const QModelIndex &index)
{
    return view.visualRect(index.siblingAtColumn(0)) | view.visualRect(index.siblingAtColumn(1));
}

QTreeWidget *treeOfThree(bool allColumns)
{
    auto *tree = new QTreeWidget;
    tree->setColumnCount(2);
    tree->setRootIsDecorated(false);
    tree->setAllColumnsShowFocus(allColumns);
    for (const char *name : {"first", "second", "third"})
        new QTreeWidgetItem(tree, {QString::fromLatin1(name), QStringLiteral("05-Jan-2004")});
    return tree;
}

const ViewKind viewKinds[] = {
    {"list",
     [] {
         auto *list = new QListWidget;
         list->addItems({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
         return static_cast<QAbstractItemView *>(list);
     },
     cellArea},
    // The suite's list views show the focus on the whole row, which Qt paints apart from the cells.
    {"list view, whole rows", [] { return static_cast<QAbstractItemView *>(treeOfThree(true)); }, rowArea},
    {"tree, one cell", [] { return static_cast<QAbstractItemView *>(treeOfThree(false)); }, cellArea},
    {"table",
     [] {
         auto *table = new QTableWidget(3, 2);
         for (int row = 0; row < 3; ++row)
             table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("row %1").arg(row)));
         return static_cast<QAbstractItemView *>(table);
     },
     cellArea},
};

} // namespace

// Whatever the palette, the current row of a plain list, list view, tree or table shows a focus
// mark that stands out from the row around it, chosen or not (the style's own is a faint fill
// of about 1.1:1).
TEST(MarkStyle, TheCurrentItemOfAnItemViewHasAFocusMarkThatStandsOutInEveryPalette)
{
    for (const ViewKind &kind : viewKinds) {
        ViewWindow w(kind.make());
        ASSERT_TRUE(w.focusView()) << kind.name;
        for (const NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + p.name);
            const PaletteGuard palette(w.window, p.palette);
            const QModelIndex second = w.view->model()->index(1, 0);
            w.view->selectionModel()->clearSelection();
            w.view->selectionModel()->setCurrentIndex(second, QItemSelectionModel::NoUpdate);
            const QRect area = kind.markArea(*w.view, second);
            EXPECT_GE(zv::testkit::frameContrast(w.view->viewport()->grab().toImage(), area), MarkContrast) << "not chosen";
            w.view->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            EXPECT_GE(zv::testkit::frameContrast(w.view->viewport()->grab().toImage(), area), MarkContrast) << "chosen";
            EXPECT_FALSE(zv::ui::showsFocusOnFrame(*w.view)) << "and none on the frame";
        }
    }
}

// The mark lies under the current row's text: in a list's tight rows a 2-pixel frame drawn over
// it hid the tops and tails of its letters. Every pixel the text covers whole is painted the same
// with the focus on the row as without it, chosen or not.
TEST(MarkStyle, TheFocusMarkHidesNoLetterOfTheCurrentRow)
{
    for (const ViewKind &kind : viewKinds) {
        ViewWindow w(kind.make());
        w.view->setFont(QFont(w.view->font().family(), 11)); // the letters fill the row
        ASSERT_TRUE(w.focusView()) << kind.name;
        for (const NamedPalette &p : zv::testkit::testPalettes()) {
            for (const bool chosen : {false, true}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + p.name + (chosen ? ", chosen" : ""));
                const PaletteGuard palette(w.window, p.palette);
                const QModelIndex second = w.view->model()->index(1, 0);
                w.view->selectionModel()->setCurrentIndex(
                    second, chosen ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : QItemSelectionModel::Clear);
                const QRect area = kind.markArea(*w.view, second);
                const QImage focused = w.view->viewport()->grab(area).toImage();
                w.button->setFocus(Qt::TabFocusReason);
                const QImage plain = w.view->viewport()->grab(area).toImage();
                w.view->setFocus(Qt::TabFocusReason);
                const QColor text = p.palette.color(chosen ? QPalette::HighlightedText : QPalette::Text);
                int letters = 0;
                int hidden = 0;
                int marked = 0;
                for (int y = 0; y < plain.height(); ++y) {
                    for (int x = 0; x < plain.width(); ++x) {
                        marked += focused.pixel(x, y) != plain.pixel(x, y);
                        if (QColor(plain.pixel(x, y)) != text)
                            continue;
                        ++letters;
                        hidden += focused.pixel(x, y) != plain.pixel(x, y);
                    }
                }
                ASSERT_GT(letters, 0) << "the row shows its text in " << text.name().toStdString();
                EXPECT_GT(marked, 0) << "the focus shows";
                EXPECT_EQ(hidden, 0) << "of " << letters;
            }
        }
    }
}

// A list with the focus and no current row (the suite's lists choose none on focus) shows the
// focus along its frame, standing out from the window beside it and from the list's inside,
// until a row is current or the focus leaves.
TEST(MarkStyle, AViewWithTheFocusAndNoCurrentItemShowsItOnItsFrame)
{
    for (const ViewKind &kind : viewKinds) {
        for (const NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + p.name);
            const PaletteGuard palette(p.palette);
            ViewWindow w(kind.make());
            ASSERT_TRUE(w.focusView());
            w.view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
            ASSERT_TRUE(zv::testkit::waitFor([&] { return zv::ui::showsFocusOnFrame(*w.view); }));
            EXPECT_GE(zv::testkit::frameFocusContrast(*w.view), MarkContrast);

            w.view->setCurrentIndex(w.view->model()->index(0, 0));
            EXPECT_TRUE(zv::testkit::waitFor([&] { return !zv::ui::showsFocusOnFrame(*w.view); })) << "a current row";
            EXPECT_LT(zv::testkit::frameFocusContrast(*w.view), 1.5);

            // Emptied, the list shows it again; and not once the focus has left.
            w.view->model()->removeRows(0, w.view->model()->rowCount());
            EXPECT_TRUE(zv::testkit::waitFor([&] { return zv::ui::showsFocusOnFrame(*w.view); })) << "emptied";
            w.button->setFocus(Qt::TabFocusReason);
            EXPECT_FALSE(zv::ui::showsFocusOnFrame(*w.view)) << "the focus left";
            EXPECT_LT(zv::testkit::frameFocusContrast(*w.view), 1.5);
        }
    }
}

// Check boxes and option buttons, in a form and in a list or grid row (chosen or not), are
// outlined at 3:1 at least against their face and against what lies around them, in every
// palette. Fusion's own outline is not: the table would show nothing if it were.
TEST(MarkStyle, ChecksAndOptionsStandOutFromTheirFaceAndWhatLiesAroundThem)
{
    struct Case
    {
        const char *name;
        // Makes the widget in window and says where, in window's painting, the indicator lies:
        // a point on its middle row left of it, where what lies around it shows.
        std::function<QPoint(QWidget &window)> make;
    };
    const auto checkableList = [](QWidget &window, bool chosen) {
        auto *list = new QListWidget(&window);
        list->setGeometry(10, 10, 200, 100);
        for (const char *name : {"Asthma", "Cough"}) {
            auto *item = new QListWidgetItem(QString::fromLatin1(name), list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        if (chosen)
            list->item(0)->setSelected(true);
        const QRect row = list->visualItemRect(list->item(0));
        return list->viewport()->mapTo(&window, QPoint(row.left(), row.center().y()));
    };
    const auto checkableTree = [](QWidget &window, bool chosen) {
        auto *tree = treeOfThree(true);
        tree->setParent(&window);
        tree->setGeometry(10, 10, 250, 120);
        tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        if (chosen)
            tree->topLevelItem(0)->setSelected(true);
        const QRect row = tree->visualItemRect(tree->topLevelItem(0));
        return tree->viewport()->mapTo(&window, QPoint(row.left(), row.center().y()));
    };
    const Case cases[] = {
        {"check box",
         [](QWidget &window) {
             auto *box = new QCheckBox(QStringLiteral("Disable"), &window);
             box->move(10, 10);
             box->adjustSize();
             return box->mapTo(&window, QPoint(-3, box->height() / 2));
         }},
        {"option button",
         [](QWidget &window) {
             auto *option = new QRadioButton(QStringLiteral("Division"), &window);
             option->move(10, 10);
             option->adjustSize();
             return option->mapTo(&window, QPoint(-3, option->height() / 2));
         }},
        {"list row", [&](QWidget &window) { return checkableList(window, false); }},
        {"chosen list row", [&](QWidget &window) { return checkableList(window, true); }},
        {"list view row", [&](QWidget &window) { return checkableTree(window, false); }},
        {"chosen list view row", [&](QWidget &window) { return checkableTree(window, true); }},
        {"grid check cell",
         [](QWidget &window) {
             auto *grid = new zv::grid::Grid(&window);
             grid->setGeometry(10, 10, 300, 120);
             grid->setCols(2);
             grid->addRow({QStringLiteral("99213"), QString()});
             grid->setCellChecked(1, 1, zv::grid::CheckState::Unchecked);
             const QRect cell = grid->visualRect(grid->model()->index(0, 1));
             return grid->viewport()->mapTo(&window, QPoint(cell.left() + 1, cell.center().y()));
         }},
    };
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    int faintUnderFusion = 0;
    for (const Case &c : cases) {
        for (const NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(std::string(c.name) + ", " + p.name);
            const PaletteGuard palette(p.palette);
            QWidget window;
            window.resize(340, 160);
            const QPoint at = c.make(window);
            window.show();
            const double contrast = zv::testkit::indicatorContrast(window.grab().toImage(), at.x(), at.y());
            EXPECT_GE(contrast, MarkContrast);
            // (Leaving the style, a view loses the mark on its frame, a widget of its own.)
            QList<QPointer<QWidget>> widgets;
            for (QWidget *widget : window.findChildren<QWidget *>())
                widgets.append(widget);
            for (const QPointer<QWidget> &widget : widgets) {
                if (widget)
                    widget->setStyle(fusion.get());
            }
            faintUnderFusion += zv::testkit::indicatorContrast(window.grab().toImage(), at.x(), at.y()) < MarkContrast;
        }
    }
    EXPECT_GT(faintUnderFusion, 0) << "Fusion's own outlines stand out: the table shows nothing";
}

// In the light palette an indicator keeps Fusion's look but for its outline: the face, the
// check mark and the dot are Fusion's own, pixel for pixel, checked or not, enabled or not.
TEST(MarkStyle, ALightIndicatorDiffersFromFusionsOnlyInItsOutline)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    const zv::ui::MarkStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
    const QPalette light = fusion->standardPalette();
    const auto paint = [&](const QStyle &style, QStyle::PrimitiveElement element, QStyle::State state, const QPalette &palette) {
        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(light.color(QPalette::Window));
        QStyleOptionButton option;
        option.palette = palette;
        option.rect = QRect(3, 3, 16, 16);
        option.state = state;
        QPainter painter(&image);
        style.drawPrimitive(element, &option, &painter);
        return image;
    };
    // Fusion's outline: the pixels that follow the window's colour, all else alike.
    QPalette other = light;
    other.setColor(QPalette::Window, QColor(0x80, 0x60, 0x40));
    for (const QStyle::PrimitiveElement element : {QStyle::PE_IndicatorCheckBox, QStyle::PE_IndicatorRadioButton}) {
        for (const QStyle::State checked : {QStyle::State_Off, QStyle::State_On, QStyle::State_NoChange}) {
            for (const QStyle::State enabled : {QStyle::State_Enabled, QStyle::State_None}) {
                SCOPED_TRACE("element " + std::to_string(int(element)) + ", state " + std::to_string(int(checked | enabled)));
                const QStyle::State state = checked | enabled;
                QPalette palette = light;
                palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
                const QImage theirs = paint(*fusion, element, state, palette);
                const QImage mine = paint(ours, element, state, palette);
                QPalette moved = other;
                moved.setCurrentColorGroup(palette.currentColorGroup());
                const QImage outline = paint(*fusion, element, state, moved);
                int changed = 0;
                int outside = 0;
                for (int y = 0; y < theirs.height(); ++y) {
                    for (int x = 0; x < theirs.width(); ++x) {
                        if (mine.pixel(x, y) == theirs.pixel(x, y))
                            continue;
                        ++changed;
                        outside += outline.pixel(x, y) == theirs.pixel(x, y);
                    }
                }
                EXPECT_EQ(outside, 0) << "of " << changed << " pixels changed";
                if (enabled)
                    EXPECT_GT(changed, 0) << "the outline is Fusion's faint one";
            }
        }
    }
}

namespace {

// A control with the focus, as a key gives it, and without.
struct FocusWindow
{
    explicit FocusWindow(QWidget *made) : control(made)
    {
        window.resize(260, 120);
        before = new QPushButton(QStringLiteral("Before"), &window);
        before->setGeometry(10, 10, 80, 28);
        control->setParent(&window);
        control->move(20, 60);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        window.setAttribute(Qt::WA_KeyboardFocusChange); // what a Tab leaves on its window
        return focus(before);
    }

    bool focus(QWidget *widget)
    {
        widget->setFocus(Qt::TabFocusReason);
        return zv::testkit::waitFor([&] { return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()); });
    }

    // The control and a few pixels around it, as the window paints them.
    QImage shot()
    {
        return window.grab(control->geometry().adjusted(-4, -4, 4, 4)).toImage();
    }

    QWidget window;
    QPushButton *before = nullptr;
    QWidget *control = nullptr;
};

} // namespace

// Every focusable control that the style would show focused by a faint change (a button's or an
// edit's outline in a shade of the highlight, about 1.3:1 in a dark palette; a faint frame) shows
// a mark that stands out by 3:1 from what lies beside it, light or dark, and looks as it did
// without the focus. Fusion's own marks are measured alike: the table would show nothing if they
// stood out.
TEST(MarkStyle, EveryFocusedControlShowsAMarkThatStandsOutInEveryPalette)
{
    struct Kind
    {
        const char *name;
        std::function<QWidget *()> make;
    };
    const Kind kinds[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("Apply")); }},
        {"default push button",
         [] {
             auto *button = new QPushButton(QStringLiteral("OK"));
             button->setDefault(true);
             return button;
         }},
        {"icon-only push button",
         [] {
             auto *button = new QPushButton;
             button->setIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
             button->setFixedSize(24, 24);
             return button;
         }},
        {"tool button",
         [] {
             auto *button = new QToolButton;
             button->setText(QStringLiteral("Associations"));
             button->setFocusPolicy(Qt::StrongFocus);
             return button;
         }},
        {"raised arrow tool button",
         [] {
             auto *button = new QToolButton;
             button->setArrowType(Qt::DownArrow);
             button->setAutoRaise(true);
             button->setFocusPolicy(Qt::StrongFocus);
             return button;
         }},
        {"line edit", [] { return new QLineEdit; }},
        {"combo box",
         [] {
             auto *combo = new QComboBox;
             combo->addItems({QStringLiteral("Outpatient"), QStringLiteral("Inpatient")});
             return combo;
         }},
        {"editable combo box",
         [] {
             auto *combo = new QComboBox;
             combo->setEditable(true);
             return combo;
         }},
        {"spin box", [] { return new QSpinBox; }},
        {"check box", [] { return new QCheckBox(QStringLiteral("Disable")); }},
        {"tab bar",
         [] {
             auto *tabs = new QTabBar;
             tabs->addTab(QStringLiteral("Visit"));
             tabs->addTab(QStringLiteral("Problems"));
             return tabs;
         }},
    };
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    int faintUnderFusion = 0;
    for (const Kind &kind : kinds) {
        for (const NamedPalette &p : zv::testkit::testPalettes()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + p.name);
            const PaletteGuard palette(p.palette);
            FocusWindow w(kind.make());
            w.control->resize(w.control->sizeHint().expandedTo(QSize(24, 22)));
            ASSERT_TRUE(w.show());
            const QImage plain = w.shot();
            ASSERT_TRUE(w.focus(w.control));
            const QImage marked = w.shot();
            EXPECT_GE(zv::testkit::markContrast(plain, marked, p.palette), MarkContrast);

            // Without the focus, Fusion's own look (a check box's outline aside: it stands out
            // whether focused or not).
            ASSERT_TRUE(w.focus(w.before));
            const QList<QWidget *> parts = w.control->findChildren<QWidget *>();
            w.control->setStyle(fusion.get());
            for (QWidget *part : parts)
                part->setStyle(fusion.get());
            const QImage fusionPlain = w.shot();
            if (!qobject_cast<QCheckBox *>(w.control))
                EXPECT_EQ(fusionPlain, plain) << "the look without the focus";
            ASSERT_TRUE(w.focus(w.control));
            faintUnderFusion += zv::testkit::markContrast(fusionPlain, w.shot(), p.palette) < MarkContrast;
        }
    }
    EXPECT_GT(faintUnderFusion, 0) << "Fusion's own focus marks stand out: the table shows nothing";
}

// A button clicked, or a list to choose from, shows no mark until a key moves the focus, as the
// style's own; an edit shows it whenever it has the focus.
TEST(MarkStyle, AButtonShowsItsFocusMarkOnlyAfterAKeyMovedTheFocus)
{
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
        bool shownAfterAClick;
    };
    const Case cases[] = {
        {"push button", [] { return new QPushButton(QStringLiteral("Apply")); }, false},
        {"combo box", [] {
             auto *combo = new QComboBox;
             combo->addItem(QStringLiteral("Outpatient"));
             return combo;
         }, false},
        {"line edit", [] { return new QLineEdit; }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FocusWindow w(c.make());
        w.control->resize(w.control->sizeHint());
        ASSERT_TRUE(w.show());
        w.window.setAttribute(Qt::WA_KeyboardFocusChange, false); // as a click leaves it
        const QImage plain = w.shot();
        w.control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return w.control->hasFocus(); }));
        const double clicked = zv::testkit::markContrast(plain, w.shot(), QApplication::palette());
        if (c.shownAfterAClick)
            EXPECT_GE(clicked, MarkContrast);
        else
            EXPECT_EQ(clicked, 1.0) << "nothing changed";
    }
}
