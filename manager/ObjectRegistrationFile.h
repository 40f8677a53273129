#pragma once

#include <QString>
#include <QStringList>

namespace zvManager {

// The complete server registration of one framework object as an initialization file: the
// section "ZOVANTI OBJECT REGISTRATION" with the fields and the numbered lists, then the
// general information ("README") and the technical information ("TECHNICAL") line by line.
struct ObjectRegistration
{
    QString progId;
    QString clsid;
    QString source;
    QString version;
    QString height;
    QString width;
    QString name;
    bool disabled = false;
    bool dotNet = false;
    bool propEdit = false;
    bool multiple = false;
    bool allKeys = false;
    bool hidden = false;
    bool sideBySide = false;
    bool service = false;
    bool regress = false;
    QStringList propSave; // "property=datatype"
    QStringList propInit;
    QStringList required;
    QStringList aliases;
    QStringList keys;
    QStringList uses;
    QStringList categories;
    QStringList readme;
    QStringList technical;

    // Replaces the file as a whole; raises zv::Error when it cannot be written.
    void write(const QString &fileName) const;
    // A missing or unreadable file reads as one without any key.
    static ObjectRegistration read(const QString &fileName);

    friend bool operator==(const ObjectRegistration &, const ObjectRegistration &) = default;
};

} // namespace zvManager
