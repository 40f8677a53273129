#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace zv::testkit {

class FakeSession;

// The patient education road on the fake host: event records as "TAVVPED GET" sends them,
// and the calls every load of the education list makes.
namespace education {

// A record of 23 "^" fields, those given set (by field number, from 1), the others empty.
QString record(std::initializer_list<std::pair<int, QString>> fields);

// The record a "TAVVPED SET" argument files, as "TAVVPED GET" lists it: the level of
// understanding and the status by name, the training as INDIVIDUAL or GROUP, a historical
// event's date as given and its place as sent; Ien is the event's entry, Topic the topic's
// name the list shows.
QString recordOfSave(const QString &Argument, const QString &Ien, const QString &Topic = {});

// Three events of patient 7: at visit 456 (today's), at a locked visit with a diagnosis, and
// a historical one without visit documented for a procedure, newest last in this order:
// VPED 101 03/01/2024, 102 01/15/2023, 103 06/10/2024.
QStringList threeEvents();

// Answers the permission check (may edit, no pick-list key) and "TAVVPED GET" for patient 7
// with events; other calls stay with the session's table and fallback.
void answerRoad(FakeSession &session, const QStringList &events);

} // namespace education
} // namespace zv::testkit
