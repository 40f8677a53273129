#include "Objects/shared/forms/entry/EntryWidgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace modShared {

namespace {

class FocusChoosesNothing : public QObject
{
public:
    explicit FocusChoosesNothing(QAbstractItemView *View)
        : QObject(View)
        , m_view(View)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The view's own focus handling is what picks the row: it is left out, and only the
        // repaint it would have made is kept.
        if (watched == m_view && event->type() == QEvent::FocusIn && !m_view->currentIndex().isValid()) {
            m_view->viewport()->update();
            return true;
        }
        return false;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

QLabel *buddyLabel(const QString &Caption, QWidget *Buddy, QWidget *Parent)
{
    auto *label = new QLabel(Caption, Parent);
    label->setBuddy(Buddy);
    return label;
}

QPushButton *ellipsisButton(const QString &Name, const QString &Tip, QWidget *Parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), Parent);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    button->setAutoDefault(false);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    return button;
}

QPushButton *newButton(QWidget *Parent, const QString &Name, const QString &Caption, const QString &Tip)
{
    auto *button = new QPushButton(Caption, Parent);
    button->setObjectName(Name);
    button->setToolTip(Tip);
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout *boxWithButton(QLineEdit *Box, QPushButton *Button, int Spacing)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Spacing);
    row->addWidget(Box, 1);
    row->addWidget(Button);
    return row;
}

void chainTabOrder(std::initializer_list<QWidget *> Widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : Widgets) {
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

QGroupBox *newEventTypeFrame(QWidget *Parent, QList<QRadioButton *> &Types)
{
    auto *frame = new QGroupBox(Parent);
    frame->setObjectName(QStringLiteral("fraType"));
    frame->setToolTip(QStringLiteral("Select the type of exam event you wish to record."));
    auto *layout = new QVBoxLayout(frame);
    // Letters that neither the exam form nor the skin test form gives another caption.
    const char *const captions[] = {"Curre&nt", "&Historical", "Ref&usal"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(captions[i]), frame);
        o->setObjectName(QStringLiteral("optType(%1)").arg(i));
        layout->addWidget(o);
        Types << o;
    }
    return frame;
}

void showWholeLines(QPlainTextEdit *Box, int Lines)
{
    // The box scrolls by whole lines from its top edge; a margin above the text there is room
    // for the bottom of the line scrolled out.
    Box->document()->setDocumentMargin(0);
    // Wrapped to its width, the text needs no sideways scrolling; without the margin a line
    // that fills the width to the pixel called up a scroll bar that took a line's room.
    Box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const qreal line = QFontMetricsF(Box->font()).lineSpacing();
    Box->setFixedHeight(int(std::ceil(Lines * line)) + 2 * Box->frameWidth());
}

void keepFocusFromChoosing(QAbstractItemView *View)
{
    View->installEventFilter(new FocusChoosesNothing(View));
}

bool takesEscape(QKeyEvent *Event)
{
    if (Event->key() != Qt::Key_Escape)
        return false;
    Event->accept();
    return true;
}

} // namespace modShared
