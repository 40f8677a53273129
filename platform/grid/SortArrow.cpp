#include "platform/grid/SortArrow.h"

#include "platform/ui/CaptionStyle.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionHeader>

namespace zv::grid {

namespace {

// The header's style with the two arrows swapped: a header asks for the down arrow when its
// column sorts ascending.
class SortArrowStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (element != PE_IndicatorHeaderArrow || !header) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionHeader swapped(*header);
        if (header->sortIndicator == QStyleOptionHeader::SortDown)
            swapped.sortIndicator = QStyleOptionHeader::SortUp;
        else if (header->sortIndicator == QStyleOptionHeader::SortUp)
            swapped.sortIndicator = QStyleOptionHeader::SortDown;
        QProxyStyle::drawPrimitive(element, &swapped, painter, widget);
    }
};

} // namespace

void pointSortArrowUpForAscending(QHeaderView *Header)
{
    if (!Header || dynamic_cast<SortArrowStyle *>(Header->style()))
        return;
    // A style of the application's kind of its own, so that the application's style is left
    // as it is for every other widget.
    auto *style = new SortArrowStyle(QStyleFactory::create(zv::ui::applicationStyleKind()));
    style->setParent(Header);
    Header->setStyle(style);
}

} // namespace zv::grid
