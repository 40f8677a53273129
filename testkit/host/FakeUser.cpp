/*
 * Works out the answers of a signed-on user from values a test stored earlier. Key answers sit in
 * one hash under upper-case names, and each key question is logged as it was asked, so a test can
 * check it. Signature questions compare a typed code with the valid one.
 */
#include "testkit/host/FakeUser.h"

#include "platform/com/ComError.h"
#include "platform/text/AsciiCase.h"

namespace zv::testkit {

void FakeUser::setTimeOuts(int timeOut, int timeOut2, int countDown)
{
    m_timeOut = timeOut;
    m_timeOut2 = timeOut2;
    m_countDown = countDown;
}

void FakeUser::setService(int ien, const QString &name)
{
    m_service = ien;
    m_serviceName = name;
}

void FakeUser::setKeyAnswer(const QString &name, const QString &answer)
{
    m_keys.insert(text::asciiUpper(name), answer);
}

void FakeUser::setESig(const QString &typedCode, const QString &validCode, const QString &enciphered)
{
    m_typedCode = typedCode;
    m_validCode = validCode;
    m_enciphered = enciphered;
}

QString FakeUser::ESig()
{
    return ESigValidate(m_typedCode);
}

QString FakeUser::ESigValidate(const QString &ESig)
{
    // An empty argument stands for the typed code. ESig() calls back here with that code, so the
    // check for an empty m_typedCode is what keeps the two from calling each other endlessly.
    if (ESig.isEmpty())
        return m_typedCode.isEmpty() ? QString() : this->ESig();
    return (!m_validCode.isEmpty() && ESig == m_validCode) ? m_enciphered : QString();
}

QString FakeUser::HasKeys(const QString &KeyNames)
{
    if (m_hasKeysFails)
        throw com::ComError(QStringLiteral("HasKeys failed"));
    QStringList answers;
    for (const QString &name : KeyNames.split(QLatin1Char('^'))) {
        m_keyQueries << name;
        // Unknown names answer "0", so there is one piece per name asked, in the same order.
        answers << m_keys.value(text::asciiUpper(name), QStringLiteral("0"));
    }
    return answers.join(QLatin1Char('^'));
}

bool FakeUser::HasKey(const QString &KeyName)
{
    m_keyQueries << KeyName;
    // Only the exact answer "1" counts as held: a parameter set to "2" gives "2" from HasKeys but
    // false here.
    return m_keys.value(text::asciiUpper(KeyName)) == QLatin1String("1");
}

} // namespace zv::testkit
