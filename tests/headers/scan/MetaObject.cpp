/*
 * Declares a QObject subclass whose Q_OBJECT members need moc's definitions.
 */
#include <QObject>

class Declared : public QObject
{
    Q_OBJECT
};
