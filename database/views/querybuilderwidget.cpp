#include "querybuilderwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRegularExpression>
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

bool sameName(const QString& a, const QString& b)
{
    return unquotedPart(a.trimmed()).compare(unquotedPart(b.trimmed()), Qt::CaseInsensitive) == 0;
}

// "a.x = b.y" pairs of a join condition: (reference, field) on both sides.
struct LinkEnds
{
    QString leftSource, leftField, rightSource, rightField;
};

QList<LinkEnds> linksOf(const QString& condition)
{
    static const QRegularExpression pair(QStringLiteral(
        R"(([\w"`\[\]$#]+)\s*\.\s*([\w"`\[\]$# ]+?)\s*=\s*([\w"`\[\]$#]+)\s*\.\s*([\w"`\[\]$#]+))"));
    QList<LinkEnds> links;
    for (auto match = pair.globalMatch(condition); match.hasNext();) {
        const auto found = match.next();
        links.append({found.captured(1), found.captured(2), found.captured(3), found.captured(4)});
    }
    return links;
}

} // namespace

// The sources of the query as boxes in a row, with their links drawn between the field rows.
class QueryCanvas : public QWidget
{
public:
    explicit QueryCanvas(QueryBuilderWidget& owner) : QWidget(nullptr), m_owner(owner) {}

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
            if (const MetadataObject* object = metadata.find(source.object)) {
                for (const MetadataField& field : object->fields) {
                    auto* item = new QListWidgetItem(field.name, list);
                    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                    item->setCheckState(m_owner.isFieldChecked(index, field.name) ? Qt::Checked
                                                                                  : Qt::Unchecked);
                }
            }
            connect(list, &QListWidget::itemChanged, this, [this, index](QListWidgetItem* item) {
                m_owner.setFieldChecked(index, item->text(), item->checkState() == Qt::Checked);
            });
            layout->addWidget(list);
            box->setGeometry(x, 20, 170, 200);
            box->show();
            x += 230;
            m_boxes.append(box);
            m_lists.append(list);
        }
        m_query = query;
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
                const QRect rect = list->visualItemRect(list->item(row));
                return QRect(list->viewport()->mapTo(this, rect.topLeft()), rect.size());
            }
        }
        const QRect frame = m_boxes.at(source)->geometry();
        return QRect(frame.left(), frame.top() + 10, frame.width(), 1);
    }

    int sourceOf(const QString& reference) const
    {
        for (int index = 0; index < m_query.sources.size(); ++index) {
            if (sameName(m_query.sources.at(index).reference(), reference))
                return index;
        }
        return -1;
    }

    // The links drawn: pairs of field rectangles.
    QList<QPair<QRect, QRect>> links() const
    {
        QList<QPair<QRect, QRect>> result;
        for (const QuerySource& source : m_query.sources) {
            for (const LinkEnds& ends : linksOf(source.condition)) {
                const int left = sourceOf(ends.leftSource);
                const int right = sourceOf(ends.rightSource);
                if (left >= 0 && right >= 0)
                    result.append({fieldRect(left, ends.leftField), fieldRect(right, ends.rightField)});
            }
        }
        return result;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        painter.setPen(QPen(palette().text().color(), 2));
        for (const auto& [from, to] : links()) {
            const bool leftToRight = from.center().x() < to.center().x();
            const QPoint start(leftToRight ? from.right() + 6 : from.left() - 6, from.center().y());
            const QPoint end(leftToRight ? to.left() - 6 : to.right() + 6, to.center().y());
            painter.drawLine(start, end);
        }
    }

private:
    QueryBuilderWidget& m_owner;
    VisualQuery m_query;
    QList<QFrame*> m_boxes;
    QList<QListWidget*> m_lists;
};

QueryBuilderWidget::QueryBuilderWidget(QWidget* parent)
    : QWidget(parent), m_tree(new QTreeWidget), m_scroll(new QScrollArea), m_canvas(new QueryCanvas(*this)),
      m_grid(new QTableWidget(0, 4))
{
    m_tree->setObjectName(QStringLiteral("tablesTree"));
    m_tree->setHeaderHidden(true);
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(false);
    m_grid->setObjectName(QStringLiteral("criteriaGrid"));
    m_grid->setHorizontalHeaderLabels({tr("Output"), tr("Expression"), tr("Alias"), tr("Sort Type")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(m_scroll);
    right->addWidget(m_grid);
    right->setStretchFactor(0, 3);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_tree);
    split->addWidget(right);
    split->setStretchFactor(1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item && item->parent())
            addObject(item->text(0));
    });
    connect(m_grid, &QTableWidget::cellChanged, this, &QueryBuilderWidget::gridEdited);
}

QueryBuilderWidget::~QueryBuilderWidget() = default;

void QueryBuilderWidget::setSyntax(TqbType type, bool quoteAllIdentifiers)
{
    m_type = type;
    m_quoteAll = quoteAllIdentifiers;
}

void QueryBuilderWidget::setMetadata(const QueryMetadata& metadata)
{
    m_metadata = metadata;
    fillTree();
}

void QueryBuilderWidget::fillTree()
{
    m_tree->clear();
    // Grouped by object type, sorted by name within a group.
    for (const auto& [kind, caption] :
         {std::pair{MetadataObject::Table, tr("Tables")}, std::pair{MetadataObject::View, tr("Views")}}) {
        QStringList names;
        for (const MetadataObject& object : m_metadata.objects) {
            if (object.kind == kind)
                names.append(object.schema.isEmpty() ? object.name : object.schema + u'.' + object.name);
        }
        if (names.isEmpty())
            continue;
        names.sort(Qt::CaseInsensitive);
        auto* group = new QTreeWidgetItem(m_tree, {caption});
        for (const QString& name : names)
            new QTreeWidgetItem(group, {name});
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
            if (!conditions.isEmpty())
                break;
        }
        source.join = conditions.isEmpty() ? QuerySource::None : QuerySource::Inner;
        source.condition = conditions.join(QStringLiteral(" AND "));
    }
    m_query.sources.append(source);
    changed();
    return true;
}

QString QueryBuilderWidget::columnOf(int source, const QString& field) const
{
    return m_query.sources.at(source).reference() + u'.' + field;
}

bool QueryBuilderWidget::isFieldChecked(int source, const QString& field) const
{
    if (source < 0 || source >= m_query.sources.size())
        return false;
    const QString wanted = NormalizeSQL(columnOf(source, field));
    for (const QueryColumn& column : m_query.columns) {
        if (NormalizeSQL(column.expression).compare(wanted, Qt::CaseInsensitive) == 0 ||
            (m_query.sources.size() == 1 && sameName(column.expression, field)))
            return true;
    }
    return false;
}

void QueryBuilderWidget::setFieldChecked(int source, const QString& field, bool checked)
{
    if (m_filling || source < 0 || source >= m_query.sources.size() ||
        isFieldChecked(source, field) == checked)
        return;
    if (checked) {
        m_query.columns.append({columnOf(source, field), {}});
    } else {
        const QString wanted = NormalizeSQL(columnOf(source, field));
        for (qsizetype index = m_query.columns.size() - 1; index >= 0; --index) {
            const QString expression = NormalizeSQL(m_query.columns.at(index).expression);
            if (expression.compare(wanted, Qt::CaseInsensitive) == 0 ||
                (m_query.sources.size() == 1 && sameName(expression, field)))
                m_query.columns.removeAt(index);
        }
    }
    changed();
}

void QueryBuilderWidget::changed()
{
    rebuild();
    emit sqlUpdated();
}

void QueryBuilderWidget::rebuild()
{
    m_filling = true;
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
        for (const OrderItem& item : std::as_const(m_query.orderBy)) {
            if (sameName(item.expression, column.expression) ||
                (!column.alias.isEmpty() && sameName(item.expression, column.alias)))
                sort = item.descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
        }
        m_grid->setItem(row, 3, new QTableWidgetItem(sort));
    }
    m_filling = false;
}

void QueryBuilderWidget::gridEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= m_query.columns.size())
        return;
    const QString text = m_grid->item(row, column) ? m_grid->item(row, column)->text().trimmed() : QString();
    QueryColumn& target = m_query.columns[row];
    if (column == 1 && !text.isEmpty()) {
        target.expression = text;
    } else if (column == 2) {
        target.alias = text;
    } else if (column == 3) {
        for (qsizetype index = m_query.orderBy.size() - 1; index >= 0; --index) {
            if (sameName(m_query.orderBy.at(index).expression, target.expression))
                m_query.orderBy.removeAt(index);
        }
        if (text.startsWith(u'A', Qt::CaseInsensitive) || text.startsWith(u'D', Qt::CaseInsensitive))
            m_query.orderBy.append({target.expression, text.startsWith(u'D', Qt::CaseInsensitive)});
    } else {
        return;
    }
    changed();
}

} // namespace tavrin
