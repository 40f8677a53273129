#include "Objects/shared/forms/lookups/CodeLookupForm.h"

#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {

CodeLookupForm::CodeLookupForm(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
}

void CodeLookupForm::build(const QString &Prefix, const Captions &Texts, bool *ShortText, bool *UpperCase,
                           const std::function<void(QVBoxLayout *)> &Extras)
{
    m_prefix = Prefix;
    m_shortText = ShortText;
    m_upperCase = UpperCase;

    QLabel *lblOption = lookupParts::newOptions(this, Texts.option, Texts.code, optLookup0, optLookup1);
    QLabel *lblSearch = lookupParts::newSearch(this, txtSearch, cmdSearch);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lookupParts::optionRow(lblOption, optLookup0, optLookup1));
    layout->addWidget(lblSearch);
    layout->addLayout(lookupParts::searchRow(txtSearch, cmdSearch));
    if (Extras)
        Extras(layout);
    auto *lblSelect = new QLabel(Texts.select, this);
    fgLookup = lookupParts::newResults(this, lblSelect);
    chkNarrative = lookupParts::newNarrative(this, Texts.narrative);
    lookupParts::newOkCancel(this, cmdSearch, cmdSelect, cmdCancel);
    mnuPopup = new QMenu(this);
    m_menu = lookupParts::buildDisplayMenu(mnuPopup, this, [this](int i) { mnuOpt_Click(i); });
    layout->addWidget(lblSelect);
    layout->addWidget(fgLookup, 1);
    layout->addLayout(lookupParts::buttonRow(chkNarrative, cmdSelect, cmdCancel));

    lookupParts::connectSteps(this, txtSearch, cmdSearch, cmdSelect, cmdCancel, fgLookup, [this] { cmdSearch_Click(); },
                              [this] { cmdSelect_Click(); });
    lookupParts::keepNarrativeChoice(chkNarrative, Prefix);
    lookupParts::refitOnColumnResize(fgLookup);
    lookupParts::popupDisplayMenuOnRightClick(fgLookup, optLookup1, mnuPopup, m_menu, ShortText, UpperCase);
}

void CodeLookupForm::mnuOpt_Click(int Index)
{
    lookupParts::saveDisplayChoice(m_prefix, Index, *m_shortText, *m_upperCase);
    LoadGrid(m_records);
}

void CodeLookupForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fgLookup->fitRowHeights(2, 2);
}

} // namespace modShared
