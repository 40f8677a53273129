/*
 * Runs one completion step for a combo box, reaching the control only through Parts. The text
 * before the selection start counts as typed; it is looked up, and the edit is then completed,
 * left as typed or put back to the last match. LastMatch and LastTyped carry over between steps.
 */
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

    // What follows the selection start is an earlier completion, so it is left out of the search.
    QString typed = text.left(caret);
    LastTyped = typed;

    const auto find = [&](const QString &text) {
        int found = -1;
        if (text.size() >= CharsNeedMatch || parts.itemIndex() >= 0)
            found = parts.selectString(text);
        if (UniqueAutoComplete)
            found = parts.verifyUnique(found, text);
        return found;
    };
    int index = find(typed);
    // A single letter is not retried, since the second search would be the same.
    if (CheckBoxes && index < 0 && typed.size() > 1) {
        // Nothing shows what was typed before: a letter that continues no item starts anew.
        const QString fresh = typed.right(1);
        const int again = find(fresh);
        if (again >= 0) {
            typed = fresh;
            LastTyped = typed;
            index = again;
        }
    }

    // Empty text is let through, so the edit can still be cleared.
    if (ListItemsOnly && index < 0 && !typed.isEmpty()) {
        // The typed text starts no item: back to the last completion.
        typed = LastMatch;
        const QString shown = parts.editBoxText(parts.selectString(LastMatch));
        parts.setEditText(shown);
        if (!CheckBoxes)
            parts.setSelection(int(shown.size()), int(LastMatch.size()));
        else
            Typed = LastMatch;
        return;
    }

    if (CheckBoxes)
        Typed = typed;
    if (index < 0) {
        parts.setEditText(CheckBoxes ? parts.editBoxText(-1) : typed);
        if (!CheckBoxes)
            parts.setSelection(int(typed.size()), int(typed.size()));
    } else {
        const QString shown = parts.editBoxText(index);
        parts.setEditText(shown);
        LastMatch = typed;
        // Typing "ab" for the item "Abel" selects from 4 back to 2: "el" is marked with the caret
        // before it, so the next key replaces it.
        if (!CheckBoxes)
            parts.setSelection(int(shown.size()), int(typed.size()));
    }
    if (!CheckBoxes)
        parts.changed();
}

} // namespace zv
