#include "common/cipher/zvHash.h"

#include "common/cipher/CipherTable.h"
#include "common/mstrings/MFunctions.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <random>

namespace zv {
namespace {

// Indexes are written as the characters 32 to 51.
constexpr char16_t IndexBase = 32;

// The cipher's own generator, seeded once: reseeding from the clock on every call would give
// the same alphabets to calls within one clock tick, and would disturb other users of a
// process-wide generator.
class IndexGenerator
{
public:
    IndexGenerator()
    {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        m_engine.seed(seed);
    }

    std::pair<int, int> pick()
    {
        QMutexLocker lock(&m_mutex);
        std::uniform_int_distribution<int> index(0, cipher::AlphabetCount - 1);
        const int i = index(m_engine);
        int j = index(m_engine);
        while (j == i)
            j = index(m_engine);
        return {i, j};
    }

private:
    QMutex m_mutex;
    std::mt19937 m_engine;
};

IndexGenerator &generator()
{
    static IndexGenerator instance;
    return instance;
}

bool toIndex(QChar c, int &index)
{
    index = int(c.unicode()) - IndexBase;
    return index >= 0 && index < cipher::AlphabetCount;
}

} // namespace

QString Encrypt(const QString &text)
{
    const QStringList alphabets = cipher::table();
    const auto [i, j] = generator().pick();
    return QChar(char16_t(i + IndexBase)) + Xlate(text, alphabets[i], alphabets[j])
           + QChar(char16_t(j + IndexBase));
}

std::optional<QString> tryDecrypt(const QString &text)
{
    if (text.isEmpty())
        return QString();
    int i = 0;
    int j = 0;
    if (text.size() < 2 || !toIndex(text.front(), i) || !toIndex(text.back(), j))
        return std::nullopt;
    const QStringList alphabets = cipher::table();
    return Xlate(QStringView(text).mid(1, text.size() - 2), alphabets[j], alphabets[i]);
}

QString Decrypt(const QString &text)
{
    return tryDecrypt(text).value_or(QString());
}

} // namespace zv
