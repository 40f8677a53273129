#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace zv::testkit {

class LoopbackShare;

// The imaging server of the demo patients: image records whose files lie on a WebDAV share,
// the share's location with its credentials, and the calls of the image windows and of the
// capture window ("QUNTMAG IMAGING ENABLED" is the data set's site parameter): "MAGGUSERKEYS",
// "QUNTMAG SHARE", "QUNTMAG PAT IMAGES", "QUNTMAG GROUP IMAGES", "QUNTMAG PAT PHOTOS",
// "MAGGDESCCAT", "MAGGADDIMAGE", "MAG4 POST PROCESSING", "MAGG IMAGE DELETE",
// "MAG3 LOGACTION", "QUNTMAG GET URL", "QUNTMAG CHART TIU NOTE", "MAGGRPT", the specialty
// filings ("MAGGPROCIMAGE", "MAG3 TIU IMAGE", "MAGGLAB FILE"), the lab lists
// ("MAGGLAB MICRO", "MAGGLAB STAIN"), procedures ("MAGGLISTPROC", "MAGGPATPROC",
// "MAGG MED NEW"), "MAGG DTTM", the notes ("TIU DOCUMENTS BY CONTEXT",
// "TIU GET RECORD TEXT") and "MAG3 LOOKUP ANY".
// Each call checks its arguments as the server does (patient, user, image, list entries);
// a malformed call is a server error, a refused one a "0^reason" reply. A filed or deleted
// image posts "QUNTMAG.CHANGED." followed by its class without spaces ("PHOTOID"). Until a
// share is set the patient has no images.
class DemoImagingModule : public BrokerHandlerModule
{
public:
    DemoImagingModule();

    void install(LoopbackBrokerServer &server) override;

    // Where the images live: a WebDAV folder address ending in "/", and the digest user and
    // password of the share. Until a share is set the records point nowhere.
    void setShare(const QString &folderUrl, const QString &user, const QString &password);
    // Sets the share's folder ("/share/images/" of the loopback share, its digest user) and
    // puts the demo images there.
    void useShare(LoopbackShare &share);
    // The demo images' files as (file name, bytes); they belong in the share's folder.
    static QList<std::pair<QString, QByteArray>> demoFiles();

    void setUserKeys(const QStringList &keys);

    // The patient's list as "QUNTMAG PAT IMAGES" answers it, without its header.
    QStringList patientImages(int dfn) const;
    // The list entries (subscript "=" value) each "MAGGADDIMAGE" call sent, in order.
    QList<QStringList> addedImages() const;
    // The images deleted, and the "MAG3 LOGACTION" arguments, in order.
    QStringList deletedImages() const;
    QStringList viewLog() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
