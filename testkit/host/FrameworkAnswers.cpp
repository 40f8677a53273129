/*
 * Installs handlers on a visit fixture that answer the framework's remote calls from this object's
 * public members. The constructor does all the wiring and fills in two sample users. Handlers read
 * the members when a call arrives, so a test may change them at any time after construction. They
 * capture this, so the object has to stay alive and at the same address for as long as the visit
 * can call them.
 */
#include "testkit/host/FrameworkAnswers.h"

#include "common/cipher/zvHash.h"

namespace zv::testkit {

FrameworkAnswers::FrameworkAnswers(VisitFixture &visit)
{
    users.insert(0, QStringLiteral("1001^PROVIDER,DEMO^3^1^1^2^0^600;900;20^42^MEDICINE"));
    // A copy under the user's own number, so asking for 0 or 1001 gives the same line. A test that
    // changes one entry has to change the other too.
    users.insert(1001, users.value(0));
    users.insert(1002, QStringLiteral("1002^NURSE,OTHER^2^0^0^1^1^^43^NURSING"));

    auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };
    visit.on(QStringLiteral("JOVOUSCX USERINFO"), [this, argument](const FakeCall &call) {
        // Text that is no number converts to 0 and so gets the signed-on user's line.
        return FakeReply::text(users.value(argument(call).toInt()));
    });
    visit.on(QStringLiteral("JOVOUSCX HASKEYS"), [this, argument](const FakeCall &call) {
        QStringList answers;
        for (const QString &key : argument(call).split(QLatin1Char('^')))
            answers << (heldKeys.contains(key) ? QStringLiteral("1") : QStringLiteral("0"));
        return FakeReply::text(answers.join(QLatin1Char('^')));
    });
    visit.on(QStringLiteral("JOVOUSCX VALIDSIG"), [this, argument](const FakeCall &call) {
        // No value comes back for text that can't be deciphered, so it is tested before the
        // comparison.
        const std::optional<QString> code = tryDecrypt(argument(call));
        return FakeReply::text(code && *code == signatureCode ? QStringLiteral("1") : QStringLiteral("0"));
    });
    for (const QString &space : viewNamespaces()) {
        // The namespace is captured by value because the loop variable is gone by the time a call
        // comes in.
        visit.on(space + QStringLiteral(" LIST"),
                 [this, space](const FakeCall &) { return FakeReply::list(lists.value(space)); });
        visit.on(space + QStringLiteral(" DETAIL"), [this, space, argument](const FakeCall &call) {
            const QString key = space + QStringLiteral(" DETAIL^") + argument(call);
            // Testing for the key, not for an empty value, lets a test set an empty detail and get
            // it back instead of the default line.
            if (details.contains(key))
                return FakeReply::list(details.value(key));
            return FakeReply::list({space + QStringLiteral(" detail ") + argument(call)});
        });
    }
    visit.on(QStringLiteral("JOVOCACV PRF"), [this, argument](const FakeCall &call) {
        const QString args = argument(call);
        // The "^" tells the two forms apart: "100" asks for the patient's flags, "100^7" for one
        // flag, which without a stored detail reads "Flag 7".
        if (!args.contains(QLatin1Char('^')))
            return FakeReply::list(recordFlags);
        const QString key = QStringLiteral("JOVOCACV PRF^") + args;
        return FakeReply::list(details.contains(key) ? details.value(key)
                                                     : QStringList{QStringLiteral("Flag ") + args.section(QLatin1Char('^'), 1)});
    });
    visit.on(QStringLiteral("JOVOCACV CWAD"), [this](const FakeCall &) { return FakeReply::text(postingLetters); });
    visit.on(QStringLiteral("TIU GET RECORD TEXT"), [this, argument](const FakeCall &call) {
        const QString key = QStringLiteral("TIU GET RECORD TEXT^") + argument(call);
        return FakeReply::list(details.contains(key) ? details.value(key) : QStringList{QStringLiteral("Note ") + argument(call)});
    });
    visit.on(QStringLiteral("JOVOPTCX PTINQ"), [this](const FakeCall &) { return FakeReply::list(patientInquiry); });
}

QStringList FrameworkAnswers::viewNamespaces()
{
    return {QStringLiteral("JOVOXQCV"), QStringLiteral("JOVORXCV"), QStringLiteral("JOVOENCV"),
            QStringLiteral("JOVOCACV"), QStringLiteral("JOVORMCV"), QStringLiteral("JOVOLRCV"),
            QStringLiteral("JOVOCNCV"), QStringLiteral("JOVOARCV")};
}

} // namespace zv::testkit
