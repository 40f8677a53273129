#include "controls/lists/ComboSearch.h"

namespace zv {

ComboSearch::Parts::~Parts() = default;

void ComboSearch::Step(Parts &parts)
{
    ChangePending = false;
    const QString text = parts.editText();
    const int caret = parts.selStart();
    if (!ListItemsOnly && !text.isEmpty() && caret == 0)
        return;

    QString typed = text.left(caret);
    LastTyped = typed;

    int index = -1;
    if (typed.size() >= CharsNeedMatch || parts.itemIndex() >= 0)
        index = parts.selectString(typed);
    if (UniqueAutoComplete)
        index = parts.verifyUnique(index, typed);

    if (ListItemsOnly && index < 0 && !typed.isEmpty()) {
        // The typed text starts no item: back to the last completion.
        typed = LastMatch;
        const QString shown = parts.editBoxText(parts.selectString(LastMatch));
        parts.setEditText(shown);
        if (!CheckBoxes)
            parts.setSelection(int(shown.size()), int(LastMatch.size()));
        return;
    }

    if (index < 0) {
        parts.setEditText(CheckBoxes ? parts.editBoxText(-1) : typed);
        parts.setSelection(int(typed.size()), int(typed.size()));
    } else {
        const QString shown = parts.editBoxText(index);
        parts.setEditText(shown);
        LastMatch = typed;
        if (!CheckBoxes)
            parts.setSelection(int(shown.size()), int(typed.size()));
    }
    if (!CheckBoxes)
        parts.changed();
}

} // namespace zv
