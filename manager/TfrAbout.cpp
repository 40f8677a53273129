/*
 * Shows the program's name, description and version on a white panel in the middle of the page.
 * The constructor builds the panel once at a fixed size; after that a resize of the page only
 * moves it, and activation hides the file items through the frame context.
 */
#include "manager/TfrAbout.h"

#include "common/update/FileVersion.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace zvManager {

TfrAbout::TfrAbout(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrAbout"));
    setProperty("helpContext", 162);
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pnlAbout"));
    // Without this a child widget lets its parent's background show through, and the white set in
    // the palette below would not be painted.
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    m_panel->setPalette(palette);
    m_panel->setFrameShape(QFrame::StyledPanel);

    auto *product = new QLabel(QString::fromUtf8("Zovanti \u00ae"), m_panel);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont big = product->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    product->setFont(big);
    auto *description = new QLabel(QStringLiteral("System Management Utility"), m_panel);
    description->setObjectName(QStringLiteral("lblDescription"));
    const QString version = zv::VersionToStr(zv::GetFileVersion(QCoreApplication::applicationFilePath()));
    auto *versionLabel = new QLabel(QStringLiteral("Version ") + version, m_panel);
    versionLabel->setObjectName(QStringLiteral("lblVersion"));
    for (QLabel *label : {product, description, versionLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
    }

    auto *layout = new QVBoxLayout(m_panel);
    layout->addStretch();
    layout->addWidget(product);
    layout->addWidget(description);
    layout->addWidget(versionLabel);
    layout->addStretch();
    // The page itself has no layout, so the panel keeps the size given here.
    m_panel->resize(400, 260);
}

void TfrAbout::Activate()
{
    m_context.hideFileItems();
}

void TfrAbout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    centrePanel();
}

void TfrAbout::centrePanel()
{
    // On a page of 1000 by 700 the panel of 400 by 260 lands at 300, 220. A smaller page gives
    // negative offsets, which cut both sides alike.
    m_panel->move((width() - m_panel->width()) / 2, (height() - m_panel->height()) / 2);
}

} // namespace zvManager
