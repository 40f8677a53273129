/*
 * Turns the server's lines of default template settings into records, and a record back into text,
 * once in the form a parameter call takes and once in words for the user.
 */
#include "manager/TemplateAssociation.h"

#include "common/mstrings/MFunctions.h"
#include "manager/TfrmTemplateAssoc.h"

namespace zvManager {

QString TemplateEntity(const QString &code, const QString &ien)
{
    return ien.isEmpty() ? code : code + QStringLiteral(".`") + ien;
}

QString TemplateAssociation::entity() const
{
    return TemplateEntity(code, ien);
}

QString TemplateAssociation::shown() const
{
    if (level == 0)
        return QStringLiteral("the system");
    // An entity that came without a name is shown by its number, so ien 12 at the Division level
    // reads "12 (Division)".
    return (item.isEmpty() ? ien : item) + QStringLiteral(" (") + TfrmTemplateAssoc::LevelNames().at(level) + QLatin1Char(')');
}

TemplateAssociation ReadTemplateAssociation(const QString &line)
{
    const auto piece = [&line](int n) { return zv::Piece(line, QLatin1Char('^'), n); };
    TemplateAssociation association;
    association.templateName = piece(1);
    association.code = piece(2);
    association.level = TfrmTemplateAssoc::LevelIndex(association.code);
    association.item = piece(3);
    association.ien = piece(4);
    return association;
}

QList<TemplateAssociation> ReadTemplateAssociations(const QStringList &lines)
{
    QList<TemplateAssociation> associations;
    for (const QString &line : lines) {
        // A blank line would otherwise become a record without a name or a code.
        if (!line.isEmpty())
            associations << ReadTemplateAssociation(line);
    }
    return associations;
}

} // namespace zvManager
