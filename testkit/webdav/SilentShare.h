#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace zv::testkit {

// A share that has stopped answering: it takes connections on loopback and reads what they
// send, and never answers. requests() names each request it was sent ("MKCOL /share/a/b") in
// the order they came, so a test can tell how many the client sent before it gave up. Runs on
// a thread of its own until it is destroyed, which closes every connection.
class SilentShare
{
public:
    // Requests of the Answered methods ("MKCOL") get "201 Created" all the same: a share that
    // stops answering part-way through an upload.
    explicit SilentShare(const QStringList &Answered = {});
    ~SilentShare();
    SilentShare(const SilentShare &) = delete;
    SilentShare &operator=(const SilentShare &) = delete;

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>" followed by path.
    QString url(const QString &path) const;
    QStringList requests() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zv::testkit
