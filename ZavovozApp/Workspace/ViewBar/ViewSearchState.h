#pragma once
// The search control's state machine: whether the user opened the field and whether it holds
// the keyboard focus, and what each event asks of the field. The search text itself is the
// active view's and is passed in; the machine never stores it. Focus is given on the next
// turn (focusField) and reported back through focusChanged. A value; any thread.

#include <QString>

namespace zavovoz {

class ViewSearchState {
public:
    // What the control must do after an event, in this order: empty the view's search text,
    // then take the focus away or give it to the field.
    struct Reaction {
        bool clearsText = false;
        bool releasesFocus = false;
        bool focusesField = false;
        friend bool operator==(const Reaction&, const Reaction&) = default;
    };

    bool isExpanded() const { return m_expanded; }
    bool isFocused() const { return m_focused; }
    // The open field shows while opened, focused or holding text (not trimmed).
    bool isVisible(const QString& searchText) const;

    // The search button and Find: open and focus.
    Reaction expand();
    // The clear button: empty the text, stay open, focus.
    Reaction clear();
    // Escape: with text it clears; without, it unfocuses and closes.
    Reaction escape(const QString& searchText);
    // Return unfocuses; the text stays.
    Reaction returnPressed();
    // The open field came on screen while opened.
    Reaction appeared() const;
    // The field gained or lost the focus; losing it closes an empty field.
    void focusChanged(bool focused, const QString& searchText);
    // The view's text changed: emptied while unfocused, the field closes.
    void searchTextChanged(const QString& searchText);
    // Another table or view became active: unfocused, and closed when its text is empty.
    void reset(const QString& searchText);

private:
    void collapseIfIdle(const QString& searchText);

    bool m_expanded = false;
    bool m_focused = false;
};

} // namespace zavovoz
