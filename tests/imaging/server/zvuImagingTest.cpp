/*
 * Checks the rules imaging keeps above its server calls: who may capture for which specialty, how
 * specialties are registered with a key and a frame, and which names, events and paths are handed
 * on. Permission joins two sources, the register (specialty to key) and the user's keys from the
 * server. The keys are cached, so a test that changes them between two questions has to call
 * ResetImagingCaches in between.
 */
#include "imaging/server/zvuImaging.h"

#include "tests/imaging/ImagingHost.h"

#include <QLabel>
#include <QWidget>

using namespace zvImaging70;

namespace {

using Context = ImagingHost;

} // namespace

TEST_F(Context, CapturePermissionByKey)
{
    // Keys held and specialty asked, with the verdict. CAPTURE KEYS OFF allows even a name that is
    // not registered, while ANY needs at least one registered capture key: MAG DELETE alone is not
    // enough.
    const struct
    {
        const char *name;
        QStringList keys;
        const char *specialty;
        bool allowed;
    } rows[] = {
        {"keys off lift every check", {"CAPTURE KEYS OFF"}, "NOT REGISTERED", true},
        {"own key", {"MAGCAP TIU"}, "TIU", true},
        {"name without case", {"MAGCAP PHOTOID"}, "photoid", true},
        {"another specialty's key", {"MAGCAP TIU"}, "LAB", false},
        {"any with one key", {"MAGCAP ADMIN"}, "ANY", true},
        {"any with none", {"MAG DELETE"}, "ANY", false},
        {"unregistered", {"MAGCAP TIU"}, "XRAY", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this each row would be judged by the keys fetched for the first one.
        ResetImagingCaches();
        imaging.userKeys = row.keys;
        EXPECT_EQ(UserCanCapture(QString::fromLatin1(row.specialty)), row.allowed);
    }
    ResetImagingCaches();
    // The switch outranks the keys: CAPTURE KEYS OFF, which allowed everything above, gives
    // nothing while imaging is off.
    imaging.enabled = false;
    imaging.userKeys = {QStringLiteral("CAPTURE KEYS OFF")};
    EXPECT_FALSE(UserCanCapture(QStringLiteral("TIU")));
}

TEST_F(Context, TheRegisterHoldsTheStandardSpecialtiesFirst)
{
    // Lines read name=key, in a fixed order. The key cannot be derived from the name: ADMINDOC
    // goes with MAGCAP ADMIN.
    EXPECT_EQ(RegisteredSpecialties(), QStringList({"MED=MAGCAP MED", "PHOTOID=MAGCAP PHOTOID", "TIU=MAGCAP TIU",
                                                    "LAB=MAGCAP LAB", "ADMINDOC=MAGCAP ADMIN"}));
    QWidget parent;
    RegisterMAGSpecialty(QStringLiteral("DENTAL"), QStringLiteral("MAGCAP DENTAL"),
                         [](QWidget *p) { return new QWidget(p); });
    ASSERT_TRUE(SpecialtyFrame(QStringLiteral("dental")));
    // The function looked up makes a new frame for the parent it is given. The parent owns it and
    // frees it at the end of the test.
    EXPECT_EQ(SpecialtyFrame(QStringLiteral("DENTAL"))(&parent)->parent(), &parent);
    // A standard specialty is registered with its key alone, so the function returned is empty and
    // must be tested before it is called.
    EXPECT_FALSE(SpecialtyFrame(QStringLiteral("MED")));
    imaging.userKeys = {QStringLiteral("MAGCAP DENTAL")};
    EXPECT_TRUE(UserCanCapture(QStringLiteral("DENTAL")));
}

TEST_F(Context, AStandardSpecialtyTakesItsFrameWithoutASecondLine)
{
    QWidget parent;
    // The frame is a QLabel so that it can be told by its type from the plain widgets registered
    // later. The key equals that of the standard line, which still has no frame, so this fills
    // that line instead of adding one.
    RegisterMAGSpecialty(QStringLiteral("MED"), QStringLiteral("MAGCAP MED"), [](QWidget *p) { return new QLabel(p); });
    ASSERT_TRUE(SpecialtyFrame(QStringLiteral("MED")));
    EXPECT_TRUE(qobject_cast<QLabel *>(SpecialtyFrame(QStringLiteral("MED"))(&parent)));
    EXPECT_EQ(RegisteredSpecialties().count(QStringLiteral("MED=MAGCAP MED")), 1);
    // Another key, or the name again, is a line of its own.
    RegisterMAGSpecialty(QStringLiteral("MED"), QStringLiteral("MAGCAP MED"), [](QWidget *p) { return new QWidget(p); });
    RegisterMAGSpecialty(QStringLiteral("LAB"), QStringLiteral("MAGCAP PATH"), [](QWidget *p) { return new QWidget(p); });
    EXPECT_EQ(RegisteredSpecialties().count(QStringLiteral("MED=MAGCAP MED")), 2);
    EXPECT_FALSE(SpecialtyFrame(QStringLiteral("LAB"))); // the first LAB line still has none
}

TEST_F(Context, ClassesShowTheirDisplayNames)
{
    // Names are matched without regard to case, and a class without a display name is shown as it
    // stands.
    EXPECT_EQ(GroupDisplayName(QStringLiteral("ADMIN")), QStringLiteral("General"));
    EXPECT_EQ(GroupDisplayName(QStringLiteral("note")), QStringLiteral("Progress Note"));
    EXPECT_EQ(GroupDisplayName(QStringLiteral("Photo Id")), QStringLiteral("Patient Photo"));
    EXPECT_EQ(GroupDisplayName(QStringLiteral("ECHO")), QStringLiteral("ECHO"));
}

TEST_F(Context, NotificationsGoToTheHost)
{
    // The class becomes the tail of the event name without its blank: "PHOTO ID" gives PHOTOID.
    // With no class the event is still fired, and its name ends in the dot.
    ImagesChanged(QStringLiteral("PHOTO ID"));
    ImagesChanged(QString());
    SelectDocument(QStringLiteral("123"));
    const auto &fired = host.session()->firedEvents();
    ASSERT_EQ(fired.size(), 3);
    EXPECT_EQ(fired.at(0).first, QStringLiteral("QUNTMAG.CHANGED.PHOTOID"));
    EXPECT_EQ(fired.at(1).first, QStringLiteral("QUNTMAG.CHANGED."));
    // The document number goes out negated, after a leading 0: "123" becomes "0^-123".
    EXPECT_EQ(fired.at(2), std::make_pair(QStringLiteral("EXTNOTE"), QStringLiteral("0^-123")));
}

TEST_F(Context, ThePhotoAbstractIsItsPathWithSlashes)
{
    EXPECT_EQ(GetPatientPhotoAbstract(42), QString());
    // The abstract is piece 4 of the record; piece 3, the full picture, has a different folder
    // here so that a mix-up would show.
    imaging.photo = QStringLiteral("^77^a\\b.jpg^images\\2024\\b.abs^Photo");
    EXPECT_EQ(GetPatientPhotoAbstract(42), QStringLiteral("images/2024/b.abs"));
}
