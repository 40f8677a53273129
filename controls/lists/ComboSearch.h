#pragma once

#include "controls/zvControlsExport.h"

#include <QString>

namespace zv {

// The combo box's search step without its window: what a typed change does to the list's
// selection and to the edit text (completion, list-items-only, unique completion, the
// characters needed before a match).
class ZV_CONTROLS_EXPORT ComboSearch
{
public:
    // The combo's side of a search step.
    class Parts
    {
    public:
        virtual ~Parts();
        virtual QString editText() const = 0;
        // Start of the selection, or the caret when nothing is selected.
        virtual int selStart() const = 0;
        // Sets the edit text as the combo's own change (no typing rule runs).
        virtual void setEditText(const QString &text) = 0;
        // Selects from `from` to `to`; the caret ends at `to`.
        virtual void setSelection(int from, int to) = 0;
        virtual int selectString(const QString &typed) = 0;
        virtual int verifyUnique(int index, const QString &typed) = 0;
        virtual int itemIndex() const = 0;
        virtual QString editBoxText(int index) = 0;
        virtual void changed() = 0; // OnChange
    };

    bool ListItemsOnly = false;
    bool UniqueAutoComplete = false;
    bool CheckBoxes = false;
    int CharsNeedMatch = 1;

    // Typed text of the last search that found an item, and of the last search.
    QString LastMatch;
    QString LastTyped;
    // The edit text changed and the search has not run yet.
    bool ChangePending = false;
    // Check-box mode: what the user typed, which the edit does not show (it shows the
    // ticked items); the search runs on it instead of the edit text.
    QString Typed;

    // Runs the search step once.
    void Step(Parts &parts);
};

} // namespace zv
