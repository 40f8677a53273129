#pragma once

#include <QIcon>
#include <QString>

#include <cstdint>

// The control panel's conversation with an applet library: the panel loads the library,
// finds CPlApplet and sends it these messages in this order: INIT once, GETCOUNT, NEWINQUIRE
// for each applet, then DBLCLK (the user opens an applet) or STARTWPARMS (started with a
// parameter text) as often as wanted, and at the end STOP for each applet and EXIT once.
namespace zvApplet {

enum CplMessage : unsigned {
    CPL_INIT = 1,       // returns non-zero when the library can run
    CPL_GETCOUNT = 2,   // returns the number of applets
    CPL_NEWINQUIRE = 8, // param1 the applet, param2 a CplInquiry to fill
    CPL_DBLCLK = 5,     // param1 the applet; returns when it is closed
    CPL_STOP = 6,       // param1 the applet
    CPL_EXIT = 7,
    CPL_STARTWPARMS = 10, // param1 the applet, param2 a const QString with the parameters; returns 1
};

// What the panel shows of one applet.
struct CplInquiry
{
    QString name;
    QString info;
    QIcon icon;
};

using CplAppletFunction = std::intptr_t (*)(void *parentWindow, unsigned message, std::intptr_t param1, void *param2);
inline constexpr char cplEntryPoint[] = "CPlApplet";

} // namespace zvApplet
