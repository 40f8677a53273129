#include "manager/ObjectRegistrationFile.h"

#include "platform/settings/IniDocument.h"
#include "platform/settings/IniFile.h"

#include <QByteArray>

#include <utility>

namespace zvManager {

namespace {

using zv::settings::IniDocument;

const QString kRegistration = QStringLiteral("ZOVANTI OBJECT REGISTRATION");
const QString kReadme = QStringLiteral("README");
const QString kTechnical = QStringLiteral("TECHNICAL");
// What the original reader used as the default of a missing key; a value equal to it ends a list.
const QString kListEnd = QStringLiteral("\\\\\\\\");

struct Switch
{
    const char *key;
    bool ObjectRegistration::*member;
};

// In the order written.
const Switch kSwitches[] = {
    {"DISABLED", &ObjectRegistration::disabled},     {"DOTNET", &ObjectRegistration::dotNet},
    {"PROPEDIT", &ObjectRegistration::propEdit},     {"MULTIPLE", &ObjectRegistration::multiple},
    {"ALLKEYS", &ObjectRegistration::allKeys},       {"HIDDEN", &ObjectRegistration::hidden},
    {"SIDEBYSIDE", &ObjectRegistration::sideBySide}, {"SERVICE", &ObjectRegistration::service},
    {"REGRESS", &ObjectRegistration::regress},
};

struct List
{
    const char *key;
    QStringList ObjectRegistration::*member;
};

const List kLists[] = {
    {"PROPSAVE", &ObjectRegistration::propSave}, {"PROPINIT", &ObjectRegistration::propInit},
    {"REQUIRED", &ObjectRegistration::required}, {"ALIASES", &ObjectRegistration::aliases},
    {"KEYS", &ObjectRegistration::keys},         {"USES", &ObjectRegistration::uses},
    {"CATEGORIES", &ObjectRegistration::categories},
};

// Registration lists: trimmed, empty lines left out, numbered from 1 after the list's name.
void writeListSection(IniDocument &document, const QString &prefix, const QStringList &lines)
{
    int n = 0;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            document.setValue(kRegistration, prefix + QString::number(++n), trimmed);
    }
}

// Text sections: every line under its bare number, enclosed in double quotes as the file
// format lays down, so that empty and indented lines come back as they were. The platform's
// writer quotes only where it must, so these lines are written as text of their own.
QString textSection(const QString &section, const QStringList &lines)
{
    QString text = u'[' + section + QStringLiteral("]\n");
    int n = 0;
    for (const QString &line : lines) {
        // A line holds no line break; one that came with pasted text would end the entry.
        const QString kept = QString(line).remove(u'\r').remove(u'\n');
        text += QString::number(++n) + QStringLiteral("=\"") + kept + QStringLiteral("\"\n");
    }
    return text;
}

QStringList readLines(const IniDocument &document, const QString &section, const QString &prefix)
{
    QStringList lines;
    for (int n = 1;; ++n) {
        const auto value = document.value(section, prefix + QString::number(n));
        if (!value || *value == kListEnd)
            break;
        lines << *value;
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool readSwitch(const IniDocument &document, const QString &key)
{
    const auto value = document.value(kRegistration, key);
    if (!value)
        return false;
    const auto number = zv::settings::parseIniInteger(*value);
    return number && *number != 0;
}

} // namespace

void ObjectRegistration::write(const QString &fileName) const
{
    IniDocument document;
    const std::pair<const char *, const QString *> texts[] = {
        {"PROGID", &progId}, {"CLSID", &clsid}, {"SOURCE", &source}, {"VERSION", &version},
        {"HEIGHT", &height}, {"WIDTH", &width}, {"NAME", &name},
    };
    for (const auto &[key, value] : texts)
        document.setValue(kRegistration, QString::fromLatin1(key), *value);
    for (const Switch &s : kSwitches)
        document.setValue(kRegistration, QString::fromLatin1(s.key), this->*s.member ? QStringLiteral("1") : QStringLiteral("0"));
    for (const List &l : kLists)
        writeListSection(document, QString::fromLatin1(l.key), this->*l.member);
    const QByteArray bytes = document.toBytes()
        + (textSection(kReadme, readme) + textSection(kTechnical, technical)).toUtf8();
    // The new file replaces an older one whole, so nothing of it remains; a failed write
    // leaves the older file as it was.
    zv::settings::IniFile(fileName).write(IniDocument::parse(bytes));
}

ObjectRegistration ObjectRegistration::read(const QString &fileName)
{
    const IniDocument document = zv::settings::IniFile(fileName).read();
    ObjectRegistration r;
    const std::pair<const char *, QString *> texts[] = {
        {"PROGID", &r.progId}, {"CLSID", &r.clsid}, {"SOURCE", &r.source}, {"VERSION", &r.version},
        {"HEIGHT", &r.height}, {"WIDTH", &r.width}, {"NAME", &r.name},
    };
    for (const auto &[key, value] : texts)
        *value = document.value(kRegistration, QString::fromLatin1(key)).value_or(QString());
    for (const Switch &s : kSwitches)
        r.*s.member = readSwitch(document, QString::fromLatin1(s.key));
    for (const List &l : kLists)
        r.*l.member = readLines(document, kRegistration, QString::fromLatin1(l.key));
    r.readme = readLines(document, kReadme, QString());
    r.technical = readLines(document, kTechnical, QString());
    return r;
}

} // namespace zvManager
