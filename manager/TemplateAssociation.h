#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zvManager {

// One default template setting, as the association list ("XANQMCFG TMPLPARX") gives it in a
// line template^level code^item^IEN.
struct TemplateAssociation
{
    QString templateName;
    QString code; // "SYS", "DIV"...
    int level = 0; // the code's place among TfrmTemplateAssoc's levels; 0 (System) when none
    QString item;  // the entity's name; empty for the system
    QString ien;   // the entity's number; empty for the system

    // As the parameter call takes the entity: "SYS", "DIV.`12".
    QString entity() const;
    // As the user reads it: "the system", "NORTH CLINIC (Division)".
    QString shown() const;
};

// The entity text of a level's code and an entity's number: the code alone without one.
QString TemplateEntity(const QString &code, const QString &ien);

TemplateAssociation ReadTemplateAssociation(const QString &line);
// Every line of the list that is not empty.
QList<TemplateAssociation> ReadTemplateAssociations(const QStringList &lines);

} // namespace zvManager
