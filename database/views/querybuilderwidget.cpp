/*
 * Keeps one VisualQuery and redraws the diagram, the criteria grid and the structure tree from it.
 * Edits arrive as a dropped or double-clicked table (addObject), a ticked field (setFieldChecked)
 * or a changed grid cell (gridEdited); each alters m_query and ends in changed, which rebuilds the
 * views and then emits sqlUpdated. Text arrives through setSyncSQL, which parses and rebuilds
 * without that signal. While rebuild fills the widgets, m_filling keeps their change signals from
 * coming back as edits. Syntax and metadata have to be set before text is parsed, since the parser
 * works with both.
 */
#include "querybuilderwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

QString unquotedPart(const QString& part)
{
    if (part.size() >= 2 && (part.front() == u'"' || part.front() == u'`' || part.front() == u'['))
        return part.mid(1, part.size() - 2);
    return part;
}

// Letter case, outer blanks and a pair of quotes around the name do not count, so "Orders" in
// double quotes and orders are the same name here.
bool sameName(const QString& a, const QString& b)
{
    return unquotedPart(a.trimmed()).compare(unquotedPart(b.trimmed()), Qt::CaseInsensitive) == 0;
}

// The tree's objects travel to the diagram under this type, with the object's name as the data.
const QString objectMimeType = QStringLiteral("application/x-tavrin-query-object");

// The tables tree: objects (not the group captions) can be dragged onto the diagram.
class MetadataTree : public QTreeWidget
{
public:
    MetadataTree()
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
    }

protected:
    // Gives a drag its data only for a single item whose UserRole is true, the mark fillTree puts
    // on tables and views. For the database node and the group captions it returns null, and Qt
    // then starts no drag. The returned object passes to the drag, so it has no parent here.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        if (items.size() != 1 || !items.first()->data(0, Qt::UserRole).toBool())
            return nullptr;
        auto* data = new QMimeData;
        data->setData(objectMimeType, items.first()->text(0).toUtf8());
        return data;
    }
};

} // namespace

// The sources of the query as boxes in a row, with their links drawn between the field rows.
class QueryCanvas : public QWidget
{
public:
    explicit QueryCanvas(QueryBuilderWidget& owner) : QWidget(nullptr), m_owner(owner)
    {
        setObjectName(QStringLiteral("diagram"));
        setAcceptDrops(true);
    }

    // Builds one box per source in the order of query.sources, so a source's index is also its
    // index in m_boxes and m_lists. The owner must already hold the same query when this runs,
    // because the ticks are read back through its isFieldChecked.
    void rebuild(const VisualQuery& query, const QueryMetadata& metadata)
    {
        qDeleteAll(m_boxes);
        m_boxes.clear();
        m_lists.clear();
        int x = 20;
        for (int index = 0; index < query.sources.size(); ++index) {
            const QuerySource& source = query.sources.at(index);
            auto* box = new QFrame(this);
            box->setObjectName(QStringLiteral("source%1").arg(index));
            box->setFrameShape(QFrame::Box);
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(2, 2, 2, 2);
            auto* title =
                new QLabel(source.alias.isEmpty() ? source.object : source.object + u' ' + source.alias, box);
            title->setStyleSheet(QStringLiteral("font-weight: bold"));
            layout->addWidget(title);
            auto* list = new QListWidget(box);
            list->setObjectName(QStringLiteral("fields%1").arg(index));
            // A source the metadata does not know still gets a box, only without fields; its links
            // then end near the top of the box, as fieldRect decides.
            if (const MetadataObject* object = metadata.find(source.object)) {
                for (const MetadataField& field : object->fields) {
                    auto* item = new QListWidgetItem(field.name, list);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(m_owner.isFieldChecked(index, field.name) ? Qt::Checked
                                                                                  : Qt::Unchecked);
                }
            }
            // Connected after the rows are filled, because setting a check state on an item of the
            // list emits itemChanged too. The index is captured by value and stands for the
            // source's place in the query this box was built from.
            connect(list, &QListWidget::itemChanged, this, [this, index](QListWidgetItem* item) {
                m_owner.setFieldChecked(index, item->text(), item->checkState() == Qt::Checked);
            });
            layout->addWidget(list);
            // Boxes are 170 wide and start 230 apart, at 20, 250, 480 and so on, which leaves a
            // gap of 60 for the link lines between neighbours.
            box->setGeometry(x, 20, 170, 200);
            box->show();
            x += 230;
            m_boxes.append(box);
            m_lists.append(list);
        }
        m_query = query;
        // The scroll area leaves the canvas at its own size, so this minimum is what makes room
        // for the boxes. With two sources x has reached 480; with none or one the width stays at
        // 400. The height is 200 for a box plus 20 above and below.
        setMinimumSize(std::max(x, 400), 240);
        update();
    }

    // Where a field's row of a source sits, in the canvas; null when it is not shown.
    QRect fieldRect(int source, const QString& field) const
    {
        if (source < 0 || source >= m_lists.size())
            return {};
        QListWidget* list = m_lists.at(source);
        for (int row = 0; row < list->count(); ++row) {
            if (sameName(list->item(row)->text(), field)) {
                // The item's rectangle is relative to the list's viewport, while links are painted
                // on the canvas, so it has to be mapped up through the box.
                const QRect rect = list->visualItemRect(list->item(row));
                return QRect(list->viewport()->mapTo(this, rect.topLeft()), rect.size());
            }
        }
        // The field has no row in the list: the link is attached to a line one pixel high just
        // below the top of the box. A null rectangle comes back only for a source index out of
        // range.
        const QRect frame = m_boxes.at(source)->geometry();
        return QRect(frame.left(), frame.top() + 10, frame.width(), 1);
    }

    // The links drawn: the field rows at both ends, and the join that brings the link in.
    struct DrawnLink
    {
        QRect from, to;
        QuerySource::JoinType join;
    };
    // Worked out anew at each paint from m_query and the current places of the rows, so there is
    // no stored geometry that has to be updated.
    QList<DrawnLink> links() const
    {
        QList<DrawnLink> result;
        for (const QueryLink& link : QueryLinks(m_query))
            result.append(
                {fieldRect(link.from, link.fromField), fieldRect(link.to, link.toField), link.join});
        return result;
    }

protected:
    // A link leaves each field row by a short stub on the side facing the other box; an outer join
    // puts an arrow head on the stub of the side whose rows may be missing.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), palette().base());
        const QColor ink = palette().text().color();
        painter.setPen(QPen(ink, 1.5));
        painter.setBrush(ink);
        constexpr int stub = 10;
        for (const DrawnLink& link : links()) {
            // The link leaves from the sides that face each other, decided by the centres of the
            // two rows. With the first row ending at x 180 and the second starting at 255, the
            // stubs reach 190 and 245 and the slanted line joins them. When the first row lies to
            // the right, outward is -10 and both stubs turn round.
            const bool leftToRight = link.from.center().x() < link.to.center().x();
            const QPoint fromEdge(leftToRight ? link.from.right() : link.from.left(), link.from.center().y());
            const QPoint toEdge(leftToRight ? link.to.left() : link.to.right(), link.to.center().y());
            const int outward = leftToRight ? stub : -stub;
            const QPoint fromStub = fromEdge + QPoint(outward, 0);
            const QPoint toStub = toEdge - QPoint(outward, 0);
            painter.drawLine(fromEdge, fromStub);
            painter.drawLine(fromStub, toStub);
            painter.drawLine(toStub, toEdge);
            // LEFT keeps every row of the sources before it: the arrow points at the joined source.
            if (link.join == QuerySource::Left)
                drawArrow(painter, toStub, toEdge);
            else if (link.join == QuerySource::Right)
                drawArrow(painter, fromStub, fromEdge);
        }
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Only the tables tree produces this type, so text or files dragged in from elsewhere are
        // not accepted. Without acceptance on entry Qt delivers no drop to the widget.
        if (event->mimeData()->hasFormat(objectMimeType))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasFormat(objectMimeType))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!event->mimeData()->hasFormat(objectMimeType))
            return;
        // The drop is accepted only when the source was really added; a name the metadata does not
        // hold leaves the query unchanged.
        if (m_owner.addObject(QString::fromUtf8(event->mimeData()->data(objectMimeType))))
            event->acceptProposedAction();
    }

private:
    static void drawArrow(QPainter& painter, QPoint from, QPoint tip)
    {
        // The head is a triangle 6 long and 8 high that points away from the stub's other end. A
        // tip at (200, 50) reached from the left has its base corners at (194, 46) and (194, 54).
        const int direction = tip.x() >= from.x() ? 1 : -1;
        const QPoint back = tip - QPoint(6 * direction, 0);
        painter.drawPolygon(QPolygon({tip, back + QPoint(0, -4), back + QPoint(0, 4)}));
    }

private:
    QueryBuilderWidget& m_owner;
    // The canvas's own copy of the query the boxes were built from. The source indexes that
    // QueryLinks returns are used directly on m_lists and m_boxes, so all three have to change
    // together, in rebuild.
    VisualQuery m_query;
    QList<QFrame*> m_boxes;
    QList<QListWidget*> m_lists;
};

// The widgets are created without a parent and are taken over by the scroll area, the splitters
// and finally the layout of this widget, which destroys them with it. The canvas only stores the
// reference it gets here, at a time when this object is still being constructed.
QueryBuilderWidget::QueryBuilderWidget(QWidget* parent)
    : QWidget(parent), m_tree(new MetadataTree), m_scroll(new QScrollArea), m_canvas(new QueryCanvas(*this)),
      m_grid(new QTableWidget(0, 5)), m_structure(new QTreeWidget)
{
    m_tree->setObjectName(QStringLiteral("tablesTree"));
    m_tree->setHeaderHidden(true);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    m_grid->setObjectName(QStringLiteral("criteriaGrid"));
    m_grid->setHorizontalHeaderLabels(
        {tr("Output"), tr("Expression"), tr("Alias"), tr("Sort Type"), tr("Criteria")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(m_scroll);
    right->addWidget(m_grid);
    right->setStretchFactor(0, 3);
    m_structure->setObjectName(QStringLiteral("queryTree"));
    m_structure->setHeaderHidden(true);
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(m_tree);
    left->addWidget(m_structure);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    // A double click does the same as dropping the item on the diagram; captions lack the UserRole
    // mark and are ignored.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->data(0, Qt::UserRole).toBool())
            addObject(item->text(0));
    });
    connect(m_grid, &QTableWidget::cellChanged, this, &QueryBuilderWidget::gridEdited);
}

QueryBuilderWidget::~QueryBuilderWidget() = default;

QWidget* QueryBuilderWidget::diagram() const
{
    return m_canvas;
}

// Only stores the settings. The visual query keeps its texts as they are, and the new syntax shows
// the next time SQL or plainSQL is called or a text is parsed.
void QueryBuilderWidget::setSyntax(TqbType type, bool quoteAllIdentifiers)
{
    m_type = type;
    m_quoteAll = quoteAllIdentifiers;
}

// Refills the tables tree but not the diagram: boxes already shown keep their fields until the
// next rebuild.
void QueryBuilderWidget::setMetadata(const QueryMetadata& metadata)
{
    m_metadata = metadata;
    fillTree();
}

void QueryBuilderWidget::fillTree()
{
    m_tree->clear();
    // The database's node holds the groups, also when it is the only one.
    QTreeWidgetItem* database =
        new QTreeWidgetItem(m_tree, {m_metadata.database.isEmpty() ? tr("Database") : m_metadata.database});
    database->setExpanded(true);
    // Grouped by object type, sorted by name within a group.
    for (const auto& [kind, caption] :
         {std::pair{MetadataObject::Table, tr("Tables")}, std::pair{MetadataObject::View, tr("Views")}}) {
        QStringList names;
        for (const MetadataObject& object : m_metadata.objects) {
            if (object.kind == kind)
                names.append(object.schema.isEmpty() ? object.name : object.schema + u'.' + object.name);
        }
        // A group without objects is left out rather than shown empty.
        if (names.isEmpty())
            continue;
        names.sort(Qt::CaseInsensitive);
        auto* group = new QTreeWidgetItem(database, {caption});
        // The item's text is the name later handed to addObject, so it carries the schema when
        // there is one; that lets the lookup tell sales.orders from archive.orders.
        for (const QString& name : names)
            (new QTreeWidgetItem(group, {name}))->setData(0, Qt::UserRole, true);
        group->setExpanded(true);
    }
}

void QueryBuilderWidget::setTablesTreeVisible(bool visible)
{
    m_tree->setVisible(visible);
}

QString QueryBuilderWidget::SQL() const
{
    return QueryFormatter(m_type, m_quoteAll).format(m_query);
}

QString QueryBuilderWidget::plainSQL() const
{
    return QueryFormatter(m_type, m_quoteAll).plain(m_query);
}

bool QueryBuilderWidget::setSyncSQL(const QString& sql)
{
    // Parsed into a local query first, so a failing text leaves m_query and the views alone. The
    // metadata goes along, which makes a table or view it does not hold a parse error.
    VisualQuery parsed;
    TParserError error;
    if (!QueryParser(m_type, &m_metadata).parse(sql, &parsed, &error)) {
        emit sqlError(error);
        return false;
    }
    m_query = parsed;
    rebuild();
    return true;
}

// Does not emit sqlUpdated, so a caller that shows the SQL has to refresh its text itself.
void QueryBuilderWidget::clear()
{
    m_query.clear();
    rebuild();
}

bool QueryBuilderWidget::addObject(const QString& name)
{
    const MetadataObject* object = m_metadata.find(name);
    if (!object)
        return false;
    QuerySource source;
    source.object = object->schema.isEmpty() ? object->name : object->schema + u'.' + object->name;
    // A second copy of an object needs a name of its own.
    int copies = 0;
    // Counts the sources that already use this object. The first orders gets no alias, the second
    // becomes orders_1 and the third orders_2.
    for (const QuerySource& existing : std::as_const(m_query.sources))
        copies += sameName(existing.object, source.object) ? 1 : 0;
    if (copies > 0)
        source.alias = object->name + u'_' + QString::number(copies);
    if (!m_query.sources.isEmpty()) {
        // Linked by the relations between the new object and those already there, either way round.
        QStringList conditions;
        for (const QuerySource& existing : std::as_const(m_query.sources)) {
            const MetadataObject* other = m_metadata.find(existing.object);
            if (!other)
                continue;
            const auto addPairs = [&](const MetadataObject& master, const QString& masterRef,
                                      const MetadataObject& detail, const QString& detailRef) {
                // Turns each relation from master to detail into equality terms, one per field
                // pair up to the shorter of the two lists. With references c and o, key field id
                // and child field customer_id, the term is c.id = o.customer_id.
                for (const MetadataRelation& relation : master.relations) {
                    if (!sameName(relation.childName, detail.name))
                        continue;
                    for (int index = 0;
                         index < relation.keyFields.size() && index < relation.childFields.size(); ++index)
                        conditions.append(masterRef + u'.' + relation.keyFields.at(index) +
                                          QStringLiteral(" = ") + detailRef + u'.' +
                                          relation.childFields.at(index));
                }
            };
            addPairs(*other, existing.reference(), *object, source.reference());
            addPairs(*object, source.reference(), *other, existing.reference());
            // Stops at the first existing source that has a relation with the new one; later
            // sources add no terms to the condition.
            if (!conditions.isEmpty())
                break;
        }
        // Without a relation the source gets no join, and the formatter sets it after a comma. A
        // join needs a condition, because the parser refuses one without ON.
        source.join = conditions.isEmpty() ? QuerySource::None : QuerySource::Inner;
        source.condition = conditions.join(QStringLiteral(" AND "));
    }
    m_query.sources.append(source);
    changed();
    return true;
}

// Does no range check of its own: the callers test the source index first.
QString QueryBuilderWidget::columnOf(int source, const QString& field) const
{
    return m_query.sources.at(source).reference() + u'.' + field;
}

bool QueryBuilderWidget::isFieldChecked(int source, const QString& field) const
{
    if (source < 0 || source >= m_query.sources.size())
        return false;
    const QString wanted = NormalizeSQL(columnOf(source, field));
    // A column counts as this field when its expression is source.field. With a single source the
    // bare field name is enough, since it can belong to nothing else.
    for (const QueryColumn& column : m_query.columns) {
        if (NormalizeSQL(column.expression).compare(wanted, Qt::CaseInsensitive) == 0 ||
            (m_query.sources.size() == 1 && sameName(column.expression, field)))
            return true;
    }
    return false;
}

void QueryBuilderWidget::setFieldChecked(int source, const QString& field, bool checked)
{
    // Ticking a field that is already an output column, or unticking one that is not, ends here,
    // so no duplicate column is added and no signal is sent.
    if (m_filling || source < 0 || source >= m_query.sources.size() ||
        isFieldChecked(source, field) == checked)
        return;
    if (checked) {
        m_query.columns.append({columnOf(source, field), {}});
    } else {
        const QString wanted = NormalizeSQL(columnOf(source, field));
        // Runs backwards because removeAt shifts the later columns down, and removes every column
        // that matches, by the same test as isFieldChecked.
        for (qsizetype index = m_query.columns.size() - 1; index >= 0; --index) {
            const QString expression = NormalizeSQL(m_query.columns.at(index).expression);
            if (expression.compare(wanted, Qt::CaseInsensitive) == 0 ||
                (m_query.sources.size() == 1 && sameName(expression, field)))
                m_query.columns.removeAt(index);
        }
    }
    changed();
}

// The views are rebuilt before the signal, so a receiver that reads the widgets or SQL sees the
// new state.
void QueryBuilderWidget::changed()
{
    rebuild();
    emit sqlUpdated();
}

void QueryBuilderWidget::fillStructure()
{
    m_structure->clear();
    auto* unions = new QTreeWidgetItem(m_structure, {QStringLiteral("UNIONS")});
    auto* fields = new QTreeWidgetItem(unions, {QStringLiteral("FIELDS")});
    for (const QueryColumn& column : std::as_const(m_query.columns))
        new QTreeWidgetItem(fields, {column.alias.isEmpty()
                                         ? column.expression
                                         : column.expression + QStringLiteral(" AS ") + column.alias});
    auto* from = new QTreeWidgetItem(unions, {QStringLiteral("FROM")});
    for (const QuerySource& source : std::as_const(m_query.sources))
        new QTreeWidgetItem(from,
                            {source.alias.isEmpty() ? source.object : source.object + u' ' + source.alias});
    m_structure->expandAll();
}

void QueryBuilderWidget::rebuild()
{
    // Inserting cells emits cellChanged as much as typing does, so the flag has to cover the whole
    // fill and be reset only at the end.
    m_filling = true;
    fillStructure();
    m_canvas->rebuild(m_query, m_metadata);
    m_grid->setRowCount(0);
    for (int row = 0; row < m_query.columns.size(); ++row) {
        const QueryColumn& column = m_query.columns.at(row);
        m_grid->insertRow(row);
        auto* output = new QTableWidgetItem;
        output->setFlags(Qt::ItemIsEnabled);
        output->setCheckState(Qt::Checked);
        m_grid->setItem(row, 0, output);
        m_grid->setItem(row, 1, new QTableWidgetItem(column.expression));
        m_grid->setItem(row, 2, new QTableWidgetItem(column.alias));
        QString sort;
        // An ORDER BY item belongs to the row when it names the column's expression or its alias.
        // If several do, the last one decides what the cell shows.
        for (const OrderItem& item : std::as_const(m_query.orderBy)) {
            if (sameName(item.expression, column.expression) ||
                (!column.alias.isEmpty() && sameName(item.expression, column.alias)))
                sort = item.descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
        }
        m_grid->setItem(row, 3, new QTableWidgetItem(sort));
        auto* criteria = new QTableWidgetItem(ColumnCriteria(m_query, row));
        // A WHERE with a top-level OR cannot be split over the columns: it is edited as text.
        VisualQuery probe = m_query;
        // SetColumnCriteria changes the query it is given, so it is tried on a copy, with the
        // cell's own text, just to learn whether the column's criteria can be written back.
        if (!SetColumnCriteria(probe, row, criteria->text()))
            criteria->setFlags(criteria->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(row, 4, criteria);
    }
    m_filling = false;
}

void QueryBuilderWidget::gridEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_query.columns.size())
        return;
    // A cell may have no item, which then counts as empty text.
    const QString text = m_grid->item(row, column) ? m_grid->item(row, column)->text().trimmed() : QString();
    QueryColumn& target = m_query.columns[row];
    if (column == 1 && !text.isEmpty()) {
        target.expression = text;
    } else if (column == 2) {
        target.alias = text;
    } else if (column == 3) {
        // The column's old sort item goes first, so that a new choice replaces it. The new item is
        // added at the end of the list and therefore sorts after the columns already chosen.
        for (qsizetype index = m_query.orderBy.size() - 1; index >= 0; --index) {
            if (sameName(m_query.orderBy.at(index).expression, target.expression))
                m_query.orderBy.removeAt(index);
        }
        // Only the first letter is read: a, asc or Ascending sort upwards, d or Descending
        // downwards, and other text adds no sort item.
        if (text.startsWith(u'A', Qt::CaseInsensitive) || text.startsWith(u'D', Qt::CaseInsensitive))
            m_query.orderBy.append({target.expression, text.startsWith(u'D', Qt::CaseInsensitive)});
    } else if (column == 4) {
        // The text is the part of the condition after the expression: > 5 in the row of o.price
        // becomes the term o.price > 5. When the WHERE cannot be split, the query stays as it is
        // and nothing is signalled.
        if (!SetColumnCriteria(m_query, row, text))
            return;
    } else {
        return;
    }
    changed();
}

} // namespace tavrin
