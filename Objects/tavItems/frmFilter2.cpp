/*
 * Turns the shared query form into the one for super-bills. The constructor changes texts the base
 * has already laid out and fits in two groups of check boxes. The overrides hand the base its
 * names, its closing message and the extra request pieces. extraQueryPieces reads the boxes when
 * it is called and encodes them by position, so the order of both arrays is part of the request.
 */
#include "Objects/tavItems/frmFilter2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KepTavItems {
namespace {

QCheckBox *newBox(QWidget *parent, const QString &name, const char *caption, bool checked)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// An unticked box still yields its caret, so the flags after it keep their piece numbers.
QString flag(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("^1") : QStringLiteral("^");
}

} // namespace

frmFilter2::frmFilter2(QWidget *parent)
    : frmFilter(parent)
{
    setObjectName(QStringLiteral("frmFilter2"));
    setWindowTitle(QStringLiteral("CPT Query"));
    m_sRpcRoutine = QStringLiteral("TAVCPTPR");
    // The label is found through its buddy, so the caption changes only where the base has tied a
    // label to cboTo.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy() == cboTo)
            label->setText(QStringLiteral("Target &SuperBill"));
    }

    auto *sources = new QGroupBox(QStringLiteral("Data &Source"), this);
    sources->setObjectName(QStringLiteral("fraSource"));
    const char *sourceNames[] = {"Third Party Billing", "TKC", "RVM"};
    auto *sourceLayout = new QHBoxLayout(sources);
    for (int i = 0; i < int(chkSrc.size()); ++i) {
        chkSrc[i] = newBox(sources, QStringLiteral("chkSrc(%1)").arg(i), sourceNames[i], i < 2);
        sourceLayout->addWidget(chkSrc[i]);
    }
    auto *sets = new QGroupBox(QStringLiteral("Data S&ets"), this);
    sets->setObjectName(QStringLiteral("fraSets"));
    const char *setNames[] = {"Medical", "Surgical", "Anesthesia", "Laboratory", "Radiology", "Supplies"};
    auto *setLayout = new QGridLayout(sets);
    for (int i = 0; i < int(chk.size()); ++i) {
        chk[i] = newBox(sets, QStringLiteral("chk(%1)").arg(i), setNames[i], i < 2);
        setLayout->addWidget(chk[i], i / 3, i % 3);
    }
    cmdCancel->setText(QStringLiteral("Ca&ncel"));

    // Between the common entries and the buttons.
    if (auto *layout = qobject_cast<QVBoxLayout *>(this->layout())) {
        // Both groups go in at index 1: the second insert pushes the first down, which leaves the
        // sources above the sets.
        layout->insertWidget(1, sets);
        layout->insertWidget(1, sources);
    }
    setTabOrder(txtPrv, chkSrc[0]);
    QWidget *previous = chkSrc[0];
    for (QWidget *w : std::initializer_list<QWidget *>{chkSrc[1], chkSrc[2], chk[0], chk[1], chk[2], chk[3], chk[4], chk[5],
                                                       cmdOK, cmdCancel}) {
        setTabOrder(previous, w);
        previous = w;
    }
    adjustSize();
}

QString frmFilter2::moduleName() const
{
    return QStringLiteral("frmFilter2");
}

QString frmFilter2::loadProcedure() const
{
    return QStringLiteral("Form_Activate");
}

QString frmFilter2::extraQueryPieces() const
{
    // With the boxes as first set the result is "^^1^1^^^^^1^1^": the sets fill pieces 9 to 14 and
    // the sources 15 to 17, although the sources stand first on the form.
    QString pieces = QStringLiteral("^"); // piece 8 stays empty
    for (const QCheckBox *box : chk)
        pieces += flag(box);
    for (const QCheckBox *box : chkSrc)
        pieces += flag(box);
    return pieces;
}

QString frmFilter2::finishedText() const
{
    return QStringLiteral("The CPT pick list query has finished.");
}

} // namespace KepTavItems
