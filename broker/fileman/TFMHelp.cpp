/*
 * Shows a field's first help line in the attached label, leaving the label unchanged when there
 * are no help lines.
 */
#include "broker/fileman/TFMHelp.h"

namespace zv {

QString TFMHelp::MissingProperty() const
{
    if (FileNumber.isEmpty())
        return QStringLiteral(" File Number");
    if (FieldNumber.isEmpty())
        return QStringLiteral(" Field Number");
    return {};
}

void TFMHelp::ShowHelp(const TFMHelpObj &help)
{
    if (!DisplayPanel || help.HelpLines.isEmpty())
        return;
    // Characters such as "<" are then shown as they are.
    DisplayPanel->setTextFormat(Qt::PlainText);
    DisplayPanel->setText(help.HelpLines.first());
}

} // namespace zv
