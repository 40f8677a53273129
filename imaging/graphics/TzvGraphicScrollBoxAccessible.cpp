// A picture box as a screen reader reads it: a picture, a stop of its own where the arrows
// scroll it, named by what it shows.

#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "platform/ui/Accessibility.h"

#include <QAccessibleWidget>

namespace zvImaging70 {

namespace {

class GraphicScrollBoxAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit GraphicScrollBoxAccessible(TzvGraphicScrollBox *box)
        : QAccessibleWidget(box, QAccessible::Graphic)
    {
    }

    TzvGraphicScrollBox *box() const { return static_cast<TzvGraphicScrollBox *>(widget()); }

    // Its own name, else its label's; else the text it shows in place of a picture, or "Image".
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = zv::ui::accessibleNameOf(box());
            if (!name.isEmpty())
                return name;
            if (!box()->Image())
                return box()->Caption().isEmpty() ? QStringLiteral("No image") : box()->Caption();
            return QStringLiteral("Image");
        }
        if (t == QAccessible::Description) {
            QString description = QAccessibleWidget::text(t);
            if (box()->Image() && box()->GetFrameCount() > 1) {
                const QString page = QStringLiteral("page %1 of %2").arg(box()->GetActiveFrame() + 1).arg(box()->GetFrameCount());
                description = description.isEmpty() ? page : description + QStringLiteral(", ") + page;
            }
            return description;
        }
        return QAccessibleWidget::text(t);
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString imageDescription() const override { return text(QAccessible::Name); }
    QSize imageSize() const override { return box()->Image() ? box()->GetImageRect().size() : QSize(); }
    QPoint imagePosition() const override
    {
        return box()->Image() ? box()->viewport()->mapToGlobal(box()->GetImageRect().topLeft()) : QPoint();
    }
};

QAccessibleInterface *makeGraphicScrollBoxAccessible(QWidget *widget)
{
    return new GraphicScrollBoxAccessible(static_cast<TzvGraphicScrollBox *>(widget));
}

const bool graphicScrollBoxAccessibleRegistered =
    zv::ui::registerAccessible(TzvGraphicScrollBox::staticMetaObject, &makeGraphicScrollBoxAccessible);

} // namespace

} // namespace zvImaging70
