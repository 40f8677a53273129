/*
 * Keeps two lists of plain function pointers in one static object and runs them on request. Adding
 * and removing happen under a mutex; a run takes one entry out, lets the mutex go and only then
 * calls it. Init procedures leave from the front, release procedures from the back, so what was
 * set up last is dropped first.
 */
#include "common/utility/ProcLists.h"

#include "common/utility/Utility.h"
#include "platform/Error.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <exception>

namespace zv {
namespace {

// The procedures run outside the lock, so one may register or remove others.
class ProcLists
{
public:
    ~ProcLists() { releaseAll(); }

    void append(QList<Procedure> &list, Procedure procedure)
    {
        QMutexLocker lock(&m_mutex);
        // A null is never stored: the run loops take null from takeFirst or takeLast as the end of
        // the list.
        if (procedure && !list.contains(procedure))
            list.append(procedure);
    }

    bool remove(QList<Procedure> &list, Procedure procedure)
    {
        QMutexLocker lock(&m_mutex);
        return list.removeOne(procedure);
    }

    Procedure takeFirst(QList<Procedure> &list)
    {
        QMutexLocker lock(&m_mutex);
        return list.isEmpty() ? nullptr : list.takeFirst();
    }

    Procedure takeLast(QList<Procedure> &list)
    {
        QMutexLocker lock(&m_mutex);
        return list.isEmpty() ? nullptr : list.takeLast();
    }

    void releaseAll();

    QList<Procedure> init;
    QList<Procedure> release;

private:
    QMutex m_mutex;
};

ProcLists &lists()
{
    static ProcLists instance;
    return instance;
}

void run(Procedure procedure)
{
    try {
        procedure();
    } catch (const Error &e) {
        ShowError(e.message());
    } catch (const std::exception &e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

void ProcLists::releaseAll()
{
    // Each pass takes the lock anew, so a release procedure registered by a running one comes
    // next.
    while (Procedure p = takeLast(release))
        run(p);
}

} // namespace

void InitProcRegister(Procedure procedure)
{
    lists().append(lists().init, procedure);
}

void InitProcUnregister(Procedure procedure)
{
    lists().remove(lists().init, procedure);
}

void InitProcDoAll()
{
    while (Procedure p = lists().takeFirst(lists().init))
        run(p);
}

void ReleaseProcRegister(Procedure procedure)
{
    lists().append(lists().release, procedure);
}

void ReleaseProcUnregister(Procedure procedure, bool runIt)
{
    // Of two callers removing the same procedure only one gets true, so it runs once.
    if (lists().remove(lists().release, procedure) && runIt)
        run(procedure);
}

void ReleaseProcDoAll()
{
    lists().releaseAll();
}

} // namespace zv
