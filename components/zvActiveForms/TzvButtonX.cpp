#include "components/zvActiveForms/TzvButtonX.h"

#include "components/zvActiveForms/FormGuard.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace zvActiveForms {

TzvButtonX::TzvButtonX(QWidget *parent)
    : TzvBaseFormX(parent)
{
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Button);
    connect(Button, &QToolButton::clicked, this, [this] { ShowErrors([this] { ButtonClick(); }); });
}

TzvButtonX::~TzvButtonX() = default;

QString TzvButtonX::Caption() const
{
    return Button->text();
}

void TzvButtonX::setCaption(const QString &text)
{
    Button->setText(text);
}

void TzvButtonX::setButtonLayout(int value)
{
    m_layout = value;
    // The glyph below or right of the caption has no tool-button style of its own.
    Button->setToolButtonStyle(value >= 2 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

} // namespace zvActiveForms
