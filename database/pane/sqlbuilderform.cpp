/*
 * Lets the user write a filter as text, with a field list on the left whose entries can be dragged
 * into the text box on the right. FTableName must be set before the dialog is first shown, because
 * the first showEvent runs FormShow, which fills the list from the engine. The text box forwards
 * drag events to mmWhereDragOver and mmWhereDragDrop, and quotedFieldText decides from the drop
 * position how the name is written. The window geometry is restored in FormCreate and saved in
 * done.
 */
#include "sqlbuilderform.h"

#include "databasepane.h"
#include "objecttreeimages.h"

#include "app/mainform.h"
#include "app/utilities.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// FormCreate reads and done writes under this same pair of keys, so both must go on using it.
const QString settingsSection = QStringLiteral("FilterEditorForm");
const QString geometryValue = QStringLiteral("Geometry");

// The text box: Enter goes to the dialog, and drops go through the dialog's handlers.
class FilterMemo : public QPlainTextEdit
{
public:
    explicit FilterMemo(TSQLBuilderForm& form) : m_form(form) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // An ignored key event travels up to the dialog, which presses its default button; the
        // text box would otherwise insert a line break. Key_Enter is the one on the keypad.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        accept(event, event->position().toPoint(), event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override { accept(event, event->position().toPoint(), event); }

    // The base class is not called, since it would insert the dragged data itself in addition to
    // the quoted name.
    void dropEvent(QDropEvent* event) override
    {
        m_form.mmWhereDragDrop(event->source(), event->position().toPoint());
        event->acceptProposedAction();
    }

private:
    // The event and drop arguments are the same object, once in its own type and once as the base
    // class that knows the source. Ignoring it tells Qt that a drop is not possible at this point.
    template <typename Event> void accept(Event* event, const QPoint& point, QDropEvent* drop)
    {
        if (m_form.mmWhereDragOver(drop->source(), point))
            event->acceptProposedAction();
        else
            event->ignore();
    }

    TSQLBuilderForm& m_form;
};

} // namespace

TSQLBuilderForm::TSQLBuilderForm(TMainForm& form) : QDialog(&form), m_form(form)
{
    setObjectName(QStringLiteral("SQLBuilderForm"));
    setWindowTitle(tr("Filter Editor"));
    setMinimumSize(524, 405);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("LMDSplitterPanel1"));
    m_fields = new QTreeWidget(m_splitter);
    m_fields->setObjectName(QStringLiteral("tlWhereFlds"));
    m_fields->setHeaderHidden(true);
    m_fields->setRootIsDecorated(false);
    m_fields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Several fields can be selected, but mmWhereDragDrop inserts just the current one.
    m_fields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_where = new FilterMemo(*this);
    m_where->setObjectName(QStringLiteral("mmWhere"));
    m_where->setParent(m_splitter);
    m_where->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_where->setAcceptDrops(true);
    m_splitter->addWidget(m_fields);
    m_splitter->addWidget(m_where);
    // Index 1 is the text box, which takes the extra width when the dialog grows.
    m_splitter->setStretchFactor(1, 1);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lbNote"));
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("RzDialogButtons1"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_note);
    layout->addWidget(m_buttons);
    // Comes last because it uses the note label and restores the geometry of a window whose layout
    // is complete.
    FormCreate();
}

TSQLBuilderForm::~TSQLBuilderForm() = default;

void TSQLBuilderForm::FormCreate()
{
    m_note->setText(QStringLiteral(
        "Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL string\n"
        "e.g. \"State = 'CA'\""));
    // The geometry is binary, so it is kept as Base64 text. An empty value, as before the first
    // save, leaves the default size.
    const QByteArray geometry =
        QByteArray::fromBase64(m_form.readSetting(settingsSection, geometryValue).toLatin1());
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
}

void TSQLBuilderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the list is filled just the first time. The flag
    // is set before FormShow runs, so a show event arriving meanwhile does not start it again.
    if (!m_shown) {
        m_shown = true;
        m_form.guarded([this] { FormShow(); });
    }
}

// QDialog's accept and reject both end here, so the geometry is saved for OK and Cancel alike,
// before the window is hidden.
void TSQLBuilderForm::done(int result)
{
    try {
        m_form.writeSetting(settingsSection, geometryValue, QString::fromLatin1(saveGeometry().toBase64()));
    } catch (const std::exception&) {
        // The window's place is a convenience; a store that cannot be written must not keep the dialog open.
    }
    QDialog::done(result);
}

void TSQLBuilderForm::FormShow()
{
    DatabasePane& pane = DatabasePane::of(m_form);
    ObjectTreeEngine* engine = pane.engine();
    // Without an engine, or for a name that is not among the project objects, the dialog stays
    // usable with an empty field list.
    if (!engine || !m_form.state().projectObjects.contains(FTableName))
        return;
    m_fields->clear();
    const BookmarkScope bookmark(m_form.state().bookmarks, pane.selection());
    auto* root = new QTreeWidgetItem(m_fields, {FTableName});
    const QString type = engine->tableText(FTableName, QStringLiteral("TblType"));
    if (type == QLatin1String("TABLE"))
        setNodeImage(root, image::Table);
    else if (type == QLatin1String("VIEW"))
        setNodeImage(root, image::View);
    for (const QString& field : engine->fieldNames(FTableName)) {
        // A field is left out when the engine has no FldSupport value for it or the value reads as
        // false.
        const auto supported = engine->fieldValue(FTableName, field, QStringLiteral("FldSupport"));
        if (!supported || !TextToBool(supported->toString()))
            continue;
        // Fields hang below the table node; mmWhereDragDrop relies on that parent to tell a field
        // from the table itself.
        auto* node = new QTreeWidgetItem(root, {field});
        setNodeImage(node, image::Field);
    }
    root->setExpanded(true);
    m_where->setFocus();
}

// Gives the index of the nearest character position in the whole text, so a point beyond the end
// gives the last position and an empty box gives 0.
int TSQLBuilderForm::CharPosInMemo(const QPoint& point) const
{
    return m_where->cursorForPosition(point).position();
}

// Only drags from the field list are accepted. Moving the caret along with the mouse shows where
// the name will land.
bool TSQLBuilderForm::mmWhereDragOver(QObject* source, const QPoint& point)
{
    if (source != m_fields)
        return false;
    m_where->setFocus();
    QTextCursor cursor = m_where->textCursor();
    cursor.setPosition(CharPosInMemo(point));
    m_where->setTextCursor(cursor);
    return true;
}

// With [ and ] as quotes, the name A]b first becomes A]]b, as the closing quote is doubled inside
// the name, and then [A]]b]. At position 0 the result is "[A]]b]" with double quotes around it.
// Where the quotes are double quotes themselves, State becomes "\"State\"" at position 0 and
// "State" elsewhere.
QString TSQLBuilderForm::quotedFieldText(const QString& fieldName, int position) const
{
    const QuotePair quotes = DatabasePane::of(m_form).sqlQuotes();
    const QString& start = quotes.start;
    const QString& end = quotes.end;
    QString name = fieldName;
    if (!end.isEmpty())
        name.replace(end, end + end);
    QString quoted = start + name + end;
    // A drop at the very start opens the filter, which has to be a double-quoted string; at a
    // later position the name goes in without the outer quotes and escapes.
    if (position == 0) {
        // A complete double-quoted string: a backslash is escaped first, so that
        // the escape of a double quote after it still holds.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    return quoted;
}

void TSQLBuilderForm::mmWhereDragDrop(QObject* source, const QPoint& point)
{
    if (source == m_where)
        return;
    QTreeWidgetItem* node = m_fields->currentItem();
    // The table node has no parent, so dragging it inserts nothing; the same holds for a current
    // item that is not selected.
    if (!node || !node->isSelected() || !node->parent())
        return;
    const int position = CharPosInMemo(point);
    const QString quoted = quotedFieldText(node->text(0), position);
    QTextCursor cursor = m_where->textCursor();
    cursor.setPosition(position);
    cursor.insertText(quoted);
    // The caret ends up behind the inserted text: [City] dropped at 4 has 6 characters, so it
    // stands at 10. The cursor is a copy and takes effect in the box only through setTextCursor.
    cursor.setPosition(position + int(quoted.size()));
    m_where->setTextCursor(cursor);
}

} // namespace tavrin
