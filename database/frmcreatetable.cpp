/*
 * Offers the table and field names of predefined CREATE statements for editing and builds the
 * final SQL from them. AddStatement collects statement ids, Execute loads their definitions from
 * an XML file into a tree and runs the dialog, and afterwards GetSQL and GetName read the result
 * by the index AddStatement returned. The tree is the working store: its hidden columns carry the
 * placeholder ids and the SQL templates, so edits reach the SQL without a separate model. The free
 * functions do the text work without the dialog; supportStatementText prepares a single statement
 * and can add the MySQL storage engine.
 */
#include "frmcreatetable.h"

#include "app/databasearea.h"
#include "app/mainform.h"
#include "app/prompter.h"
#include "database/databaseengine.h"
#include "database/pane/objecttreeimages.h"

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace tavrin {

namespace {

QString quoteSqlName(const QString& name, const SupportSqlTarget& target)
{
    return QuotedName(name, target.quoteStart, target.quoteEnd);
}

// The optional column of a field: "[", an optional comma, blanks, ":" + the field id, blanks and a
// type placeholder, "]".
QRegularExpression optionalColumn(const QString& fieldId)
{
    // Capture 1 is the column without its brackets: for the id f2, "[, :f2 :t1]" captures ", :f2
    // :t1". After the second colon only word characters and blanks may stand before "]", so a type
    // with parentheses there is not recognised as optional. The id is escaped because it comes
    // from the XML file.
    return QRegularExpression(QStringLiteral("\\[(,?\\s*:") + QRegularExpression::escape(fieldId) +
                              QStringLiteral("\\s+:([\\s\\w]+))\\]"));
}

// Replaces every ":" + key in one pass: at each colon the longest key standing there wins; what
// was inserted is never read again.
QString substitute(const QString& text, const QList<std::pair<QString, QString>>& replacements)
{
    // A single pass keeps a name that itself contains a colon and a key from being replaced again.
    QString result;
    result.reserve(text.size());
    qsizetype position = 0;
    while (position < text.size()) {
        const QChar character = text.at(position);
        if (character != u':') {
            result += character;
            ++position;
            continue;
        }
        const std::pair<QString, QString>* best = nullptr;
        for (const auto& replacement : replacements) {
            // With the keys f1 and f10, the text ":f10" first matches f1 and then the longer f10,
            // which wins. A key needs no word boundary after it, so without this rule f1 would
            // match and leave a stray 0. Keys of equal length keep the earlier one, and an empty
            // key is skipped.
            if (replacement.first.isEmpty() || (best && best->first.size() >= replacement.first.size()))
                continue;
            if (QStringView(text).mid(position + 1, replacement.first.size()) == replacement.first)
                best = &replacement;
        }
        // A colon that starts no known key is ordinary text and is copied.
        if (!best) {
            result += character;
            ++position;
            continue;
        }
        result += best->second;
        position += 1 + best->first.size();
    }
    return result;
}

} // namespace

// These names are the keys of SupportDataType::byDialect and must equal the attribute names Load
// reads. A kind without a dialect gives an empty text, for which Load stores no entry.
QString supportSqlDialect(TdbType kind)
{
    switch (kind) {
    case TdbType::dbMSSQL:
        return QStringLiteral("mssql");
    case TdbType::dbMySQL:
        return QStringLiteral("mysql");
    case TdbType::dbOracle:
        return QStringLiteral("oracle");
    case TdbType::dbPostgreSQL:
        return QStringLiteral("postgresql");
    case TdbType::dbAccess:
        return QStringLiteral("access");
    case TdbType::dbSQLite:
        return QStringLiteral("sqlite");
    default:
        return {};
    }
}

// Brackets of optional columns are resolved in the template first, and names and types are
// inserted together at the end. In that order an inserted name, which may be quoted with brackets,
// cannot be taken for an optional column. On an error the result holds the text as far as it was
// processed, with its placeholders still in it.
SupportSqlResult supportTableSql(const SupportStatement& statement, const QString& inputSql,
                                 const QList<SupportDataType>& dataTypes, const SupportSqlTarget& target)
{
    SupportSqlResult result;
    const QString dialect = supportSqlDialect(target.kind);
    QString text = inputSql.isEmpty() ? statement.sql : inputSql;
    QList<std::pair<QString, QString>> replacements;

    QString table = quoteSqlName(statement.tableName, target);
    // With the schema dbo, the table t and bracket quotes, this gives [dbo].[t]. A name that
    // already contains a dot gets no schema in front.
    if (target.kind == TdbType::dbMSSQL && !target.schema.isEmpty() && !table.contains(u'.'))
        table = quoteSqlName(target.schema, target) + u'.' + table;
    replacements.append({statement.tableId, table});

    for (const SupportStatement::Field& field : statement.fields) {
        const QString name = field.name.trimmed();
        const QRegularExpression pattern = optionalColumn(field.id);
        // A field is optional when its column stands in brackets in the template. An empty name
        // then drops the column, while a filled one removes just the brackets; outside brackets an
        // empty name is an error.
        if (pattern.match(text).hasMatch()) {
            if (name.isEmpty()) {
                // The optional column goes, and with it its placeholder.
                text.replace(pattern, QString());
                continue;
            }
            text.replace(pattern, QStringLiteral("\\1"));
        } else if (name.isEmpty()) {
            result.error = QStringLiteral("Please enter field name for '") + field.desc + u'\'';
            result.sql = text;
            return result;
        }
        replacements.append({field.id, quoteSqlName(name, target)});
    }

    // Each data type of the list needs a text for the dialect, even if this statement does not use
    // it, so one gap stops the whole statement.
    for (const SupportDataType& type : dataTypes) {
        const auto found = type.byDialect.constFind(dialect);
        if (found == type.byDialect.constEnd()) {
            result.error = QStringLiteral("The data type '%1' has no text for the database kind '%2'.")
                               .arg(type.id, dialect.isEmpty() ? QStringLiteral("(none)") : dialect);
            result.sql = text;
            return result;
        }
        replacements.append({type.id, found.value()});
    }
    // The first of equal ids wins: the table before the fields before the types.
    QList<std::pair<QString, QString>> unique;
    for (const auto& replacement : replacements) {
        bool known = false;
        for (const auto& kept : unique)
            known = known || kept.first == replacement.first;
        if (!known)
            unique.append(replacement);
    }
    result.sql = substitute(text, unique);
    return result;
}

// Gives the ENGINE clause for a version number above 50599: 50599 yields an empty text, 50600
// yields " ENGINE=InnoDB" when no engine is set. A version that is not a plain integer, such as an
// empty or dotted one, also yields an empty text. A rejected engine name throws
// std::runtime_error, which the caller has to handle.
QString mysqlEngineSuffix(const QString& dbmsVersion, const QString& storageEngine)
{
    bool ok = false;
    const int version = dbmsVersion.toInt(&ok);
    if (!ok || version <= 50599)
        return {};
    const QString engine = storageEngine.isEmpty() ? QStringLiteral("InnoDB") : storageEngine;
    // The setting ends up in a statement: only a plain name is taken.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!plain.match(engine).hasMatch())
        throw std::runtime_error(
            QStringLiteral("The MySQL storage engine '%1' of the settings is not a valid engine name.")
                .arg(engine)
                .toStdString());
    return QStringLiteral(" ENGINE=") + engine;
}

// The engine setting comes through a callback, so it is read only for a MySQL statement that
// starts with CREATE TABLE in capitals. That test runs on the trimmed text, so leading blanks or
// line breaks do not hide the keyword. Other statements come back merely trimmed.
QString supportStatementText(const QString& statement, TdbType kind, const QString& dbmsVersion,
                             const std::function<QString()>& storageEngine)
{
    const QString text = statement.trimmed();
    if (kind == TdbType::dbMySQL && text.startsWith(QStringLiteral("CREATE TABLE")))
        return text + mysqlEngineSuffix(dbmsVersion, storageEngine());
    return text;
}

// ---------------------------------------------------------------- dialog

namespace {

// Tab or Enter in a name editor moves on to the next row in display order and opens its editor.
class NextRowDelegate : public QStyledItemDelegate
{
public:
    explicit NextRowDelegate(QTreeWidget* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
                auto* editor = qobject_cast<QWidget*>(object);
                // The text must be committed before the editor closes, or the typed name would be
                // lost. The current item is still the edited row at this point, so itemBelow
                // starts from it and leads from a table to its first field, or from the last field
                // to the next table.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (QTreeWidgetItem* next = m_tree->itemBelow(m_tree->currentItem())) {
                    m_tree->setCurrentItem(next, TfrmCreateTable::columnName);
                    m_tree->editItem(next, TfrmCreateTable::columnName);
                }
                // The key is consumed even in the last row, where the editor just closes, so the
                // base delegate does not apply its own Tab and Enter handling.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QTreeWidget* m_tree;
};

} // namespace

TfrmCreateTable::TfrmCreateTable(TMainForm& form, QWidget* parent)
    : QDialog(parent ? parent : &form), m_form(form)
{
    setObjectName(QStringLiteral("frmCreateTable"));
    setWindowTitle(tr("Create Table"));
    m_info = new QLabel(
        QStringLiteral(
            "Change the table/field names below if necessary, then click OK to create the table(s). "),
        this);
    m_info->setObjectName(QStringLiteral("lbInfo"));
    m_info->setWordWrap(true);
    m_names = new QTreeWidget(this);
    m_names->setObjectName(QStringLiteral("tlNames"));
    m_names->setHeaderLabels(
        {tr("Table/Field"), tr("Table/Field name"), QStringLiteral("ID"), QStringLiteral("Data")});
    // The hidden columns hold the placeholder id of a row and, for a table row, its SQL template;
    // statement() reads both back.
    m_names->setColumnHidden(columnID, true);
    m_names->setColumnHidden(columnData, true);
    m_names->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_names->setItemDelegate(new NextRowDelegate(m_names));
    // Moving to a row opens its name editor.
    connect(m_names, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        // Execute selects the first row before the dialog is shown; the visibility test keeps that
        // from opening an editor early.
        if (row && isVisible())
            m_names->editItem(row, columnName);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK goes through btnOKClick rather than straight to accept, so CloseQuery can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmCreateTable::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addWidget(m_names, 1);
    layout->addWidget(buttons);
    resize(560, 420);
}

TfrmCreateTable::~TfrmCreateTable() = default;

// Call this before Execute, since Load reads the list. The returned index is also the index of the
// table row, because Load creates one row per entry in the same order or fails as a whole. Adding
// an id twice gives two separate rows.
int TfrmCreateTable::AddStatement(const QString& id)
{
    Statements.append(id);
    return int(Statements.size()) - 1;
}

// Reads the definitions for the collected ids into local lists and takes them over only when
// everything was found. A failure therefore shows a message and leaves the tree, the data types
// and Sql as they were, though XmlFile is already set.
bool TfrmCreateTable::Load()
{
    Prompter& prompter = m_form.prompter();
    // The path is joined without a separator, so workingFolder has to end with one.
    XmlFile = m_form.state().workingFolder + QStringLiteral("src/sql.xml");
    QFile file(XmlFile);
    if (!QFileInfo(XmlFile).isFile()) {
        prompter.error(QStringLiteral("File ") + XmlFile + QStringLiteral(" not found."));
        return false;
    }
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        prompter.error(QStringLiteral("Failed to load ") + XmlFile + u'.');
        return false;
    }
    const QDomElement root = document.documentElement();
    const auto incomplete = [&](const QString& what) {
        prompter.error(QStringLiteral("%1 is incomplete: %2").arg(XmlFile, what));
        return false;
    };
    QList<SupportDataType> types;
    for (QDomElement type = root.firstChildElement(QStringLiteral("datatypes"))
                                .firstChildElement(QStringLiteral("datatype"));
         !type.isNull(); type = type.nextSiblingElement(QStringLiteral("datatype"))) {
        if (!type.hasAttribute(QStringLiteral("id")))
            return incomplete(QStringLiteral("a data type has no id."));
        SupportDataType entry;
        entry.id = type.attribute(QStringLiteral("id"));
        // A dialect absent from the type is left out rather than stored as empty, so
        // supportTableSql can tell a missing text from an empty one.
        for (const char* dialect : {"mysql", "oracle", "mssql", "postgresql", "access", "sqlite"}) {
            if (type.hasAttribute(QLatin1String(dialect)))
                entry.byDialect.insert(QLatin1String(dialect), type.attribute(QLatin1String(dialect)));
        }
        types.append(entry);
    }

    QList<QTreeWidgetItem*> rows;
    // The rows belong to no tree until addTopLevelItems takes them, so a failure from here on has
    // to delete them. Deleting a row deletes its field rows too.
    const auto discard = [&rows] { qDeleteAll(rows); };
    for (const QString& id : Statements) {
        QDomElement statement;
        for (QDomElement candidate = root.firstChildElement(QStringLiteral("statements"))
                                         .firstChildElement(QStringLiteral("statement"));
             !candidate.isNull(); candidate = candidate.nextSiblingElement(QStringLiteral("statement"))) {
            if (candidate.attribute(QStringLiteral("id")) == id) {
                statement = candidate;
                break;
            }
        }
        if (statement.isNull()) {
            discard();
            prompter.error(QStringLiteral("The statement '%1' is not in %2.").arg(id, XmlFile));
            return false;
        }
        const QDomElement table = statement.firstChildElement(QStringLiteral("table"));
        const QDomElement sql = statement.firstChildElement(QStringLiteral("sql"));
        for (const QDomElement& element : {table}) {
            for (const char* attribute : {"id", "name", "desc"}) {
                if (element.isNull() || !element.hasAttribute(QLatin1String(attribute))) {
                    discard();
                    return incomplete(
                        QStringLiteral("the statement '%1' has no table with id, name and desc.").arg(id));
                }
            }
        }
        if (sql.isNull()) {
            discard();
            return incomplete(QStringLiteral("the statement '%1' has no sql.").arg(id));
        }
        auto* row = new QTreeWidgetItem;
        row->setText(columnTableField, table.attribute(QStringLiteral("desc")));
        row->setText(columnName, table.attribute(QStringLiteral("name")));
        row->setText(columnID, table.attribute(QStringLiteral("id")));
        // The template travels with its row, so GetSQL does not need to search the XML again.
        row->setText(columnData, sql.text());
        row->setIcon(columnTableField, objectTreeImage(image::Table));
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // The row joins the list before its fields are read, so a faulty field further down cannot
        // leak it.
        rows.append(row);
        for (QDomElement field = statement.firstChildElement(QStringLiteral("field")); !field.isNull();
             field = field.nextSiblingElement(QStringLiteral("field"))) {
            if (!field.hasAttribute(QStringLiteral("id")) || !field.hasAttribute(QStringLiteral("name")) ||
                !field.hasAttribute(QStringLiteral("desc"))) {
                discard();
                return incomplete(
                    QStringLiteral("a field of the statement '%1' has no id, name or desc.").arg(id));
            }
            auto* child = new QTreeWidgetItem(row);
            child->setText(columnTableField, field.attribute(QStringLiteral("desc")));
            child->setText(columnName, field.attribute(QStringLiteral("name")));
            child->setText(columnID, field.attribute(QStringLiteral("id")));
            child->setIcon(columnTableField, objectTreeImage(image::Field));
            child->setFlags(child->flags() | Qt::ItemIsEditable);
        }
    }
    // Nothing below can fail, so the old contents are replaced only now. After addTopLevelItems
    // the tree owns the rows.
    m_dataTypes = types;
    Sql = document;
    m_names->clear();
    m_names->addTopLevelItems(rows);
    m_names->expandAll();
    m_names->resizeColumnToContents(columnTableField);
    return true;
}

// Returns false both when loading fails, in which case no dialog opens, and when the user cancels.
// The names should be used only after true.
bool TfrmCreateTable::Execute()
{
    if (!Load())
        return false;
    if (QTreeWidgetItem* first = m_names->topLevelItem(0))
        m_names->setCurrentItem(first, columnName);
    return m_form.runDialog(*this) == QDialog::Accepted;
}

// Checks tables and fields alike and stops at the first name with a space inside: "My Table" keeps
// the dialog open, while blanks around a name do not count. An empty name passes here; for a field
// that is not optional, supportTableSql reports it later.
bool TfrmCreateTable::CloseQuery()
{
    for (QTreeWidgetItemIterator it(m_names); *it; ++it) {
        if ((*it)->text(columnName).trimmed().contains(u' ')) {
            m_form.prompter().warning(QStringLiteral("Table/Field names should not contain spaces."));
            m_names->setCurrentItem(*it, columnName);
            if (isVisible())
                m_names->editItem(*it, columnName);
            return false;
        }
    }
    return true;
}

void TfrmCreateTable::btnOKClick()
{
    if (CloseQuery())
        accept();
}

// Gives null for an index outside the loaded rows, including before a successful Load, and the
// accessors below rely on that.
QTreeWidgetItem* TfrmCreateTable::tableRow(int index) const
{
    if (index < 0 || index >= m_names->topLevelItemCount())
        return nullptr;
    return m_names->topLevelItem(index);
}

// Takes the names from the tree at the time of the call, so the user's edits are included. A bad
// index gives an empty statement.
SupportStatement TfrmCreateTable::statement(int index) const
{
    SupportStatement result;
    QTreeWidgetItem* row = tableRow(index);
    if (!row)
        return result;
    result.tableId = row->text(columnID);
    result.tableName = row->text(columnName);
    result.tableDesc = row->text(columnTableField);
    result.sql = row->text(columnData);
    for (int child = 0; child < row->childCount(); ++child) {
        QTreeWidgetItem* field = row->child(child);
        result.fields.append({field->text(columnID), field->text(columnName), field->text(columnTableField)});
    }
    return result;
}

// An unknown index returns false without a message and clears sql. An error in the statement is
// shown to the user and also returns false, but sql then holds the partly processed text, so the
// caller must check the result before running it.
bool TfrmCreateTable::GetSQL(int index, const QString& inputSql, QString& sql)
{
    if (!tableRow(index)) {
        sql.clear();
        return false;
    }
    DatabaseArea& area = m_form.databaseArea();
    SupportSqlTarget target;
    target.kind = area.GetDbType();
    // Without a loaded database the quotes and the schema stay empty, so names go into the SQL
    // unquoted and without a schema.
    if (DatabaseEngine* engine = area.databaseEngine(); engine && area.connected() && engine->hasDatabase()) {
        target.quoteStart = engine->databaseValue(QStringLiteral("DBQuoteS"));
        target.quoteEnd = engine->databaseValue(QStringLiteral("DBQuoteE"));
        target.schema = engine->databaseValue(QStringLiteral("DBSchema"));
    }
    const SupportSqlResult result = supportTableSql(statement(index), inputSql, m_dataTypes, target);
    sql = result.sql;
    if (!result.error.isEmpty()) {
        m_form.prompter().error(result.error);
        return false;
    }
    return true;
}

QString TfrmCreateTable::GetName(int index) const
{
    QTreeWidgetItem* row = tableRow(index);
    return row ? row->text(columnName) : QString();
}

// Looks up a field by its placeholder id, not its caption, and trims the name just as
// supportTableSql does, so both agree on the column's name. An unknown id and a field left empty
// both give an empty text.
QString TfrmCreateTable::GetName(int index, const QString& fieldId) const
{
    QTreeWidgetItem* row = tableRow(index);
    if (!row)
        return {};
    for (int child = 0; child < row->childCount(); ++child) {
        if (row->child(child)->text(columnID) == fieldId)
            return row->child(child)->text(columnName).trimmed();
    }
    return {};
}

} // namespace tavrin
