/*
 * Builds a tile from a raised panel and a caption label, and sends clicks on either to the form's
 * click. For screen readers it registers a factory that wraps a tile in its accessible object,
 * which asks the tile for its text whenever it needs it.
 */
#include "components/zvActiveForms/TzvButtonFormX.h"

#include "components/zvActiveForms/TzvButtonFormXAccessible.h"
#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace zvActiveForms {

namespace {

QAccessibleInterface *makeTileAccessible(QWidget *widget)
{
    return new TzvButtonFormXAccessible(static_cast<TzvButtonFormX *>(widget));
}

// Exists for its initialiser, which registers the factory during static initialisation.
const bool tileAccessibleRegistered = zv::ui::registerAccessible(TzvButtonFormX::staticMetaObject, &makeTileAccessible);

} // namespace

TzvButtonFormX::TzvButtonFormX(QWidget *parent)
    : TzvBaseFormX(parent)
{
    pnlButton = new QFrame(this);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlButton->setLineWidth(2);
    m_caption = new QLabel(pnlButton);
    m_caption->setObjectName(QStringLiteral("pnlButtonCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_panelLayout = new QVBoxLayout(pnlButton);
    m_panelLayout->setContentsMargins(3, 3, 3, 3);
    m_panelLayout->setSpacing(0);
    // The stretch gives the caption the spare height, so labels added below it without one keep to
    // their own.
    m_panelLayout->addWidget(m_caption, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlButton);
    routeClicks(pnlButton);
    routeClicks(m_caption);
}

TzvButtonFormX::~TzvButtonFormX() = default;

QString TzvButtonFormX::Caption() const
{
    return m_caption->text();
}

void TzvButtonFormX::setCaption(const QString &text)
{
    m_caption->setText(text);
    // Announced after the text is set, since a reader may ask for the new name at once.
    accessibleTextChanged();
}

QString TzvButtonFormX::accessibleText() const
{
    QStringList shown;
    // The search goes through all levels under the panel, so labels in nested widgets count too.
    // isHidden is asked rather than isVisible, so a tile whose window is not yet on screen still
    // has its text.
    for (const QLabel *label : pnlButton->findChildren<QLabel *>()) {
        if (!label->isHidden() && !label->text().isEmpty())
            shown << label->text().simplified();
    }
    return shown.join(u' ');
}

void TzvButtonFormX::accessibleTextChanged()
{
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void TzvButtonFormX::setCaptionAlignment(Qt::Alignment vertical)
{
    // Horizontal flags passed in are dropped: AlignRight with AlignVCenter still gives a caption
    // centred both ways.
    m_caption->setAlignment(Qt::AlignHCenter | (vertical & Qt::AlignVertical_Mask));
}

Qt::Alignment TzvButtonFormX::captionAlignment() const
{
    return m_caption->alignment() & Qt::AlignVertical_Mask;
}

} // namespace zvActiveForms
