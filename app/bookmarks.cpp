/*
 * Keeps a stack of remembered table and field selections, with a scope object that pushes on
 * construction and pops once, through restore() or its destructor. Table and field are stored by
 * name, so renameTable() has to run when a table is renamed in between.
 */
#include "bookmarks.h"

namespace tavrin {

CurrentSelection::~CurrentSelection() = default;

void BookmarkStack::SetBookmark(const CurrentSelection* selection)
{
    Entry entry;
    if (selection) {
        if (const std::optional<QString> table = selection->currentTableName()) {
            entry.restore = true;
            entry.table = *table;
            entry.field = selection->currentFieldName();
        }
    }
    m_entries.append(entry);
}

void BookmarkStack::GotoBookmark(CurrentSelection* selection)
{
    if (m_entries.isEmpty())
        return;
    // Taken off before the checks, so the pop happens even when there is nothing to select.
    const Entry entry = m_entries.takeLast();
    if (!entry.restore || !selection)
        return;
    if (!entry.table.isEmpty())
        selection->selectTable(entry.table);
    if (!entry.field.isEmpty())
        selection->selectField(entry.field);
}

BookmarkScope::BookmarkScope(BookmarkStack& stack, CurrentSelection* selection)
    : m_stack(stack), m_selection(selection)
{
    m_stack.SetBookmark(m_selection);
}

BookmarkScope::~BookmarkScope()
{
    if (m_restored)
        return;
    try {
        restore();
    } catch (...) {
        // A destructor may run during unwinding; the work's own failure is
        // the one the user needs to see.
    }
}

void BookmarkScope::restore()
{
    if (m_restored)
        return;
    // Set before the pop: if selecting throws, the destructor must not pop again and take an outer
    // entry.
    m_restored = true;
    m_stack.GotoBookmark(m_selection);
}

void BookmarkStack::renameTable(const QString& oldName, const QString& newName)
{
    for (Entry& entry : m_entries)
        if (entry.restore && entry.table.compare(oldName, Qt::CaseInsensitive) == 0)
            entry.table = newName;
}

} // namespace tavrin
