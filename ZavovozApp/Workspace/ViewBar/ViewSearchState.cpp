#include "Workspace/ViewBar/ViewSearchState.h"

namespace zavovoz {

bool ViewSearchState::isVisible(const QString& searchText) const
{
    return m_expanded || m_focused || !searchText.isEmpty();
}

ViewSearchState::Reaction ViewSearchState::expand()
{
    m_expanded = true;
    return { false, false, true };
}

ViewSearchState::Reaction ViewSearchState::clear()
{
    m_expanded = true;
    return { true, false, true };
}

ViewSearchState::Reaction ViewSearchState::escape(const QString& searchText)
{
    if (!searchText.isEmpty())
        return clear();
    m_focused = false;
    collapseIfIdle(searchText);
    return { false, true, false };
}

ViewSearchState::Reaction ViewSearchState::returnPressed()
{
    // The focus change that follows closes an empty field.
    return { false, true, false };
}

ViewSearchState::Reaction ViewSearchState::appeared() const { return { false, false, m_expanded }; }

void ViewSearchState::focusChanged(bool focused, const QString& searchText)
{
    if (m_focused == focused)
        return;
    m_focused = focused;
    if (!focused)
        collapseIfIdle(searchText);
}

void ViewSearchState::searchTextChanged(const QString& searchText)
{
    if (searchText.isEmpty() && !m_focused)
        collapseIfIdle(searchText);
}

void ViewSearchState::reset(const QString& searchText)
{
    m_focused = false;
    if (searchText.isEmpty())
        m_expanded = false;
}

void ViewSearchState::collapseIfIdle(const QString& searchText)
{
    if (searchText.isEmpty())
        m_expanded = false;
}

} // namespace zavovoz
