#include "RepHistFixture.h"

#include "Objects/shared/forms/FormText.h"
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

#include <QCoreApplication>

using namespace KEPtavRepHist;

namespace {

// Each form as the user meets it, its caption set by its opening step ("Add ... Record" for a
// new one): wide enough for the whole caption in its title bar.
class FormTitles : public RepHistFixture
{
protected:
    template <class Form>
    void expectWholeTitle(Form &F)
    {
        run<Form>(F, [&](Form &f) {
            QCoreApplication::processEvents();
            SCOPED_TRACE(f.windowTitle().toStdString());
            EXPECT_GE(f.width(), modShared::TitleWidth(&f));
            f.reject();
        });
    }
};

} // namespace

TEST_F(FormTitles, EveryFormIsWideEnoughForItsWholeCaption)
{
    frmRepHist repHist;
    expectWholeTitle(repHist);
    frmInf feeding;
    expectWholeTitle(feeding);
    frmPediatric birth;
    expectWholeTitle(birth);
    frmElder elder;
    expectWholeTitle(elder);
    frmElderView view;
    expectWholeTitle(view);
    frmAsthma asthma;
    expectWholeTitle(asthma);
    frmAsthmaReg registry;
    expectWholeTitle(registry);
    frmTxc contract;
    expectWholeTitle(contract);
    frmER er;
    expectWholeTitle(er);
    frmRefusal refusal;
    expectWholeTitle(refusal);
}
