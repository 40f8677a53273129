#pragma once

#include <QString>

// QObject without its header; qstring.h does not bring it.
class LacksObject : public QObject
{
public:
    QString name;
};
