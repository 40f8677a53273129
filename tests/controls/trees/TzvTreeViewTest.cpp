/*
 * Tests a tree whose nodes hold a delimited record such as 1^Labs^LAB and show one piece of it as
 * their text. The fixture titles its nodes by piece 2, so a change of the record, the piece or the
 * delimiter has to reach the shown text. Identifiers, paths, searches and the saved expansion are
 * built from the same pieces, and the text that GetExpandedIDStr returns is what SetExpandedIDStr
 * reads back. A probe subclass shows whether a drag got past the handler that may refuse it.
 */
#include "controls/trees/TzvTreeView.h"

#include "controls/trees/TzvTreeNode.h"

#include <QMimeData>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Opens the drag start to the test and records whether the platform went on with the drag.
class DragProbe : public TzvTreeView
{
public:
    using TzvTreeView::startDrag;
    // Mutable because mimeData, where it is counted, is const.
    mutable int dragsStarted = 0;

protected:
    // The base startDrag asks for this data once it has draggable selected items, and gives up on
    // null. A count of 1 thus means that the drag was let through to the base class.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &) const override
    {
        ++dragsStarted;
        return nullptr; // ends the drag before it begins
    }
};

TzvTreeNode *node(TzvTreeView &view, const QString &data)
{
    // Built with the view, the item becomes a top-level node owned by the tree, so no test has to
    // delete it.
    auto *n = new TzvTreeNode(&view);
    n->SetStringData(data);
    return n;
}

TzvTreeNode *node(TzvTreeNode *parent, const QString &data)
{
    auto *n = new TzvTreeNode(parent);
    n->SetStringData(data);
    return n;
}

// 1^Labs
//   11^Chemistry
//     111^Sodium
//   12^Hematology
// 2^Radiology
//   21^Chest
class PieceTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.SetNodePiece(2);
        labs = node(view, QStringLiteral("1^Labs^LAB"));
        chemistry = node(labs, QStringLiteral("11^Chemistry"));
        sodium = node(chemistry, QStringLiteral("111^Sodium"));
        hematology = node(labs, QStringLiteral("12^Hematology"));
        radiology = node(view, QStringLiteral("2^Radiology"));
        chest = node(radiology, QStringLiteral("21^Chest"));
    }

    DragProbe view;
    TzvTreeNode *labs, *chemistry, *sodium, *hematology, *radiology, *chest;
};

} // namespace

TEST_F(PieceTree, TheTextIsTheNodePieceAndWritesBack)
{
    auto *n = node(view, QStringLiteral("12^Labs^LAB"));
    EXPECT_EQ(n->GetText(), QStringLiteral("Labs"));
    n->SetText(QStringLiteral("Lab results"));
    EXPECT_EQ(n->StringData(), QStringLiteral("12^Lab results^LAB"));
    // The false keeps the text out of the record, so the title and piece 2 differ until the record
    // is written again.
    n->UpdateText(QStringLiteral("Shown only"), false);
    EXPECT_EQ(n->StringData(), QStringLiteral("12^Lab results^LAB"));

    n->SetPiece(2, QStringLiteral("Chemistry"));
    EXPECT_EQ(n->StringData(), QStringLiteral("12^Chemistry^LAB"));
    EXPECT_EQ(n->GetText(), QStringLiteral("Chemistry"));
    // Pieces count from 1, so this writes the one after the title and leaves the shown text alone.
    n->SetPiece(3, QStringLiteral("X"));
    EXPECT_EQ(n->StringData(), QStringLiteral("12^Chemistry^X"));
    EXPECT_EQ(n->GetText(), QStringLiteral("Chemistry"));

    auto *shortRecord = node(view, QStringLiteral("9"));
    shortRecord->SetText(QStringLiteral("Nine"));
    EXPECT_EQ(shortRecord->StringData(), QStringLiteral("9^Nine")); // missing pieces are made
}

TEST_F(PieceTree, WithoutAPieceTheTextStandsAlone)
{
    TzvTreeView plain;
    auto *n = node(plain, QStringLiteral("1^Labs"));
    EXPECT_EQ(n->GetText(), QString());
    n->SetText(QStringLiteral("Anything"));
    EXPECT_EQ(n->StringData(), QStringLiteral("1^Labs"));
    // The delimiter is cleared first: with it in place, setting piece 2 would retitle the node to
    // Labs. Without one the record cannot be cut and the text stays.
    plain.SetNodeDelim(QChar());
    plain.SetNodePiece(2);
    EXPECT_EQ(n->GetText(), QStringLiteral("Anything"));
}

TEST_F(PieceTree, ChangingThePieceOrDelimiterRetitlesEveryNode)
{
    view.SetNodePiece(1);
    EXPECT_EQ(labs->GetText(), QStringLiteral("1"));
    EXPECT_EQ(sodium->GetText(), QStringLiteral("111"));
    view.SetNodePiece(2);
    EXPECT_EQ(sodium->GetText(), QStringLiteral("Sodium"));
    // Still cut at "^", this record has a single piece. Once the delimiter is "|" it splits into
    // 1, Lab and x, and piece 2 is Lab.
    labs->SetStringData(QStringLiteral("1|Lab|x"));
    view.SetNodeDelim(u'|');
    EXPECT_EQ(labs->GetText(), QStringLiteral("Lab"));
    EXPECT_EQ(sodium->GetText(), QString()); // "111^Sodium" holds no "|"
}

TEST_F(PieceTree, NodeIdentifiersAndPaths)
{
    // Each level from the root down adds its piece 1: 1, then 11, then 111. A path is built only
    // when the delimiter is set and differs from that of the records; otherwise the node's own
    // piece is returned alone.
    EXPECT_EQ(view.GetNodeID(sodium, 1, QChar(u'/')), QStringLiteral("1/11/111"));
    EXPECT_EQ(view.GetNodeID(sodium, 1, QChar(u'^')), QStringLiteral("111")); // same as NodeDelim
    EXPECT_EQ(view.GetNodeID(sodium, 1, QChar()), QStringLiteral("111"));
    EXPECT_EQ(view.GetNodeID(sodium, 0, QChar()), QStringLiteral("111"));      // piece 0 counts as 1
    EXPECT_EQ(view.GetNodeID(sodium, QChar(u'/')), QStringLiteral("Labs/Chemistry/Sodium"));
    EXPECT_EQ(view.GetNodeID(nullptr, 1, QChar(u'/')), QString());
    EXPECT_EQ(sodium->GetParent(), chemistry);
    EXPECT_EQ(labs->GetParent(), nullptr);
    EXPECT_EQ(sodium->GetORTreeView(), &view);
}

TEST_F(PieceTree, FindWalksEachNodeBeforeItsChildren)
{
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("111"), 1, QChar()), sodium);
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("2/21"), 1, QChar(u'/')), chest);
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("21"), 1, QChar(u'/')), nullptr); // a path is needed
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("Hematology"), QChar()), hematology);
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("hematology"), QChar()), nullptr); // exact match

    // Two nodes now carry 12. Sodium is found first although it lies deeper, because the walk goes
    // labs, chemistry, sodium, hematology.
    sodium->SetStringData(QStringLiteral("12^Sodium"));
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("12"), 1, QChar()), sodium);
    // The last argument is where the search resumes, and that node itself is left out, so repeated
    // calls step through the matches until null.
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("12"), 1, QChar(), sodium), hematology);
    EXPECT_EQ(view.FindPieceNode(QStringLiteral("12"), 1, QChar(), hematology), nullptr);
}

TEST_F(PieceTree, ExpandedNodesRoundTripAsOneText)
{
    EXPECT_EQ(view.GetExpandedIDStr(1, QChar(u'/')), QString());
    labs->setExpanded(true);
    chemistry->setExpanded(true);
    radiology->setExpanded(true);
    // Expanded nodes are listed in tree order and separated by the record delimiter, while "/"
    // joins the levels within a path: 1, 1/11 and 2 become 1^1/11^2.
    const QString saved = view.GetExpandedIDStr(1, QChar(u'/'));
    EXPECT_EQ(saved, QStringLiteral("1^1/11^2"));
    EXPECT_EQ(view.GetExpandedIDStr(1), QStringLiteral("1^11^2"));

    view.collapseAll();
    // Not part of the saved text, which shows that restoring the expansion leaves the selection as
    // it was.
    view.setCurrentItem(hematology);
    view.SetExpandedIDStr(1, QChar(u'/'), saved);
    EXPECT_TRUE(labs->isExpanded());
    EXPECT_TRUE(chemistry->isExpanded());
    EXPECT_TRUE(radiology->isExpanded());
    EXPECT_EQ(view.Selected(), hematology);

    // The text replaces the whole expansion instead of adding to it, so labs, which it does not
    // name, collapses.
    view.SetExpandedIDStr(1, QStringLiteral("2"));
    EXPECT_FALSE(labs->isExpanded());
    EXPECT_TRUE(radiology->isExpanded());
}

TEST_F(PieceTree, AnEmptyTextCollapsesAllAndExpandsTheFirstNodeWithoutIdentifier)
{
    labs->setExpanded(true);
    chemistry->setExpanded(true);
    view.SetExpandedIDStr(1, QString());
    EXPECT_EQ(view.GetExpandedIDStr(1), QString());

    // Its piece 1 is now empty and matches the empty text, so this node is expanded even though
    // its parent ends up collapsed.
    chemistry->SetStringData(QStringLiteral("^Chemistry"));
    labs->setExpanded(true);
    view.SetExpandedIDStr(1, QString());
    EXPECT_FALSE(labs->isExpanded());
    EXPECT_TRUE(chemistry->isExpanded());
}

TEST_F(PieceTree, ADraggingVetoSelectsTheNodeAndStartsNoDrag)
{
    for (TzvTreeNode *n : view.Nodes())
        n->setFlags(n->flags() | Qt::ItemIsDragEnabled);
    view.setDragEnabled(true);
    QList<TzvTreeNode *> asked;
    bool allow = false;
    view.SetOnDragging([&](TzvTreeView *sender, TzvTreeNode *n, bool &canDrag) {
        EXPECT_EQ(sender, &view);
        // The flag arrives as true, so a handler that leaves it alone lets the drag go on.
        EXPECT_TRUE(canDrag);
        asked << n;
        canDrag = allow;
    });
    view.setCurrentItem(chest);
    // Chest stays the current node but is no longer selected, so the selection found below must
    // come from the refused drag.
    view.clearSelection();
    view.startDrag(Qt::MoveAction);
    EXPECT_EQ(asked, QList<TzvTreeNode *>{chest});
    EXPECT_EQ(view.Selected(), chest);
    EXPECT_TRUE(chest->isSelected());
    EXPECT_EQ(view.dragsStarted, 0);

    allow = true;
    // This drag needs the selection left by the refused one, since the base class drags selected
    // items.
    view.startDrag(Qt::MoveAction);
    EXPECT_EQ(view.dragsStarted, 1);
}

TEST_F(PieceTree, BoldAndClones)
{
    // Set before cloning, so the copied child shows that the look is carried over along with the
    // record.
    sodium->SetBold(true);
    EXPECT_TRUE(sodium->GetBold());
    EXPECT_FALSE(chemistry->GetBold());
    auto *copy = static_cast<TzvTreeNode *>(chemistry->clone());
    ASSERT_EQ(copy->type(), TzvTreeNode::NodeType);
    EXPECT_EQ(copy->StringData(), QStringLiteral("11^Chemistry"));
    ASSERT_EQ(copy->childCount(), 1);
    EXPECT_EQ(static_cast<TzvTreeNode *>(copy->child(0))->StringData(), QStringLiteral("111^Sodium"));
    EXPECT_TRUE(static_cast<TzvTreeNode *>(copy->child(0))->GetBold());
    // The clone was never added to a tree, so it is deleted here, and its child goes with it.
    delete copy;
}

TEST(TzvTreeView, ScrollPositionsAndEnsureVisible)
{
    TzvTreeView view;
    // Small enough that 60 long titles overflow both ways and there is something to scroll.
    view.resize(120, 100);
    auto *parent = node(view, QStringLiteral("0^Parent"));
    QList<TzvTreeNode *> nodes;
    // The numbers in the records start at 1, so nodes[40] holds 41^Node 41.
    for (int i = 0; i < 60; ++i)
        nodes << node(parent, QStringLiteral("%1^Node %1 with a long name to scroll sideways").arg(i + 1));
    view.SetNodePiece(2);
    view.show();

    // The node lies below the view in a parent not yet expanded, so the parent has to open first.
    // The view then scrolls only as far as needed, leaving the node as the last row that fits.
    nodes[40]->EnsureVisible();
    EXPECT_TRUE(parent->isExpanded());
    const QRect shown = view.visualItemRect(nodes[40]);
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.top() + shown.height(), view.viewport()->height());
    // The next row, taken to be equally high, must end beyond the viewport; if it fitted, the view
    // would have scrolled too far.
    EXPECT_GT(view.visualItemRect(nodes[41]).top() + shown.height(), view.viewport()->height());

    nodes[3]->EnsureVisible();
    EXPECT_EQ(view.itemAt(1, 1), nodes[3]); // from above it becomes the top node

    view.SetVertScrollPos(5);
    EXPECT_EQ(view.VertScrollPos(), 5);
    // Negative positions are raised to 0, and the same holds sideways below.
    view.SetVertScrollPos(-3);
    EXPECT_EQ(view.VertScrollPos(), 0);
    view.SetHorzScrollPos(30);
    EXPECT_EQ(view.HorzScrollPos(), 30);
    view.SetHorzScrollPos(-1);
    EXPECT_EQ(view.HorzScrollPos(), 0);
}
