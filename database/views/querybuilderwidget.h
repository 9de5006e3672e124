#pragma once
// The visual query builder: the tables tree ("Tables", "Views") of the metadata, the query's
// sources as boxes with a check box per field and their links drawn between them, and the criteria
// grid of the output columns. Every change of the visual query signals sqlUpdated; a text that
// cannot be parsed signals sqlError with the parser's record.

#include "querymodel.h"

#include <QWidget>

class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavrin {

class QueryCanvas;

class QueryBuilderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QueryBuilderWidget(QWidget* parent = nullptr);
    ~QueryBuilderWidget() override;

    void setSyntax(TqbType type, bool quoteAllIdentifiers);
    TqbType syntax() const { return m_type; }
    void setMetadata(const QueryMetadata& metadata);
    const QueryMetadata& metadata() const { return m_metadata; }
    void setTablesTreeVisible(bool visible);

    // The visual query's SQL, formatted; empty for an empty query.
    QString SQL() const;
    // The same on one line.
    QString plainSQL() const;
    // Parses the text into the visual query (the synchronising SQL). False, with sqlError signalled
    // and the query left as it was, when it cannot be parsed.
    bool setSyncSQL(const QString& sql);
    void clear();
    const VisualQuery& query() const { return m_query; }

    // What a user does with the mouse, callable on its own.
    // Adds an object of the metadata as a source, linked to the sources already there by the
    // metadata's relations; false when the metadata does not hold it.
    bool addObject(const QString& name);
    // Ticks or unticks a field of a source (0-based): an output column "source.field".
    void setFieldChecked(int source, const QString& field, bool checked);
    bool isFieldChecked(int source, const QString& field) const;

    QTreeWidget* tablesTree() const { return m_tree; }
    QTableWidget* criteriaGrid() const { return m_grid; }
    // The query's structure: "UNIONS" holding "FIELDS" and "FROM".
    QTreeWidget* queryTree() const { return m_structure; }
    QueryCanvas* canvas() const { return m_canvas; }
    // The diagram of the sources, where objects are dropped.
    QWidget* diagram() const;

signals:
    void sqlUpdated();
    void sqlError(const tavrin::TParserError& error);

private:
    void rebuild();
    void changed();
    void fillTree();
    void fillStructure();
    void gridEdited(int row, int column);
    QString columnOf(int source, const QString& field) const;

    TqbType m_type = TqbType::qbSQL;
    bool m_quoteAll = false;
    QueryMetadata m_metadata;
    VisualQuery m_query;
    QTreeWidget* m_tree;
    QScrollArea* m_scroll;
    QueryCanvas* m_canvas;
    QTableWidget* m_grid;
    QTreeWidget* m_structure;
    bool m_filling = false;
};

} // namespace tavrin
