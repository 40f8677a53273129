#pragma once

#include "../SharedFixture.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <utility>

// The shared fixture with user parameters answered (read as "", stored as "1") and helpers
// to reach a form's controls by name.
class FormsFixture : public SharedFixture
{
protected:
    void SetUp() override
    {
        SharedFixture::SetUp();
        session().setFallback([this](const zv::testkit::FakeCall &call) {
            if (const auto handler = handlers.value(call.name))
                return handler(call);
            if (call.name == QStringLiteral("TAVUTL GETPARM"))
                return zv::testkit::FakeReply::text(params.value(call.params.toString()));
            if (call.name == QStringLiteral("TAVUTL SETPARM")) {
                saved << call.params.toString();
                return zv::testkit::FakeReply::text(QStringLiteral("1"));
            }
            return zv::testkit::FakeReply::failure(QStringLiteral("no reply for ") + call.name);
        });
    }

    void reply(const char *name, const QString &argument, const QStringList &records)
    {
        session().reply(QString::fromUtf8(name), zv::com::Variant(argument), zv::testkit::FakeReply::list(records));
    }
    void replyText(const char *name, const QString &argument, const QString &text)
    {
        session().reply(QString::fromUtf8(name), zv::com::Variant(argument), zv::testkit::FakeReply::text(text));
    }
    // Name answered by Handler, which may keep and change what the test's server holds; a
    // reply in the table for the same call comes first.
    void serve(const char *name, std::function<zv::testkit::FakeReply(const zv::testkit::FakeCall &)> handler)
    {
        handlers.insert(QString::fromUtf8(name), std::move(handler));
    }
    QStringList argumentsOf(const char *name) const
    {
        QStringList out;
        for (const zv::testkit::FakeCall &call : host.session()->callsOf(QString::fromUtf8(name)))
            out << call.params.toString();
        return out;
    }

    template <class T = QWidget>
    static T *child(QWidget &form, const char *name)
    {
        T *widget = form.findChild<T *>(QString::fromUtf8(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void click(QWidget &form, const char *name)
    {
        if (QPushButton *button = child<QPushButton>(form, name))
            button->click();
    }
    static QStringList rowTexts(zv::grid::Grid &grid, int row)
    {
        QStringList out;
        for (int c = 0; c < grid.cols(); ++c)
            out << grid.textMatrix(row, c);
        return out;
    }

    // Where the last column shown ends, in the grid's viewport: its width when the columns
    // leave no blank strip at the right.
    static int shownColumnsRight(const zv::grid::Grid &grid)
    {
        const QHeaderView *header = grid.horizontalHeader();
        int right = 0;
        for (int col = 0; col < grid.cols(); ++col) {
            if (!grid.colHidden(col))
                right = std::max(right, header->sectionViewportPosition(col) + header->sectionSize(col));
        }
        return right;
    }

    QHash<QString, std::function<zv::testkit::FakeReply(const zv::testkit::FakeCall &)>> handlers;
    QHash<QString, QString> params; // user parameter values by name
    QStringList saved;              // "name^value" of every parameter stored
};
