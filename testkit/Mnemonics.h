#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace zv::testkit {

// The access key a caption marks with "&" ("&&" is a plain "&"), upper-cased; null when none.
inline QChar mnemonicOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

// Every access key that two or more captions of a form mark, one line per key naming its
// captions ("G: &Group, &Goal Set"). The buttons, labels, group boxes and tabs that show with
// the form count (not yet shown is fine); a test checks each state that shows other parts.
inline QStringList duplicateMnemonics(const QWidget &form)
{
    QMap<QChar, QStringList> captions;
    const auto note = [&](const QString &caption) {
        const QChar key = mnemonicOf(caption);
        if (!key.isNull())
            captions[key] << caption;
    };
    for (const QWidget *w : form.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&form))
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            note(button->text());
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            note(label->text());
        else if (const auto *group = qobject_cast<const QGroupBox *>(w))
            note(group->title());
        else if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                note(tabs->tabText(i));
        }
    }
    QStringList duplicates;
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        if (it.value().size() > 1)
            duplicates << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    return duplicates;
}

} // namespace zv::testkit
