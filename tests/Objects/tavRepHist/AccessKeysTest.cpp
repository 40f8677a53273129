/*
 * Checks that no two visible captions of a form or of the control answer to the same access key,
 * and that no label shows a key that leads nowhere. accessKeys() gathers the captions of a window
 * or menu by key, and clashes() turns each key with more than one caption into a line of text, so
 * a failure prints the captions concerned. The fixture opens each form, brings it into the wanted
 * state, compares both lists with empty ones and closes it again.
 */
#include "RepHistFixture.h"

#include "Objects/tavRepHist/frmAsthma.h"
#include "Objects/tavRepHist/frmAsthmaReg.h"
#include "Objects/tavRepHist/frmER.h"
#include "Objects/tavRepHist/frmElder.h"
#include "Objects/tavRepHist/frmElderView.h"
#include "Objects/tavRepHist/frmInf.h"
#include "Objects/tavRepHist/frmPediatric.h"
#include "Objects/tavRepHist/frmRefusal.h"
#include "Objects/tavRepHist/frmRepHist.h"
#include "Objects/tavRepHist/frmTxc.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>

using namespace KEPtavRepHist;

namespace {

// The captions of a window's widgets that the user sees, by the access key each carries;
// Dead gets the captions whose key reaches nothing (a label without a buddy).
QMap<QString, QStringList> accessKeys(QWidget &Window, QStringList *Dead)
{
    QMap<QString, QStringList> keys;
    for (QWidget *w : Window.findChildren<QWidget *>()) {
        // Judged against the window, so it holds whether or not the window is on screen. Widgets
        // on a tab page that is not in front count as hidden and are left out.
        if (!w->isVisibleTo(&Window))
            continue;
        QString text;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            text = button->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            text = frame->title();
        else if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            // A label passes its key on to its buddy; without one the key does nothing. The
            // caption still goes into the map below, so it can be reported as a clash too.
            if (!label->buddy() && !QKeySequence::mnemonic(text).isEmpty())
                *Dead << text;
        }
        const QKeySequence key = QKeySequence::mnemonic(text);
        // The portable form is the same in every language, so equal keys meet under one entry.
        if (!key.isEmpty())
            keys[key.toString(QKeySequence::PortableText)] << text;
    }
    return keys;
}

QMap<QString, QStringList> accessKeys(const QMenu &Menu)
{
    QMap<QString, QStringList> keys;
    // Hidden actions count here too, unlike widgets above, and submenus are not entered.
    for (QAction *a : Menu.actions()) {
        const QKeySequence key = QKeySequence::mnemonic(a->text());
        if (!key.isEmpty())
            keys[key.toString(QKeySequence::PortableText)] << a->text();
    }
    return keys;
}

// "Alt+O: &OK, Birth &Order" for every key two captions share.
QStringList clashes(const QMap<QString, QStringList> &Keys)
{
    QStringList out;
    for (auto it = Keys.cbegin(); it != Keys.cend(); ++it) {
        if (it->size() > 1)
            out << it.key() + QStringLiteral(": ") + it->join(QStringLiteral(", "));
    }
    return out;
}

} // namespace

class AccessKeys : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        server.registryStatus = QStringLiteral("42^ACTIVE|A^3241101^3250101^12/20/2026^SMITH,JOHN|77");
        // Refusal 71 is the stored record that the last round of the refusal loop opens.
        server.refusals = {zv::testkit::PersonalHistoryAnswers::record(
            {{2, "71"}, {4, "SKIN TEST"}, {5, "9"}, {6, "PPD"}, {9, "12/01/2026"}}, 12)};
    }

    // The form as the user meets it, after Step (which may put it into another state).
    template <class Form>
    void expectNoClash(const char *Name, Form &F, std::function<void(Form &)> Step = {})
    {
        SCOPED_TRACE(Name);
        run<Form>(F, [&](Form &f) {
            // Runs before the captions are read, because a changed state can show or hide some of
            // them.
            if (Step)
                Step(f);
            QStringList dead;
            EXPECT_EQ(clashes(accessKeys(f, &dead)), QStringList());
            EXPECT_EQ(dead, QStringList());
            // Closes the form without saving, so that run() can return.
            f.reject();
        });
    }
};

TEST_F(AccessKeys, NoTwoCaptionsOfAFormShareAnAccessKey)
{
    frmRepHist repHist;
    expectNoClash("frmRepHist", repHist);
    frmInf feeding;
    expectNoClash("frmInf", feeding);
    frmPediatric birth;
    expectNoClash("frmPediatric", birth);
    frmElder elder;
    expectNoClash("frmElder", elder);
    frmElderView view;
    expectNoClash("frmElderView", view);
    frmAsthma asthma;
    expectNoClash("frmAsthma", asthma);
    frmAsthma registry;
    // Set before the form is opened, so that it comes up with its registry part.
    registry.m_bRegKey = true;
    expectNoClash("frmAsthma with the registry", registry);
    frmAsthmaReg registryForm;
    expectNoClash("frmAsthmaReg", registryForm);
    frmTxc contract;
    expectNoClash("frmTxc", contract);
    frmER er;
    expectNoClash("frmER", er);
    frmRefusal refusal;
    expectNoClash("frmRefusal", refusal);
    // A fresh form for each type, so nothing checked in one round is left over in the next.
    for (int type = 0; type < 10; ++type) {
        frmRefusal checked;
        // Type 9 is tried on the stored refusal 71; the others are tried on a new record.
        checked.m_sRefusalIen = type == 9 ? QStringLiteral("71") : QString();
        expectNoClash<frmRefusal>("frmRefusal with a type checked", checked, [type](frmRefusal &f) {
            f.lstRefusals->setCurrentRow(type);
            f.lstRefusals->item(type)->setCheckState(Qt::Checked);
        });
    }
}

TEST_F(AccessKeys, TheControlAndItsMenuHaveOneCaptionAKey)
{
    Ctrl &c = makeControl();
    QStringList dead;
    EXPECT_EQ(clashes(accessKeys(c, &dead)), QStringList());
    EXPECT_EQ(dead, QStringList());
    // Compared apart from the control: the popup's keys work while it is open, so sharing one with
    // a button is no clash.
    EXPECT_EQ(clashes(accessKeys(*c.mnuContextPopup)), QStringList());
}
