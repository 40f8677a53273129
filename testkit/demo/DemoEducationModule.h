#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <memory>

namespace zv::testkit {

// The patient education road of the demo server: "TAVVPED" (education events, topics,
// standards), "TAVEDTPR" (education pick lists), "TAVUTL" (permission check, user
// parameters, the visit report and the file lookups the forms use) and "TAVWEB" (reference
// sites and saved links), with a little data about each demo patient.
// A stored or deleted education event posts "TKC." + DFN + ".PED" to its subscribers.
class DemoEducationModule : public BrokerHandlerModule
{
public:
    DemoEducationModule();

    void install(LoopbackBrokerServer &server) override;

    // The patient's events as "TAVVPED GET" answers them.
    QStringList events(int dfn) const;
    // The name of an education topic; empty for a category or an unknown number.
    QString topicName(int ien) const;
    // Saved links as "url^name^id^item" records.
    QStringList links() const;
    // The education pick lists as "GETCATS" lists them, and the items of one as
    // "topic^frequency" records.
    QStringList pickLists() const;
    QStringList pickItems(int list) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
