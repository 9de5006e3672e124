/*
 * Edits a project's phrases in a grid with one column per selected language, for the property
 * chosen in the list beside it. LoadProperty fills the grid, notes in m_cells which phrase each
 * cell stands for, and keeps a snapshot of the texts in FOld. SaveProperty compares a new snapshot
 * with it, asks, and writes the cells back through the same addresses. Both work on m_current, so
 * edits must be saved before another property is loaded, because loading clears the grid. Find,
 * reset, export and import work on the same grid and finish by reloading it where the phrases
 * changed.
 */
#include "frmcaptions.h"

#include "fieldsgridarea.h"
#include "formplacement.h"
#include "guards.h"
#include "mainform.h"
#include "utilities.h"

#include "database/pane/objectkinds.h"
#include "formats/formaterror.h"
#include "formats/lang.h"
#include "generation/languagefiles.h"
#include "tablesettings/fieldtypes.h"
#include "tablesettings/inspectormaps.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrin {

using namespace qelvo20::client;

namespace {

const QString placementKey = QStringLiteral("frmCaptions");
const QString windowCaption = QStringLiteral("Multi-Language Property Editor");
const QString xmlFilter = QStringLiteral("XML Files (*.xml *.XML)");
const QString pageCaption = QStringLiteral("TblPageCaption");
const QString userValueCaption = QStringLiteral("FldTagCaption");
const QString menuAttribute = QStringLiteral("MenuText");
// The list shows the properties in another order than their ids, so each item carries its id in
// this role.
constexpr int propertyIdRole = Qt::UserRole + 1;

// The ids are fixed: the range tests below and the branches on 1, 6, 9 and 15 depend on them. The
// code is the name under which the engine keeps the value; properties 6 and 15 add a number to an
// attribute instead of using it for phrases.
const QList<CaptionProperty>& properties()
{
    static const QList<CaptionProperty> all{
        {1, QStringLiteral("TblCaption"), QStringLiteral("Table Captions")},
        {2, QStringLiteral("FldCaption"), QStringLiteral("Field Captions")},
        {3, QStringLiteral("FldTitle"), QStringLiteral("Field Edit Tag Title")},
        {4, QStringLiteral("FldErrMsg"), QStringLiteral("Field Error Message")},
        {5, QStringLiteral("FldAlt"), QStringLiteral("Field Image Tag Alt")},
        {6, QStringLiteral("FldTagValue"), QStringLiteral("Field User Values")},
        {7, QStringLiteral("BodyTitle"), QStringLiteral("Site Title")},
        {8, QStringLiteral("FooterText"), QStringLiteral("Site Footer Text")},
        {9, QStringLiteral("MenuText"), QStringLiteral("Menu Text")},
        {10, QStringLiteral("ChartCaption"), QStringLiteral("Chart Caption")},
        {11, QStringLiteral("ChartXAxisName"), QStringLiteral("Chart X Axis Title")},
        {12, QStringLiteral("ChartYAxisName"), QStringLiteral("Chart Y Axis Title")},
        {13, QStringLiteral("ChartPYAxisName"), QStringLiteral("Chart Primary Y Axis Title")},
        {14, QStringLiteral("ChartSYAxisName"), QStringLiteral("Chart Secondary Y Axis Title")},
        {15, QStringLiteral("TblPageCaption"), QStringLiteral("Table Page Names")},
        {16, QStringLiteral("FldTagLnkDisplay"), QStringLiteral("Field Display Field #1")},
        {17, QStringLiteral("FldTagLnkDisp2"), QStringLiteral("Field Display Field #2")},
        {18, QStringLiteral("FldTagLnkDisp3"), QStringLiteral("Field Display Field #3")},
        {19, QStringLiteral("FldTagLnkDisp4"), QStringLiteral("Field Display Field #4")},
        {20, QStringLiteral("CustomMsg"), QStringLiteral("Field Custom Message")},
    };
    return all;
}

// The chart properties are one unbroken run of ids, so a new one needs an id inside the run or a
// wider test here.
bool isChartProperty(int id)
{
    return id >= 10 && id <= 14;
}

bool isDisplayFieldProperty(int id)
{
    return id >= 16 && id <= 19;
}

// These belong to the project as a whole: they get a single row, with neither table nor field in
// its cells.
bool isProjectProperty(int id)
{
    return id == 7 || id == 8;
}

QString firstColumnCaption(int id)
{
    if (id == 1)
        return QStringLiteral("Table");
    if (isProjectProperty(id))
        return QStringLiteral("Property");
    if (id == 9)
        return QStringLiteral("Menu");
    if (isChartProperty(id))
        return QStringLiteral("Chart");
    return QStringLiteral("Table/Field");
}

// Throws instead of returning an empty engine, so callers can use the result without a test of
// their own.
const EngineApp& requireFen(const TMainForm& form)
{
    if (!form.state().fen)
        throw EngineError(QStringLiteral("The project engine is not available."));
    return form.state().fen;
}

// The message queue runs while a long property loads, so the window keeps repainting; the user's
// clicks wait, since they could start another load in the middle of this one.
void keepRepainting()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The page count of a table and whether it is multi-page, from its fields' page numbers.
struct PageFacts
{
    int count = 0;
    bool multiPage = false;
};

// Field positions count from 1, and a missing field is left out. A table without fields passes an
// empty list to the page helpers.
PageFacts pageFacts(const EngineTable& table)
{
    QList<int> indexes;
    if (const EngineFields fields = table.Fields()) {
        const int fieldCount = fields.Count();
        for (int position = 1; position <= fieldCount; ++position)
            if (const EngineField field = fields.Seq(position))
                indexes.append(field.FldPageIndex());
    }
    return {inspectormap::pageCount(indexes), inspectormap::isMultiPage(indexes)};
}

// The stored user values of a field: every item of the list (line breaks taken as "|"); an item that is
// a value and a label gives both decoded, any other item gives nothing but still takes its number.
struct UserValue
{
    // Counted from 1 over all items, the ones without a label included, since it becomes the
    // number at the end of the phrase's attribute.
    int position = 0;
    QString value;
    QString label;
};

// Splits the stored list at line breaks and at "|". For example "1,Yes\r\n0,No" becomes
// "1,Yes|0,No" and gives two items. Blank text gives an empty list and not one empty item.
QStringList userValueItems(const QString& stored)
{
    QString text = stored;
    // Pairs of carriage return and line feed go first; otherwise each pair would count as two
    // breaks and add an empty item, shifting the numbers after it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Trimmed while the breaks are still white space, so a line break at the end does not become a
    // "|" with an empty item behind it.
    text = text.trimmed();
    if (text.isEmpty())
        return {};
    text.replace(u'\n', u'|');
    return text.split(u'|');
}

QList<UserValue> userValues(const QString& stored)
{
    QList<UserValue> values;
    const QStringList items = userValueItems(stored);
    for (int k = 0; k < items.size(); ++k) {
        const QStringList parts = CommaTextToList(items.at(k));
        if (parts.size() != 2)
            continue;
        QString value = DecodeListValue(parts.at(0));
        // Takes one pair of quotes off the value. The length test keeps a lone quote, which both
        // starts and ends the text, from being cut.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // If the second of three items is passed over, the two values get positions 1 and 3, and
        // so the attributes FldTagCaption1 and FldTagCaption3.
        values.append({k + 1, value, DecodeListValue(parts.at(1))});
    }
    return values;
}

// The objects the properties list, by kind in this order and each kind in database order.
const QStringList objectKinds{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("CUSTOMVIEW"),
                              QStringLiteral("REPORT"), QStringLiteral("LINKTABLE")};

} // namespace

// ---------------------------------------------------------------------------------------------------
// The cell editors: nothing in the first column or on rows without cells; a drop-down of the lookup
// table's fields for the display-field properties.

class CaptionCellDelegate : public QStyledItemDelegate
{
public:
    explicit CaptionCellDelegate(TfrmCaptions& dialog) : QStyledItemDelegate(&dialog), m_dialog(dialog) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QTreeWidgetItem* row = m_dialog.grid()->itemFromIndex(index);
        // Qt's editable flag holds for a whole row, so the first column of a phrase row has to be
        // refused here.
        if (!m_dialog.cellProp(row, index.column()))
            return nullptr;
        QWidget* editor = nullptr;
        if (isDisplayFieldProperty(m_dialog.currentProperty())) {
            auto* box = new QComboBox(parent);
            // Editable, so that a text outside the list can be kept or typed. The choices are
            // those gridFocusedNodeChanged gathered for the focused row.
            box->setEditable(true);
            box->addItems(m_dialog.displayFieldChoices());
            editor = box;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        // Remembered for post(). The view deletes editors on its own, which is why the member is a
        // QPointer that turns null by itself.
        m_editor = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setCurrentText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Writes the open editor's text into its cell and closes it.
    void post()
    {
        if (!m_editor)
            return;
        QWidget* editor = m_editor;
        // Forgotten before the signals go out, so a second post() started by them finds nothing to
        // write.
        m_editor.clear();
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

private:
    TfrmCaptions& m_dialog;
    mutable QPointer<QWidget> m_editor;
};

// ---------------------------------------------------------------------------------------------------

const CaptionProperty* captionProperty(int id)
{
    // The result points into a static list, so it stays valid for the whole run; an unknown id, 0
    // included, gives null.
    for (const CaptionProperty& property : properties())
        if (property.id == id)
            return &property;
    return nullptr;
}

const QList<int>& captionPropertyOrder()
{
    // Order of the list: tables, fields, charts, menu, project. Each id must exist in
    // properties(), since fillPropertyList uses the found property without a test.
    static const QList<int> order{1, 15, 2, 3, 4, 20, 5, 6, 16, 17, 18, 19, 10, 11, 12, 13, 14, 9, 7, 8};
    return order;
}

// Covers 6, whose phrases have numbered attributes, and the display fields 16 to 19. Code that
// treats those apart must test for them before calling this.
bool isFieldCaptionProperty(int id)
{
    return (id >= 2 && id <= 6) || (id >= 16 && id <= 20);
}

namespace {
// Set as the last step of the constructor and cleared by the destructor of that same dialog; null
// while no editor exists.
TfrmCaptions* runningEditor = nullptr;
}

TfrmCaptions* TfrmCaptions::running()
{
    return runningEditor;
}

TfrmCaptions::TfrmCaptions(TMainForm& form, QWidget* parent) : QDialog(parent), m_form(form)
{
    setObjectName(placementKey);
    setWindowTitle(windowCaption);
    resize(900, 560);

    auto* toolbar = new QToolBar(this);
    // Adds a toolbar button whose handler runs through the form's guarded(). The caption is also
    // the key under which command() finds the action, so changing one here means changing the
    // lookups too.
    const auto add = [this, toolbar](const QString& caption, const std::function<void()>& handler) {
        QAction* action = toolbar->addAction(caption);
        m_commands.insert(caption, action);
        connect(action, &QAction::triggered, this, [this, handler] { m_form.guarded(handler); });
        return action;
    };
    add(QStringLiteral("Expand all"), [this] { ExpandAll(); });
    add(QStringLiteral("Collapse all"), [this] { CollapseAll(); });
    toolbar->addSeparator();
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("Find"));
    m_find->setPlaceholderText(QStringLiteral("Find"));
    m_find->setMaximumWidth(200);
    toolbar->addWidget(m_find);
    // textEdited comes from typing only, so the setText call in FindExit does not start another
    // search.
    connect(m_find, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_form.guarded([this, text] { FindChange(text); }); });
    connect(m_find, &QLineEdit::editingFinished, this, [this] { FindExit(); });
    // Both directions stay off until FindChange has a text to look for.
    add(QStringLiteral("Previous"), [this] { FindPrevious(); })->setEnabled(false);
    add(QStringLiteral("Next"), [this] { FindNext(); })->setEnabled(false);
    toolbar->addSeparator();
    add(QStringLiteral("Reset"), [this] { Reset(); });
    toolbar->addSeparator();
    add(QStringLiteral("Export"), [this] { Export(); });
    add(QStringLiteral("Import"), [this] { Import(); });

    m_tvProperty = new QTreeWidget(this);
    m_tvProperty->setObjectName(QStringLiteral("tvProperty"));
    m_tvProperty->setHeaderHidden(true);
    m_tvProperty->setRootIsDecorated(false);
    m_tvProperty->setSelectionMode(QAbstractItemView::SingleSelection);

    m_grid = new QTreeWidget(this);
    m_grid->setObjectName(QStringLiteral("tlCaptions"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_delegate = new CaptionCellDelegate(*this);
    m_grid->setItemDelegate(m_delegate);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tvProperty);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 680});

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // Otherwise Enter in the Find box would press Close and end the dialog.
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Comes after resize(), so a stored placement wins and the default size remains when there is
    // none. The languages must be loaded before any property, since they make up the columns.
    LoadFormPlacement(m_form.settings(), placementKey, *this);
    loadLanguages();
    fillPropertyList();
    // Connected after the list is filled, so that filling it cannot start a load. The m_selecting
    // test does the same for the selection that selectProperty makes itself, which would otherwise
    // load the property twice.
    connect(m_tvProperty, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (!item || m_selecting)
                    return;
                m_form.guarded([this, item] { selectProperty(item->data(0, propertyIdRole).toInt()); });
            });
    connect(m_grid, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row, QTreeWidgetItem*) {
        m_form.guarded([this, row] { gridFocusedNodeChanged(row); });
    });
    runningEditor = this;
}

TfrmCaptions::~TfrmCaptions()
{
    if (runningEditor == this)
        runningEditor = nullptr;
    m_cells.clear();
}

QAction* TfrmCaptions::command(const QString& caption) const
{
    return m_commands.value(caption);
}

// Keeps the selected language files in the order they are listed. That order fixes the columns:
// the language at index 0 is column 1, because column 0 holds the row names.
void TfrmCaptions::loadLanguages()
{
    const QString folder = QDir(m_form.state().workingFolder).filePath(QStringLiteral("languages"));
    for (const TLangProp& file : GetLanguageFiles(m_form)) {
        if (!file.Selected)
            continue;
        try {
            const formats::lang::TXMLVylanguageType language =
                formats::lang::Loadvylanguage(QDir(folder).filePath(file.XmlFile));
            // The id addresses the phrases in the engine, the name only heads the column.
            m_languages.append({language.id, language.name});
        } catch (const formats::FormatError& error) {
            // A broken file costs its column only.
            m_form.prompter().error(QString::fromUtf8(error.what()));
        }
    }
}

QStringList TfrmCaptions::languageIds() const
{
    QStringList ids;
    for (const Language& language : m_languages)
        ids.append(language.id);
    return ids;
}

QStringList TfrmCaptions::languageNames() const
{
    QStringList names;
    for (const Language& language : m_languages)
        names.append(language.name);
    return names;
}

void TfrmCaptions::fillPropertyList()
{
    for (const int id : captionPropertyOrder()) {
        auto* item = new QTreeWidgetItem(m_tvProperty, {captionProperty(id)->caption});
        item->setData(0, propertyIdRole, id);
    }
    updatePropertyFonts();
}

// A property the project has phrases for is drawn bold.
void TfrmCaptions::updatePropertyFonts()
{
    const EngineApp& fen = m_form.state().fen;
    // Without an engine or an open database the language object stays empty and no item is drawn
    // bold.
    const bool loaded = fen && fen.DBCnt() > 0;
    const EngineLanguage language = loaded ? fen.Project().Language() : EngineLanguage();
    for (int index = 0; index < m_tvProperty->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = m_tvProperty->topLevelItem(index);
        const int id = item->data(0, propertyIdRole).toInt();
        bool bold = false;
        if (language) {
            const QString code = captionProperty(id)->code;
            // Properties 15 and 6 keep their phrases under numbered attributes and are tested by
            // number 1. The test for 6 must come before the general field test, which would accept
            // 6 too and ask for the wrong attribute.
            if (id == 1)
                bold = language.HasTablePhrase(code);
            else if (id == 15)
                bold = language.HasTablePhrase(pageCaption + u'1');
            else if (id == 6)
                bold = language.HasFieldPhrase(userValueCaption + u'1');
            else if (isFieldCaptionProperty(id))
                bold = language.HasFieldPhrase(code);
            else if (isProjectProperty(id))
                bold = language.HasProjectPhrase(code);
            else if (id == 9)
                bold = language.HasMenuPhrase(menuAttribute);
            else if (isChartProperty(id))
                bold = language.HasChartPhrase(code);
        }
        QFont font = item->font(0);
        font.setBold(bold);
        item->setFont(0, font);
    }
}

// Entry point for the list and for code that opens the editor on a given property. An unknown id
// is ignored and leaves the shown property alone.
void TfrmCaptions::selectProperty(int id)
{
    if (!captionProperty(id))
        return;
    // Must come before LoadProperty, which clears the grid and its addresses. A refusal needs no
    // handling here, since the grid is filled anew anyway; m_current is 0 until the first property
    // is loaded.
    if (m_current != 0 && m_current != id)
        SaveProperty(m_current);
    for (int index = 0; index < m_tvProperty->topLevelItemCount(); ++index) {
        QTreeWidgetItem* item = m_tvProperty->topLevelItem(index);
        if (item->data(0, propertyIdRole).toInt() == id && m_tvProperty->currentItem() != item) {
            // Setting the current item emits the signal that calls this method. The flag stops
            // that second call and is taken back by the guard on every way out.
            m_selecting = true;
            const ScopeExit selected([this] { m_selecting = false; });
            m_tvProperty->setCurrentItem(item);
        }
    }
    LoadProperty(id);
}

// The addresses are keyed by row pointers, so they go before the grid deletes the rows they point
// to.
void TfrmCaptions::clearGrid()
{
    m_cells.clear();
    m_displayFields.clear();
    m_grid->clear();
}

QTreeWidgetItem* TfrmCaptions::addRow(QTreeWidgetItem* parent, const QString& text, const QIcon& icon)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_grid);
    row->setText(0, text);
    if (!icon.isNull())
        row->setIcon(0, icon);
    return row;
}

// Turns a row into a row of phrases. The texts run parallel to the languages, so the second
// language goes to column 2, and a missing text shows as empty. The object is a field or a chart
// name and is empty for tables, pages, menus and project rows; propId is the phrase's attribute,
// or the menu id for menu rows.
void TfrmCaptions::setCells(QTreeWidgetItem* row, const QString& table, const QString& object,
                            const QString& propId, const QStringList& texts)
{
    QMap<int, TCellProp>& cells = m_cells[row];
    for (int index = 0; index < m_languages.size(); ++index) {
        cells.insert(index + 1, {table, object, propId, m_languages.at(index).id});
        row->setText(index + 1, texts.value(index));
    }
    // Items of a QTreeWidget cannot be edited by default, so rows that only group others, such as
    // a table above its fields, stay read-only.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
}

// Null means that the cell holds no phrase: column 0, a grouping row or no row at all. The pointer
// goes into m_cells and is good only until that changes.
const TCellProp* TfrmCaptions::cellProp(QTreeWidgetItem* row, int column) const
{
    const auto cells = m_cells.constFind(row);
    if (column < 1 || cells == m_cells.cend())
        return nullptr;
    const auto cell = cells->constFind(column);
    return cell == cells->cend() ? nullptr : &*cell;
}

// Throws away what the grid holds without asking, so callers save first where edits matter. An
// unknown id does nothing, which covers the time before a property is chosen.
void TfrmCaptions::LoadProperty(int id)
{
    const CaptionProperty* property = captionProperty(id);
    if (!property)
        return;
    clearGrid();
    // Set before the rows are loaded, because handlers that run during the load ask which property
    // is shown.
    m_current = id;
    QStringList headers{firstColumnCaption(id)};
    headers.append(languageNames());
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHeaderLabels(headers);

    const OverrideCursorScope hourglass;
    m_form.SetBookmark();
    // keepRepainting lets paint events through during the load; with updates on, the grid would be
    // drawn again and again while it grows.
    m_grid->setUpdatesEnabled(false);
    {
        // Runs when loading throws as well, so the grid does not stay frozen and the bookmark set
        // above is always followed by its return.
        const ScopeExit finish([this] {
            m_grid->setUpdatesEnabled(true);
            m_grid->expandAll();
            for (int column = 0; column < m_grid->columnCount(); ++column)
                m_grid->resizeColumnToContents(column);
            // Taken after the rows are in, so the loaded texts are the state edits are measured
            // against. With an older snapshot the next save would take the load itself for a
            // change.
            FOld = snapshot();
            m_form.GotoBookmark();
        });
        loadRows(id);
    }
    setWindowTitle(windowCaption + QStringLiteral(" (") + property->caption + u')');
}

void TfrmCaptions::loadRows(int id)
{
    if (isProjectProperty(id)) {
        const EngineApp& fen = requireFen(m_form);
        const EngineLanguage language = fen.Project().Language();
        const QString code = captionProperty(id)->code;
        QStringList texts;
        for (const Language& each : std::as_const(m_languages)) {
            QString text = language.GetProjectPhrase(each.id, code);
            // A language without a phrase shows the project's own value. The other properties fall
            // back in the same way.
            if (text.isEmpty())
                text = fen.GetV(code).toString();
            texts.append(text);
        }
        setCells(addRow(nullptr, captionProperty(id)->caption), QString(), QString(), code, texts);
        return;
    }
    if (id == 9) {
        loadMenuRows();
        return;
    }
    loadObjectRows(id);
}

// Builds one top row per object that has something to show. Table captions sit on that row itself,
// pages, charts and plain fields one level below, and user values two levels below, under their
// field.
void TfrmCaptions::loadObjectRows(int id)
{
    const EngineApp& fen = requireFen(m_form);
    const EngineDatabase database = fen.Project().DB();
    if (!database)
        return;
    const EngineLanguage language = fen.Project().Language();
    const QString code = captionProperty(id)->code;
    const int tableCount = database.TableCount();
    // Gives one text per language in column order. ownValue is asked only for a language whose
    // phrase is empty.
    const auto phrases = [this](const std::function<QString(const QString&)>& phrase,
                                const std::function<QString()>& ownValue) {
        QStringList texts;
        for (const Language& each : std::as_const(m_languages)) {
            QString text = phrase(each.id);
            if (text.isEmpty())
                text = ownValue();
            texts.append(text);
        }
        return texts;
    };

    // The whole database is walked once for each kind, which groups the rows by kind without
    // sorting.
    for (const QString& kind : objectKinds) {
        for (int position = 1; position <= tableCount; ++position) {
            const EngineTable table = database.TableSeq(position);
            if (!table || table.TblType() != kind || !table.TblLoaded())
                continue;
            const QString name = table.TblName();
            PageFacts pages;
            if (id == 15) {
                pages = pageFacts(table);
                // Page names are listed for multi-page tables only; other tables get no row at
                // all.
                if (!pages.multiPage)
                    continue;
            }
            // The charts are read only for a chart property, and an object without charts is
            // passed over before a row is made for it.
            const EngineCharts charts = isChartProperty(id) ? table.Charts() : EngineCharts();
            if (isChartProperty(id) && (!charts || charts.Count() == 0))
                continue;
            // Called after the tests above, so objects that are passed over do not spend time on
            // the event queue.
            keepRepainting();
            const ObjectFacts facts{kind, table.TblReportType(), table.TblCustomError()};
            QTreeWidgetItem* objectRow = addRow(nullptr, name, m_form.image(objectImage(facts)));

            if (id == 1) {
                setCells(
                    objectRow, name, QString(), code,
                    phrases([&](const QString& lang) { return language.GetTablePhrase(lang, name, code); },
                            [&] { return table.GetV(code).toString(); }));
            } else if (id == 15) {
                // Without a phrase a page shows its label of the table's own page labels.
                const QStringList labels = inspectormap::readPageLabels(table.TblPageCaptions());
                // Page 2 of a table uses the attribute TblPageCaption2. Its text is the phrase,
                // else the table's own value for that attribute, else the label of page 2.
                for (int page = 1; page <= pages.count; ++page) {
                    const QString attribute = pageCaption + QString::number(page);
                    const QString fallback = inspectormap::pageLabel(labels, page);
                    setCells(addRow(objectRow, QStringLiteral("Page ") + QString::number(page)), name,
                             QString(), attribute,
                             phrases(
                                 [&](const QString& lang) {
                                     return language.GetTablePhrase(lang, name, attribute);
                                 },
                                 [&] {
                                     const QString own = table.GetV(attribute).toString();
                                     return own.isEmpty() ? fallback : own;
                                 }));
                }
            } else if (isChartProperty(id)) {
                const int chartCount = charts.Count();
                for (int index = 1; index <= chartCount; ++index) {
                    const EngineChart chart = charts.Seq(index);
                    if (!chart)
                        continue;
                    const QString chartName = chart.ChartName();
                    // The chart name travels in the field place of the cell's address, and
                    // writeCells reads it back from there for chart phrases.
                    setCells(addRow(objectRow, chartName), name, chartName, code,
                             phrases(
                                 [&](const QString& lang) {
                                     return language.GetChartPhrase(lang, name, chartName, code);
                                 },
                                 [&] { return chart.GetV(code).toString(); }));
                }
            } else {
                const EngineFields fields = table.Fields();
                const int fieldCount = fields ? fields.Count() : 0;
                for (int index = 1; index <= fieldCount; ++index) {
                    const EngineField field = fields.Seq(index);
                    if (!field)
                        continue;
                    keepRepainting();
                    const QString fieldName = field.FldName();
                    if (id == 6) {
                        const QString stored = field.FldTagValues();
                        // A field without stored user values gets no row. One whose items are all
                        // without labels still gets its row, but with nothing below it.
                        if (stored.isEmpty())
                            continue;
                        QTreeWidgetItem* fieldRow = addRow(objectRow, fieldName);
                        for (const UserValue& value : userValues(stored)) {
                            const QString attribute = userValueCaption + QString::number(value.position);
                            // The row is named by the value, which cannot be edited here; the
                            // cells hold its label in each language.
                            setCells(addRow(fieldRow, value.value), name, fieldName, attribute,
                                     phrases(
                                         [&](const QString& lang) {
                                             return language.GetFieldPhrase(lang, name, fieldName, attribute);
                                         },
                                         [&] { return value.label; }));
                        }
                        continue;
                    }
                    setCells(addRow(objectRow, fieldName), name, fieldName, code,
                             phrases(
                                 [&](const QString& lang) {
                                     return language.GetFieldPhrase(lang, name, fieldName, code);
                                 },
                                 [&] { return field.GetV(code).toString(); }));
                }
            }
        }
    }
}

// Rebuilds the menu tree from the parent ids, with -1 marking the top level. Only shown items are
// gathered, and an item is reached through its parent, so what lies below a hidden item is not
// listed either.
void TfrmCaptions::loadMenuRows()
{
    const EngineApp& fen = requireFen(m_form);
    const EngineProject project = fen.Project();
    const EngineLanguage language = project.Language();
    const EngineMenus menus = fen.MenuList();
    struct Item
    {
        int id = 0;
        int parentId = -1;
        QString text;
    };
    QList<Item> items;
    const int count = project.MenuCount();
    for (int position = 1; position <= count; ++position) {
        const EngineMenu menu = menus.Item(position);
        if (menu && menu.MenuShow())
            items.append({menu.MenuId(), menu.MenuParentId(), menu.MenuText()});
    }
    // Items are marked once listed, so a parent chain that loops back lists each item once.
    QList<bool> listed(items.size(), false);
    const auto addItem = [&](QTreeWidgetItem* parent, qsizetype index) {
        keepRepainting();
        const Item& item = items.at(index);
        QTreeWidgetItem* row = addRow(parent, item.text);
        QStringList texts;
        for (const Language& each : std::as_const(m_languages)) {
            const QString phrase = language.GetMenuPhrase(each.id, item.id, menuAttribute);
            texts.append(phrase.isEmpty() ? item.text : phrase);
        }
        // Menu phrases are addressed by menu id, so the id goes as text into the attribute place,
        // and writeCells turns it back into a number.
        setCells(row, QString(), QString(), QString::number(item.id), texts);
        return row;
    };
    // Adds the children of one item and goes down into each before the next. With the items 1
    // (parent -1), 2 (parent 1), 3 (parent 2) and 4 (parent -1), rows 1 and 4 are made first, then
    // 2 under 1 and 3 under 2. Siblings keep the order of the menu list.
    std::function<void(QTreeWidgetItem*, int)> addChildren = [&](QTreeWidgetItem* parent, int parentId) {
        for (qsizetype index = 0; index < items.size(); ++index) {
            if (listed.at(index) || items.at(index).parentId != parentId)
                continue;
            // Marked before going down, so that a deeper call meeting the same item again leaves
            // it out and the recursion ends.
            listed[index] = true;
            addChildren(addItem(parent, index), items.at(index).id);
        }
    };
    QList<QPair<QTreeWidgetItem*, int>> tops;
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (items.at(index).parentId != -1)
            continue;
        listed[index] = true;
        tops.append({addItem(nullptr, index), items.at(index).id});
    }
    for (const auto& [row, menuId] : std::as_const(tops))
        addChildren(row, menuId);
}

// Writes all texts of the grid, first column included, with each row's child count into one byte
// array, so a plain comparison tells whether something changed. Selection and expanded rows have
// no part in it.
QByteArray TfrmCaptions::snapshot() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (QTreeWidgetItemIterator it(m_grid); *it; ++it) {
        stream << (*it)->childCount();
        for (int column = 0; column < m_grid->columnCount(); ++column)
            stream << (*it)->text(column);
    }
    return bytes;
}

void TfrmCaptions::postEdit()
{
    m_delegate->post();
}

// Returns false only when the user refuses to save. The grid then still shows the refused texts,
// so a caller that keeps the property open has to reload it, as Export and Import do.
bool TfrmCaptions::SaveProperty(int id)
{
    const CaptionProperty* property = captionProperty(id);
    // The cells belong to m_current; under another id they would be written as the wrong kind of
    // phrase.
    if (!property || id != m_current)
        return true;
    // Text in an open editor is not yet in its cell, so without this the snapshot would miss what
    // is being typed.
    postEdit();
    FNew = snapshot();
    if (FNew == FOld)
        return true;
    if (m_form.prompter().ask(QStringLiteral("Save the changes for ") + property->caption + u'?',
                              MsgKind::Confirmation, {DlgButton::Yes, DlgButton::No}) != DlgButton::Yes) {
        // The refused texts become the new base, so the same edits are not asked about again when
        // the dialog closes.
        FOld = FNew;
        return false;
    }
    const OverrideCursorScope hourglass;
    writeCells(id);
    // Moved on only after writing, so if writeCells throws, the edits still count as unsaved.
    FOld = FNew;
    updatePropertyFonts();
    return true;
}

// Passes every cell that has an address to the engine, unchanged and empty ones included. Texts
// shown in place of a missing phrase are therefore sent along as phrases once any cell was edited
// and saved.
void TfrmCaptions::writeCells(int id)
{
    const EngineLanguage language = requireFen(m_form).Project().Language();
    for (QTreeWidgetItemIterator it(m_grid); *it; ++it) {
        const auto cells = m_cells.constFind(*it);
        if (cells == m_cells.cend())
            continue;
        for (auto cell = cells->cbegin(); cell != cells->cend(); ++cell) {
            const TCellProp& prop = cell.value();
            const QString text = (*it)->text(cell.key());
            if (id == 1 || id == 15)
                language.SetTablePhrase(prop.LangId, prop.TableName, prop.PropId, text);
            else if (isFieldCaptionProperty(id))
                language.SetFieldPhrase(prop.LangId, prop.TableName, prop.FieldName, prop.PropId, text);
            else if (id == 9)
                language.SetMenuPhrase(prop.LangId, prop.PropId.toInt(), menuAttribute, text);
            else if (isProjectProperty(id))
                language.SetProjectPhrase(prop.LangId, prop.PropId, text);
            else if (isChartProperty(id))
                language.SetChartPhrase(prop.LangId, prop.TableName, prop.FieldName, prop.PropId, text);
        }
    }
}

// Looks for a field below its table's top row and makes it current. Names are compared exactly,
// letter case included. It needs a property whose fields lie right below their table, and returns
// false when the table or the field is not listed.
bool TfrmCaptions::locateField(const QString& table, const QString& field)
{
    for (int index = 0; index < m_grid->topLevelItemCount(); ++index) {
        QTreeWidgetItem* tableRow = m_grid->topLevelItem(index);
        if (tableRow->text(0) != table)
            continue;
        for (int child = 0; child < tableRow->childCount(); ++child) {
            QTreeWidgetItem* fieldRow = tableRow->child(child);
            if (fieldRow->text(0) != field)
                continue;
            // The table's row is brought to the top before the field becomes current, so the table
            // name shows with its field where there is room.
            m_grid->scrollToItem(tableRow, QAbstractItemView::PositionAtTop);
            m_grid->setCurrentItem(fieldRow);
            return true;
        }
        return false;
    }
    return false;
}

// Gathers the drop-down for the display-field properties each time the focused row changes,
// because the choices depend on the lookup table of that row's field.
void TfrmCaptions::gridFocusedNodeChanged(QTreeWidgetItem* row)
{
    if (!isDisplayFieldProperty(m_current))
        return;
    // Emptied first, so a row without a field or lookup table does not offer the choices of the
    // row before it.
    m_displayFields.clear();
    // Column 1 is enough, as all cells of a row share the same table and field. A null row, which
    // comes when the grid is cleared, gives no cell.
    const TCellProp* cell = cellProp(row, 1);
    if (!cell)
        return;
    const EngineApp& fen = requireFen(m_form);
    const EngineTable table = fen.Project().DB().TableItem(cell->TableName);
    const EngineField field = table ? table.Fields().Item(cell->FieldName) : EngineField();
    const QString lookupTable = field ? field.FldTagLnkTbl() : QString();
    if (!lookupTable.isEmpty())
        m_displayFields = m_form.fieldsGrid().GetLnkFld(lookupTable).names;
}

void TfrmCaptions::ExpandAll()
{
    m_grid->expandAll();
}

void TfrmCaptions::CollapseAll()
{
    m_grid->collapseAll();
}

// A null row, the result of a search without a match, leaves the focus where it is.
void TfrmCaptions::focusRow(QTreeWidgetItem* row)
{
    if (!row)
        return;
    m_grid->scrollToItem(row, QAbstractItemView::PositionAtTop);
    m_grid->setCurrentItem(row);
}

// Tests the start row itself first, so callers that want the next match must step one row on
// before. It follows the visible rows, so those inside collapsed ones are not searched, reads only
// the first column, and stops at the end of the grid without wrapping round.
QTreeWidgetItem* TfrmCaptions::findFrom(QTreeWidgetItem* start, bool forward) const
{
    for (QTreeWidgetItem* row = start; row; row = forward ? m_grid->itemBelow(row) : m_grid->itemAbove(row))
        if (row->text(0).contains(m_findText, Qt::CaseInsensitive))
            return row;
    return nullptr;
}

void TfrmCaptions::FindChange(const QString& text)
{
    m_findText = text;
    command(QStringLiteral("Previous"))->setEnabled(!text.isEmpty());
    command(QStringLiteral("Next"))->setEnabled(!text.isEmpty());
    if (text.isEmpty()) {
        m_grid->setCurrentItem(nullptr);
        m_grid->clearSelection();
        return;
    }
    // Searches from the first row in view. A match is scrolled to the top and the start row is
    // tested too, so typing one more letter keeps the same row as long as it still matches.
    QTreeWidgetItem* top = m_grid->itemAt(0, 0);
    focusRow(findFrom(top ? top : m_grid->topLevelItem(0), true));
}

void TfrmCaptions::FindExit()
{
    m_find->setText(m_findText);
}

void TfrmCaptions::FindNext()
{
    if (m_findText.isEmpty())
        return;
    QTreeWidgetItem* current = m_grid->currentItem();
    // Starts below the current row, or at the first row when none is current. Below the last row
    // there is nothing, and the focus stays.
    focusRow(findFrom(current ? m_grid->itemBelow(current) : m_grid->topLevelItem(0), true));
}

void TfrmCaptions::FindPrevious()
{
    if (m_findText.isEmpty())
        return;
    QTreeWidgetItem* current = m_grid->currentItem();
    // Without a current row there is no place to go back from, so nothing happens.
    if (current)
        focusRow(findFrom(m_grid->itemAbove(current), false));
}

// Removes all phrases of the shown property after a question and loads it again, so the cells show
// the project's own texts. Edits in the grid are not saved first, as the reload replaces them.
void TfrmCaptions::Reset()
{
    const CaptionProperty* property = captionProperty(m_current);
    if (!property)
        return;
    if (m_form.prompter().ask(
            QStringLiteral("Reset all unicode phrases for '%1'? This action cannot be undone.")
                .arg(property->caption),
            MsgKind::Confirmation, {DlgButton::Ok, DlgButton::Cancel}) != DlgButton::Ok)
        return;
    QAction* reset = command(QStringLiteral("Reset"));
    reset->setEnabled(false);
    // Switches the command on again also when the reset or the reload throws.
    const ScopeExit enable([reset] { reset->setEnabled(true); });
    resetPhrases(m_current);
    LoadProperty(m_current);
    updatePropertyFonts();
}

// Numbered attributes are reset up to the highest number the project uses, so that a number without
// phrases in the middle does not leave the later ones behind; beyond it, on while phrases remain.
void TfrmCaptions::resetPhrases(int id)
{
    const EngineApp& fen = requireFen(m_form);
    const EngineLanguage language = fen.Project().Language();
    const QString code = captionProperty(id)->code;
    if (id == 15 || id == 6) {
        // Unlike the grid, this counts all tables whatever their kind or state of loading, so
        // numbers used only by tables that are not listed are reached too.
        int highest = 0;
        m_form.SetBookmark();
        const ScopeExit back([this] { m_form.GotoBookmark(); });
        if (const EngineDatabase database = fen.Project().DB()) {
            const int tableCount = database.TableCount();
            for (int position = 1; position <= tableCount; ++position) {
                const EngineTable table = database.TableSeq(position);
                if (!table)
                    continue;
                if (id == 15) {
                    highest = std::max(highest, pageFacts(table).count);
                    continue;
                }
                const EngineFields fields = table.Fields();
                const int fieldCount = fields ? fields.Count() : 0;
                // The count covers items without a label as well, because they take up a number;
                // the size of the list is thus the highest number a field can use.
                for (int index = 1; index <= fieldCount; ++index)
                    if (const EngineField field = fields.Seq(index))
                        highest = std::max(highest, int(userValueItems(field.FldTagValues()).size()));
            }
        }
        const QString prefix = id == 15 ? pageCaption : userValueCaption;
        const auto has = [&](const QString& attribute) {
            return id == 15 ? language.HasTablePhrase(attribute) : language.HasFieldPhrase(attribute);
        };
        // With a highest number of 3 and phrases under 3 and 4 only, 1 to 3 are reset by the count
        // and 4 because it has phrases; the loop ends at 5.
        for (int k = 1; k <= highest || has(prefix + QString::number(k)); ++k) {
            if (id == 15)
                language.ResetTablePhrase(prefix + QString::number(k));
            else
                language.ResetFieldPhrase(prefix + QString::number(k));
        }
        return;
    }
    if (id == 1)
        language.ResetTablePhrase(code);
    else if (isProjectProperty(id))
        language.ResetProjectPhrase(code);
    else if (id == 9)
        language.ResetMenuPhrase(menuAttribute);
    else if (isChartProperty(id))
        language.ResetChartPhrase(code);
    else
        language.ResetFieldPhrase(code);
}

// The engine writes the file from its own phrases, so edits in the grid are saved first. After a
// refusal the property is reloaded, and the grid then shows what the file will hold.
void TfrmCaptions::Export()
{
    if (!SaveProperty(m_current))
        LoadProperty(m_current);
    FileDialogRequest request;
    request.title = QStringLiteral("Export");
    request.filter = xmlFilter;
    request.defaultSuffix = QStringLiteral("xml");
    QString file = m_form.prompter().saveFile(request);
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // Puts the suffix in place of the one typed, so "phrases.txt" is written as "phrases.xml".
    file = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".xml"));
    if (!requireFen(m_form).SaveLanguagePhrasesToFile(file))
        m_form.prompter().error(QStringLiteral("Failed to save ") + file);
}

void TfrmCaptions::Import()
{
    // The import reloads the shown property, so its edits are saved (asked) first, as for an export.
    if (!SaveProperty(m_current))
        LoadProperty(m_current);
    FileDialogRequest request;
    request.title = QStringLiteral("Import");
    request.filter = xmlFilter;
    const QString file = m_form.prompter().openFile(request);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        m_form.prompter().error(QStringLiteral("File ") + file + QStringLiteral(" does not exists."));
        return;
    }
    // After a failed load the grid is left as it is and nothing is read again.
    if (!requireFen(m_form).LoadLanguagePhrasesFromFile(file)) {
        m_form.prompter().error(QStringLiteral("Failed to load ") + file);
        return;
    }
    // The grid still holds the texts from before the import; without a reload, the next saved edit
    // would write them all back over the imported phrases.
    LoadProperty(m_current);
    updatePropertyFonts();
}

void TfrmCaptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Puts the keyboard in the grid when the dialog appears, and not in the list or the Find box.
    m_grid->setFocus();
}

int TfrmCaptions::Execute()
{
    const int result = m_form.runDialog(*this);
    // Covers a return that did not go through done(). After done() it has no effect, as FormClose
    // does its work once.
    FormClose();
    return result;
}

void TfrmCaptions::FormClose()
{
    if (m_closed)
        return;
    // Set before saving, because the save may open a question, and a second close during it must
    // not start the save again.
    m_closed = true;
    m_form.guarded([this] { SaveProperty(m_current); });
    SaveFormPlacement(m_form.settings(), placementKey, *this);
}

// Qt leads both accept and reject here, so the Close button and Escape save too. It runs before
// QDialog::done hides the window, so the question and the placement belong to a dialog still on
// screen.
void TfrmCaptions::done(int result)
{
    FormClose();
    QDialog::done(result);
}

} // namespace tavrin
