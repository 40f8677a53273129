/*
 * Supplies the host's class identifiers and ProgIDs, the two kinds of key that the host session's
 * object and service lookups take. Each call builds a fresh value, so nothing here depends on
 * initialization order.
 */
#pragma once

#include <QString>
#include <QUuid>

// Class identifiers and ProgIDs by which the workstation host's objects are created.
namespace zv::hostids {

// QUuid turns malformed text into a null identifier without an error, so a slip in these texts
// would not show until the identifier is used.
inline QUuid serverClass() { return QUuid(QStringLiteral("{8C061A95-8FCE-41A7-A806-66B02E5CE6EF}")); }
inline QUuid jexClass() { return QUuid(QStringLiteral("{A45DCEDF-22F6-4F2B-BA12-DF5D5765ED68}")); }
inline QUuid patientClass() { return QUuid(QStringLiteral("{8955EBC9-3342-40B1-8295-FE20415CCA4D}")); }
inline QUuid userClass() { return QUuid(QStringLiteral("{C8C185BB-360C-4FAD-BCB7-7AE680550423}")); }
inline QUuid encounterClass() { return QUuid(QStringLiteral("{5C87BBCA-BC10-462B-9DB7-6F1E886C3D3F}")); }
inline QUuid siteClass() { return QUuid(QStringLiteral("{528DA158-7C9E-4AE9-B1A0-48B40EDD66AF}")); }
inline QUuid printClass() { return QUuid(QStringLiteral("{114589C7-2335-46BA-8AD3-8A835D92358A}")); }

// The server class has no ProgID here; the other six classes have both forms.
inline QString jexProgId() { return QStringLiteral("XAN_JEX.JEX"); }
inline QString patientProgId() { return QStringLiteral("LYS_Patient.Patient"); }
inline QString userProgId() { return QStringLiteral("LYS_User.User"); }
inline QString siteProgId() { return QStringLiteral("LYS_Site.Site"); }
inline QString encounterProgId() { return QStringLiteral("LYS_Encounter.Encounter"); }
inline QString printProgId() { return QStringLiteral("zvPrint.zvPrintX"); }

} // namespace zv::hostids
