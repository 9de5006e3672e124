#pragma once
// The engine's current table and field (the collections' curName, moved with
// SetItem), as the window's bookmarks, status bar and dialogs read them. Every
// call starts again at FEN.Project: loading, closing and new projects replace
// the project object, so nothing of it is kept between calls.

#include "bookmarks.h"

#include "engine/client/engineclient.h"

namespace tavrin {

class AppState;

// The current table: with a database loaded (FEN.DBCnt above 0) and a current
// name on its Tables, the object of that name; otherwise null.
qelvo20::client::EngineTable currentTableOf(const qelvo20::client::EngineApp& fen);
// The current table's field named by its Fields' curName; null without one.
qelvo20::client::EngineField currentFieldOf(const qelvo20::client::EngineApp& fen);

class EngineCurrentSelection : public CurrentSelection
{
public:
    // Reads the engine from the state on every call: it is set after the
    // window that owns the selection is made.
    explicit EngineCurrentSelection(const AppState& state) : m_state(state) {}

    std::optional<QString> currentTableName() const override;
    QString currentFieldName() const override;
    void selectTable(const QString& name) override;
    void selectField(const QString& name) override;

private:
    const AppState& m_state;
};

} // namespace tavrin
