// The visit's lists in zvDemoHost once the connection is gone (the user chose not to reconnect):
// a load asked for meanwhile (a REFRESH, a command's reload) reads nothing and shows no box, and
// the list keeps what it showed; the next sign-on's REFRESH reads it once.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"

#include <QListWidget>

#include <ostream>

namespace {

// Every text the control's grids and lists show, row by row, to see that it kept them.
QStringList listTexts(const QWidget *control)
{
    QStringList out;
    for (const zv::grid::Grid *grid : control->findChildren<zv::grid::Grid *>()) {
        for (int row = 1; row < grid->rows(); ++row) {
            for (int col = 0; col < grid->cols(); ++col)
                out << grid->textMatrix(row, col);
        }
    }
    for (const QListWidget *list : control->findChildren<QListWidget *>()) {
        for (int row = 0; row < list->count(); ++row)
            out << list->item(row)->text() + QString::number(int(list->item(row)->checkState()));
    }
    return out;
}

struct VisitList
{
    const char *progId;
    const char *reads; // the call its load makes
};

void PrintTo(const VisitList &row, std::ostream *os)
{
    *os << row.progId;
}

const VisitList visitLists[] = {
    {"KepTavVCPT.tavVCPT", "TAVVCPT GET"},
    {"KepTavVPOV.tavVPOV", "TAVVPOV GET"},
    {"KepTavIcdPickList.IcdPickList", "TAVICDPR GETITEMS"},
    {"KepTavItems.tavItems", "TAVCPTPR GETITEMS"},
};

class LoadWhileGoneScenario : public DemoScenario, public ::testing::WithParamInterface<VisitList>
{
};

} // namespace

TEST_P(LoadWhileGoneScenario, ALoadWhileTheConnectionIsGoneIsSkippedQuietlyAndRunsOnceAtTheNextSignOn)
{
    {
        const VisitList row = GetParam();
        QWidget *control = open(QString::fromLatin1(row.progId));
        ASSERT_TRUE(control);
        const QString rpc = QString::fromLatin1(row.reads);
        ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(rpc) > 0 && !listTexts(control).isEmpty(); }));
        const QStringList before = listTexts(control);
        const int reads = calls(rpc);

        // Signed off, as after No to reconnecting: every load asked for meanwhile is skipped.
        host->broker().SetConnected(false);
        ASSERT_FALSE(host->broker().Connected());
        prompts.clearShown();
        host->session()->refreshAfterSignOn();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_EQ(calls(rpc), reads);
        EXPECT_EQ(listTexts(control), before);

        // Signed on again: the host's REFRESH reads the list once.
        ASSERT_TRUE(host->signOnAgain());
        ASSERT_TRUE(zv::testkit::waitFor([&] { return calls(rpc) > reads; }));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return listTexts(control) == before; })) << qPrintable(listTexts(control).join(u'|'));
        EXPECT_EQ(calls(rpc), reads + 1);
        EXPECT_TRUE(prompts.messages().isEmpty()) << qPrintable(prompts.messages().join(u'|'));
    }
}

INSTANTIATE_TEST_SUITE_P(VisitLists, LoadWhileGoneScenario, ::testing::ValuesIn(visitLists),
                         [](const ::testing::TestParamInfo<VisitList> &info) {
                             QString name = QString::fromLatin1(info.param.progId).section(u'.', 1);
                             return name.toStdString();
                         });
