#pragma once

#include <QValidator>

#include <functional>

namespace zvManager {

// Keeps only the characters an edit accepts, whether typed or pasted; with upper-casing,
// the letters a-z become A-Z first.
class CharacterFilter : public QValidator
{
    Q_OBJECT

public:
    CharacterFilter(std::function<bool(QChar)> accepts, bool upperCase, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

private:
    std::function<bool(QChar)> m_accepts;
    bool m_upperCase = false;
};

} // namespace zvManager
