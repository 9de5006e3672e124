/*
 * Fills four docked panels from the current field of the fields grid and writes each edit back to
 * the engine: view tag rows, edit tag rows, the lookup table and the list of user values. The
 * pressed button of a tag bar picks the page; ReShowTab shows that page's rows and loads their
 * values. A user's change returns through valueChanged to a handler that maps the row name to an
 * engine property and calls set. The shared counter m_loading separates the two directions:
 * storing handlers of valueChanged ignore changes made while it is above zero. User values are
 * encoded into one property, and their phrases follow them by position.
 */
#include "fieldinspectors.h"

#include "childfields.h"
#include "fieldsgridarea.h"
#include "fieldtemplates.h"
#include "frmchecklist.h"
#include "mainform.h"
#include "prompter.h"
#include "tablesgridarea.h"
#include "utilities.h"

#include "database/dbkinds.h"
#include "database/pane/clientobjecttreeengine.h"
#include "database/pane/databasepane.h"
#include "database/pane/objectkinds.h"
#include "database/pane/sqlbuilderform.h"
#include "generation/languagefiles.h"
#include "guards.h"
#include "tablesettings/fieldinspectorrules.h"
#include "tablesettings/fieldlists.h"
#include "tablesettings/fieldtypes.h"
#include "widgets/bandedtreegrid.h"
#include "widgets/verticalgrid.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tavrin {

using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;
using widgets::VerticalGridRow;

namespace {

// Marks rows that hold whole numbers. The edit grid also hands this value to setIntegerTag and
// reacts to integerRejected, so text that is no number is reported there. The view grid tags three
// rows but never calls setIntegerTag; its change handler stores 0 for such text instead.
constexpr int IntegerTag = 1;
// The row's position in the stored user values (none: added since).
constexpr int PositionRole = Qt::UserRole + 1;

// Ties a grid row to the engine property behind it. The same tables serve loading (showEditPage,
// showViewPage, LoadLookupPanel) and storing (propertyOf in the change handlers), so one entry
// wires both directions. The row must also be added in the matching build method: setRowValue
// skips a name the grid does not know without any message.
struct RowProperty
{
    const char* row;
    const char* property;
};

// Rows of the edit-tag grid that write their value as it is.
const RowProperty editTextRows[] = {
    {"vgrInputTagType", "FldInputType"},
    {"vgrInputTagStep", "FldStep"},
    {"vgrFileAccept", "FileAccept"},
    {"vgrFileCapture", "FileCapture"},
    {"vgrFileNameFld", "FileNameFld"},
    {"vgrFileTypeFld", "FileTypeFld"},
    {"vgrFileSizeFld", "FileSizeFld"},
    {"vgrFileWidthFld", "ImageWidthFld"},
    {"vgrFileHeightFld", "ImageHeightFld"},
    {"vgrUploadFolder", "FldUploadPath"},
    {"vgrAllowedFileExt", "UploadAllowedFileExt"},
    {"vgrOptionTemplate", "FldOptionTemplate"},
    {"vgrEditCustomAttributes", "FldEditCustomAttributes"},
    {"vgrCustomMessage", "CustomMsg"},
    {"vgrEditTemplate", "FldEditTemplate"},
    {"vgrServerValidateArgs", "FldServerValidateArgs"},
    {"vgrClientValidateArgs", "FldClientValidateArgs"},
    {"vgrErrorMsg", "FldErrMsg"},
    {"vgrMin", "FldMin"},
    {"vgrMax", "FldMax"},
    {"vgrDateInterval", "FldDateSearch"},
    {"vgrDefaultYear", "FldDateSearchDefaultYear"},
    {"vgrDefaultQuarter", "FldDateSearchDefaultQuarter"},
    {"vgrDefaultMonth", "FldDateSearchDefaultMonth"},
    {"vgrDefaultDay", "FldDateSearchDefaultDay"},
};

// Loaded as 64-bit numbers, so a property that is missing shows as 0. On the way back only text
// accepted by strictInteger is written, and all rows except vgrInputTagMaxLen are narrowed to int
// before they reach the engine.
const RowProperty editIntegerRows[] = {
    {"vgrInputTagSize", "FldTagSize"},
    {"vgrInputTagMaxLen", "FldTagMaxLength"},
    {"vgrTACols", "FldTagCols"},
    {"vgrTARows", "FldTagRows"},
    {"vgrResizeWidth", "FldResizeWidth"},
    {"vgrResizeHeight", "FldResizeHeight"},
    {"vgrMaxFileSize", "UploadMaxFileSize"},
    {"vgrMaxFileCount", "UploadMaxFileCount"},
    {"vgrDropdownWidth", "FldDropdownWidth"},
    {"vgrDropdownHeight", "FldDropdownHeight"},
    {"vgrModalLookupPageSize", "FldModalLookupPageSize"},
};

// The rows show the words True and False, while the engine is given a bool. vgrSelectMulti is
// listed so that it is loaded with the rest, but it is stored by a branch of its own, which also
// shows or hides the dropdown size rows.
const RowProperty editBoolRows[] = {
    {"vgrTAEditor", "FldUseDHTMLEditor"},
    {"vgrSelectSearch", "FldSelectSearch"},
    {"vgrFileUploadMultiple", "FldUploadMultiple"},
    {"vgrDropdown", "FldDropdown"},
    {"vgrModalLookup", "FldModalLookup"},
    {"vgrForceSelection", "FldSelectForceSelection"},
    {"vgrCheckPwdStrength", "FldCheckPasswordStrength"},
    {"vgrGenPwd", "FldGeneratePassword"},
    {"vgrDelimiterSeparatedValues", "FldSearchMultiValue"},
    {"vgrValidateRequired", "FldRequired"},
    {"vgrPopupCalendar", "FldPopCalendar"},
    {"vgrCheckDuplicate", "FldCheckDuplicate"},
    {"vgrSelectMulti", "FldSelectMultiple"},
    {"vgrResizeImage", "FldUploadResize"},
};

// vgrFormat and vgrDTNamedFormat are left out on purpose: the first falls back to None when the
// stored type is unknown, and the second translates between a numeric key and its format text, so
// neither can be copied straight through.
const RowProperty viewTextRows[] = {
    {"vgrAlign", "FldAlign"},
    {"vgrStringFunc", "FldStrFunc"},
    {"vgrFormatPattern", "FldFormat"},
    {"vgrAlt", "FldAlt"},
    {"vgrViewCustomAttributes", "FldViewCustomAttributes"},
    {"vgrACustomAttributes", "FldTagACustomAttributes"},
    {"vgrHrefFld", "FldHrefFld"},
    {"vgrTarget", "FldTagATarget"},
    {"vgrAPrefix", "FldTagAPrefix"},
    {"vgrASuffix", "FldTagASuffix"},
    {"vgrTooltipFld", "FldTooltipFld"},
    {"vgrViewTemplate", "FldViewTemplate"},
};

// Unlike the integer rows of the edit grid, these never refuse an input: text that does not parse
// is stored as 0 by vgViewTagEditValueChanged.
const RowProperty viewIntegerRows[] = {
    {"vgrMemoMaxLength", "FldMemoMaxLength"},
    {"vgrWidth", "FldTagImgWidth"},
    {"vgrHeight", "FldTagImgHeight"},
    {"vgrTooltipWidth", "FldTooltipWidth"},
};

const RowProperty viewBoolRows[] = {
    {"vgrBold", "FldBold"},
    {"vgrItalic", "FldItalic"},
    {"vgrMemoReplaceCrLf", "FldMemoCRLFReplace"},
    {"vgrViewResizeImage", "FldViewThumbnail"},
    {"vgrHrefFldOrig", "FldHrefFldOrig"},
};

// Rows of the lookup grid that write their value as text.
const RowProperty lookupTextRows[] = {
    {"vgrLinkTableName", "FldTagLnkTbl"},     {"vgrLinkFld", "FldTagLnkFld"},
    {"vgrLinkDispFld1", "FldTagLnkDisplay"},  {"vgrLinkDispFld2", "FldTagLnkDisp2"},
    {"vgrLinkDispFld3", "FldTagLnkDisp3"},    {"vgrLinkDispFld4", "FldTagLnkDisp4"},
    {"vgrParentTbl1", "FldParentSelectTbl"},  {"vgrParentTbl2", "FldParentSelectTbl2"},
    {"vgrParentTbl3", "FldParentSelectTbl3"}, {"vgrParentTbl4", "FldParentSelectTbl4"},
    {"vgrParentFld1", "FldParentSelect"},     {"vgrParentFld2", "FldParentSelect2"},
    {"vgrParentFld3", "FldParentSelect3"},    {"vgrParentFld4", "FldParentSelect4"},
    {"vgrFilterFld1", "FldSelectFilterFld"},  {"vgrFilterFld2", "FldSelectFilterFld2"},
    {"vgrFilterFld3", "FldSelectFilterFld3"}, {"vgrFilterFld4", "FldSelectFilterFld4"},
    {"vgrLinkOrderFld", "FldTagLnkOrderBy"},  {"vgrLinkOrderType", "FldTagLnkOrderType"},
    {"vgrLinkGroupFld", "FldTagLnkGroupBy"},  {"vgrLinkFilter", "FldSelectFilter"},
};

// Searches one table for a row name; the array length is deduced, so a table can grow without
// touching callers. The null result is how the change handlers find the kind of a row: they try
// the integer table, then the bool table, then the text table, and act on the first hit.
template <std::size_t N> const char* propertyOf(const RowProperty (&rows)[N], const QString& row)
{
    for (const RowProperty& entry : rows)
        if (row == QLatin1String(entry.row))
            return entry.property;
    return nullptr;
}

// Adapts IsTextField to the two-argument predicate that is handed to GetFld; the second argument
// plays no part in the answer.
bool isTextTypeField(const FieldFacts& field, const FieldFacts*)
{
    return IsTextField(field);
}

// Row values arrive either as a bool or as text, so both are read here. Anything that is not a
// true bool or the word True in some letter case counts as false, including an empty value and the
// text 1.
bool isTrue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// The exact spelling matters: allowAdd, ApplyVirtualLookup and ApplyVirtualLookupSearch compare
// the row's text with True case-sensitively.
QString trueFalse(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// The items may be left empty because many lists depend on the current table or on settings; those
// are filled when the row gets the focus or its list opens. The typed flag is given to rows that
// take text outside the list, such as a validation function of the user's own.
RowEditor combo(const QStringList& items = {}, bool typed = false)
{
    RowEditor editor(RowEditorKind::Combo);
    editor.items = items;
    editor.editableList = typed;
    return editor;
}

// Read-only is used where the text is changed through the button's dialog only, as for the client
// side events and the custom view and edit tags.
RowEditor textWithButtons(int buttons, bool readOnly = false)
{
    RowEditor editor(RowEditorKind::Text);
    editor.buttons = buttons;
    editor.readOnly = readOnly;
    return editor;
}

// These are both the choices of the Format row and the test for a stored format: showViewPage
// shows None for a stored text that is not among them. The static list is built once, at the first
// call.
const QStringList& formatItems()
{
    static const QStringList items{QStringLiteral("None"),      QStringLiteral("Currency"),
                                   QStringLiteral("Date/Time"), QStringLiteral("Number"),
                                   QStringLiteral("Percent"),   QStringLiteral("String")};
    return items;
}

// The user values' list: before a cell editor opens, the list may have to be agreed to be rewritten
// (mayEdit), so that the question never comes while the user types.
class UserValueList : public QTreeWidget
{
public:
    std::function<bool()> mayEdit;

protected:
    // Each attempt to open a cell editor passes through here, whether it comes from the mouse, a
    // key or a change of the current cell. Returning false keeps the editor shut, which is how a
    // refused rewrite leaves the cell as it was.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // Repeats the conditions under which the base class would open an editor, so that mayEdit
        // and its question come only then. A click in a cell that is already being edited, or on a
        // row without the editable flag, asks nothing. AllEditTriggers is what a direct call of
        // edit with an index passes.
        const bool opens = index.isValid() && state() != EditingState &&
                           (model()->flags(index) & Qt::ItemIsEditable) &&
                           (trigger == AllEditTriggers || (editTriggers() & trigger));
        // A yes may rewrite the stored list on the spot, but that adds and removes no rows, so the
        // index still names the same cell for the base call below.
        if (opens && mayEdit && !mayEdit())
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }
};

// Keeps the text being typed into a cell of the user values.
class TypedCellDelegate : public QStyledItemDelegate
{
public:
    TypedCellDelegate(QTreeWidget* list, FieldInspectors& inspectors)
        : QStyledItemDelegate(list), m_list(list), m_inspectors(inspectors)
    {
    }
    // Lets the base class make the usual editor and only listens to it. The item is looked up now,
    // while the index is current, because the text reaches the item itself only when the editor is
    // committed; until then setTypedCell carries it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            QTreeWidgetItem* row = m_list->itemFromIndex(index);
            const int column = index.column();
            // textEdited fires for the user's typing and not for setText, so filling the editor
            // with the cell's old text does not count as a change. The line edit is also the
            // context object, which ends the connection together with the editor.
            QObject::connect(line, &QLineEdit::textEdited, line, [this, row, column](const QString& text) {
                m_inspectors.setTypedCell(row, column, text);
            });
        }
        return editor;
    }

protected:
    // Enter, like Tab, moves on to the next cell.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The data must be committed before the editor is closed, or the typed text would
                // be lost. EditNextItem then asks the view to go on to the next cell, and
                // returning true keeps the base filter from handling the same key a second time.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QTreeWidget* m_list;
    FieldInspectors& m_inspectors;
};

} // namespace

// Looks up the wording of a notice by its number. Texts 9 and 12 hold placeholders that the caller
// fills with arg: 9 takes the two data type names and 12 the parent field. Numbers 13 and 47 use
// the wording shared with the fields grid, and an unknown number gives an empty text.
QString fieldInspectorNoticeText(int id)
{
    switch (id) {
    case 9:
        return QStringLiteral(
            "Data types not matching. Data type of current field is %1 but that of the selected "
            "\"link field\"\r\nis %2. Lookup may not work properly.");
    case 12:
        return QStringLiteral(
            "The selected parent field '%1' has not been properly setup. Please make sure that the "
            "parent field uses\r\nlookup table. If it uses 'TEXT' Edit Tag, also make sure that "
            "'Force selection' is enabled.");
    case 13:
    case 47:
        return fieldNoticeText(id);
    case 25:
        return QStringLiteral(
            "If you use filter for the lookup table, make sure the new option added by user will "
            "not be excluded by the filter.");
    case 28:
        return QStringLiteral("Note that this feature supports GIF, JPEG and PNG images only.");
    case 37:
        return QStringLiteral("Allow Search/Sort does not support lookup table filter.");
    default:
        return {};
    }
}

// Stops at the first field whose multi-update property reads as true. A property the engine does
// not have is taken as false, and so a table without fields gives false.
bool HasMultiUpdateField(ObjectTreeEngine& engine, const QString& table)
{
    for (const QString& field : engine.fieldNames(table))
        if (TextToBool(
                engine.fieldValue(table, field, QStringLiteral("FldMultiUpdate")).value_or(false).toString()))
            return true;
    return false;
}

// The panels are handed in and only filled here, while the object itself becomes a child of the
// grid. The build methods come first because setExtensionDialog looks rows up in two of the grids
// and the loop over m_bars needs the bars they add. The event filters go on last.
FieldInspectors::FieldInspectors(TMainForm& form, FieldsGridArea& grid, QDockWidget* viewTag,
                                 QDockWidget* editTag, QDockWidget* lookupTable, QDockWidget* userValues)
    : QObject(&grid), m_form(form), m_grid(grid), m_viewPanel(viewTag), m_editPanel(editTag),
      m_lookupPanel(lookupTable), m_valuesPanel(userValues)
{
    // Kept as a replaceable function, which writeUserValues calls each time phrases have to move.
    // It takes the working folder at the moment of the call, so a project opened later is looked
    // up in its own place, and it drops empty ids.
    languageIds = [this] {
        QStringList ids;
        const QString folder = m_form.state().workingFolder + QStringLiteral("languages/");
        for (const QString& id : LanguageIds(folder))
            if (!id.isEmpty())
                ids.append(id);
        return ids;
    };
    // Built when first needed, maybe with a field current: nothing the grids do while they are
    // made is the user's.
    ++m_loading;
    buildViewGrid();
    buildEditGrid();
    buildLookupGrid();
    buildUserValues();
    for (QToolBar* bar : std::as_const(m_bars)) {
        // The tag bars stay with their panels.
        bar->setMovable(false);
        bar->setFloatable(false);
    }
    // Starts without an extensions dialog, which disables the first button of both custom tag rows
    // and gives the reason for it. Both grids must exist by now, since their rows are looked up by
    // name.
    setExtensionDialog({});
    --m_loading;
    // The lookup and user values panels stay hidden until a page asks for one of them in
    // showLookupOrValues.
    m_lookupPanel->hide();
    m_valuesPanel->hide();
    // A dock panel closed by the user has to update its command button too; the filter catches the
    // close event of these two panels and passes it to dpEditTagClose or dpViewTagClose.
    m_editPanel->installEventFilter(this);
    m_viewPanel->installEventFilter(this);
}

namespace {

// Stacks the bar, the content and an optional second widget in a new body for the dock panel. The
// layout makes the body their parent, so they are destroyed with it. Content and second widget
// share the stretch, which suits the edit panel, where only one of the two is visible at a time.
QWidget* panelBody(QDockWidget* panel, QToolBar* bar, QWidget* content, QWidget* below = nullptr)
{
    auto* body = new QWidget(panel);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content, 1);
    if (below)
        layout->addWidget(below, 1);
    QWidget* previous = panel->widget();
    panel->setWidget(body);
    // QDockWidget::setWidget does not delete the widget it replaces, so that is done here, after
    // the new body is in place. On a panel that was empty the pointer is null and the delete does
    // nothing.
    delete previous;
    return body;
}

// The object name is the key by which button finds the action later. Checkable also has a meaning
// here: the tag methods treat checkable actions as tags and pass over the others on a bar.
QAction* addButton(QToolBar* bar, const char* name, const QString& caption, bool checkable)
{
    QAction* action = bar->addAction(caption);
    // A bar button would drop the "..." of its caption otherwise.
    action->setIconText(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(checkable);
    return action;
}

} // namespace

// Builds the View As bar and the rows for text, image, link and tooltip settings. Row names are
// the keys to the property tables and to viewTagPageRows, so renaming one means changing it in
// each place. Visibility is not set here; showViewPage decides it for the chosen tag.
void FieldInspectors::buildViewGrid()
{
    auto* bar = new QToolBar(QStringLiteral("View As"));
    bar->setObjectName(QStringLiteral("ViewAs"));
    m_bars.append(bar);
    for (const auto& [name, caption] :
         {std::pair{"dxBarBtnFmtTxt", "Formatted Text"}, std::pair{"dxBarBtnImage", "Image"}}) {
        QAction* action = addButton(bar, name, tr(caption), true);
        // The action's text doubles as data: EditTagBtnChange turns it into the tag by
        // upper-casing it, and ReShowTab compares it with Image and Formatted Text. It is
        // therefore set back to the untranslated words, while the icon text given in addButton
        // keeps the translation.
        action->setText(QString::fromLatin1(caption));
        // triggered comes from a click and not from setChecked, so SetTagButtons can press and
        // release buttons from code without landing here again.
        connect(action, &QAction::triggered, this,
                [this, action] { m_form.guarded([this, action] { EditTagBtnChange(action); }); });
    }
    m_viewGrid = new VerticalGrid;
    m_viewGrid->setObjectName(QStringLiteral("vgViewTag"));
    VerticalGrid& g = *m_viewGrid;
    VerticalGridRow div = g.addCategory(QStringLiteral("vgrDiv"), tr("DIV Tag Attributes"));
    g.addRow(QStringLiteral("vgrAlign"), tr("Align"),
             combo({QString(), QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right"),
                    QStringLiteral("justify")}),
             div);
    g.addRow(QStringLiteral("vgrItalic"), tr("Italic"), RowEditorKind::CheckBox, div);
    g.addRow(QStringLiteral("vgrBold"), tr("Bold"), RowEditorKind::CheckBox, div);
    // The format-dependent rows become children of this row. ApplyViewFormat later shows the ones
    // that suit the chosen format without rebuilding the page.
    VerticalGridRow format =
        g.addRow(QStringLiteral("vgrFormat"), tr("Format"), combo(formatItems(), true), div);
    g.addRow(QStringLiteral("vgrStringFunc"), tr("String function"), combo({}, true), format);
    g.addRow(QStringLiteral("vgrDTNamedFormat"), tr("Date/Time format "), combo(), format);
    g.addRow(QStringLiteral("vgrDigitNo"), tr("No. of digits after decimal"), RowEditorKind::Spin, format);
    g.addRow(QStringLiteral("vgrLeadDigit"), tr("Include leading digit"), RowEditorKind::CheckBox, format);
    g.addRow(QStringLiteral("vgrUseParen"), tr("Use ( ) for negative nos."), RowEditorKind::CheckBox, format);
    g.addRow(QStringLiteral("vgrGroupDigits"), tr("Group digits using delimiter"), RowEditorKind::CheckBox,
             format);
    g.addRow(QStringLiteral("vgrFormatPattern"), tr("Format pattern"), RowEditorKind::Text, format);
    g.addRow(QStringLiteral("vgrMemoReplaceCrLf"), tr("Replace CR+LF by <BR>"), RowEditorKind::CheckBox,
             format);
    g.addRow(QStringLiteral("vgrMemoMaxLength"), tr("Max length (List page)"), RowEditorKind::Text, format);
    VerticalGridRow image = g.addCategory(QStringLiteral("vgrImage"), tr("IMG Tag Attributes"));
    g.addRow(QStringLiteral("vgrWidth"), tr("Width"), RowEditorKind::Text, image);
    g.addRow(QStringLiteral("vgrHeight"), tr("Height"), RowEditorKind::Text, image);
    g.addRow(QStringLiteral("vgrAlt"), tr("Alt"), textWithButtons(1), image);
    g.addRow(QStringLiteral("vgrViewResizeImage"), tr("Resize image"), RowEditorKind::CheckBox, image);
    VerticalGridRow link = g.addCategory(QStringLiteral("vgrHyperlink"), tr("Hyperlink"));
    g.addRow(QStringLiteral("vgrHrefFld"), tr("HREF field"), combo(), link);
    g.addRow(QStringLiteral("vgrHrefFldOrig"), tr("Original field value"), RowEditorKind::CheckBox, link);
    g.addRow(QStringLiteral("vgrTarget"), tr("Target"),
             combo({QString(), QStringLiteral("_top"), QStringLiteral("_parent"), QStringLiteral("_self"),
                    QStringLiteral("_blank")},
                   true),
             link);
    g.addRow(QStringLiteral("vgrAPrefix"), tr("Prefix"),
             combo({QString(), QStringLiteral("https://"), QStringLiteral("http://"),
                    QStringLiteral("mailto:"), QStringLiteral("ftps://"), QStringLiteral("ftp://"),
                    QStringLiteral("file:///"), QStringLiteral("news://")},
                   true),
             link);
    g.addRow(QStringLiteral("vgrASuffix"), tr("Suffix"), RowEditorKind::Text, link);
    g.addRow(QStringLiteral("vgrACustomAttributes"), tr("Custom attributes"), RowEditorKind::Text, link);
    VerticalGridRow tooltip = g.addCategory(QStringLiteral("vgrTooltip"), tr("Tooltip"));
    g.addRow(QStringLiteral("vgrTooltipFld"), tr("Tooltip field"), combo(), tooltip);
    g.addRow(QStringLiteral("vgrTooltipWidth"), tr("Tooltip width"), RowEditorKind::Spin, tooltip);
    // Added under the DIV category for a start only: showViewPage moves this row to the image
    // category when the Image tag is chosen and back again for text.
    g.addRow(QStringLiteral("vgrViewCustomAttributes"), tr("Custom attributes"), RowEditorKind::Text, div);
    g.addRow(QStringLiteral("vgrViewTemplate"), tr("Custom View Tag"), textWithButtons(2, true));
    for (const char* name : {"vgrMemoMaxLength", "vgrWidth", "vgrHeight"})
        VerticalGrid::setTag(g.findRow(QString::fromLatin1(name)), IntegerTag);
    g.setPostOnKeyRelease(true);
    g.expandAll();
    // Choosing a row fills its list with current names. Focus moved by the program raises
    // m_loading and is passed over, as no user is waiting for a list then.
    connect(&g, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgViewTagItemChanged(row); });
    });
    // Fills the list again at the moment it opens, this time without the m_loading test, because a
    // row that was focused by the program got no items from the handler above.
    connect(&g, &VerticalGrid::dropDownShowing, this,
            [this](QTreeWidgetItem* row) { m_form.guarded([this, row] { vgViewTagItemChanged(row); }); });
    connect(&g, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgViewTagEditValueChanged(row); });
    });
    // Runs once the cell editor has closed, so the notices in vgViewTagEdited speak about the
    // finished text and not about each value posted while the user is still typing.
    connect(g.itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (QTreeWidgetItem* row = m_viewGrid->currentItem())
            m_form.guarded([this, row] { vgViewTagEdited(m_viewGrid, row); });
    });
    connect(&g, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int button) {
        if (VerticalGrid::rowName(row) == QLatin1String("vgrAlt"))
            m_form.guarded([this] { m_form.ShowPropertyEditor(5); });
        else
            m_form.guarded([this, row, button] { fieldTemplateButtonClick(m_viewGrid, row, button); });
    });
    panelBody(m_viewPanel, bar, m_viewGrid);
}

// Builds the Edit Tag bar, the rows for all eight tags together and the label that stands in for
// them when the field has no tag. One grid serves all pages: showEditPage hides the rows that the
// chosen tag does not use, so values and row names are shared between tags.
void FieldInspectors::buildEditGrid()
{
    auto* bar = new QToolBar(QStringLiteral("Edit Tag"));
    bar->setObjectName(QStringLiteral("EditTag"));
    m_bars.append(bar);
    for (const auto& [name, caption] :
         {std::pair{"dxBarBtnText", "Text"}, std::pair{"dxBarBtnPwd", "Password"},
          std::pair{"dxBarBtnRadio", "Radio"}, std::pair{"dxBarBtnChkBox", "Checkbox"},
          std::pair{"dxBarBtnSelect", "Select"}, std::pair{"dxBarBtnTextArea", "TextArea"},
          std::pair{"dxBarBtnFile", "File"}, std::pair{"dxBarBtnHidden", "Hidden"}}) {
        // These captions are not translated because they are also the tags once upper-cased,
        // TextArea becoming TEXTAREA, and because ReShowTab finds the page by comparing the
        // caption letter for letter.
        QAction* action = addButton(bar, name, QString::fromLatin1(caption), true);
        connect(action, &QAction::triggered, this,
                [this, action] { m_form.guarded([this, action] { EditTagBtnChange(action); }); });
    }
    m_editGrid = new VerticalGrid;
    m_editGrid->setObjectName(QStringLiteral("vgEditTag"));
    VerticalGrid& g = *m_editGrid;
    VerticalGridRow input = g.addCategory(QStringLiteral("vgrInputAttributes"), tr("INPUT Tag"));
    g.addRow(QStringLiteral("vgrInputTagType"), tr("Type"),
             combo({QStringLiteral("text"), QStringLiteral("color"), QStringLiteral("email"),
                    QStringLiteral("month"), QStringLiteral("number"), QStringLiteral("range"),
                    QStringLiteral("search"), QStringLiteral("tel"), QStringLiteral("url"),
                    QStringLiteral("week")},
                   true),
             input);
    g.addRow(QStringLiteral("vgrInputTagSize"), tr("Size"), RowEditorKind::Text, input);
    g.addRow(QStringLiteral("vgrInputTagMaxLen"), tr("Maxlength"), RowEditorKind::Text, input);
    g.addRow(QStringLiteral("vgrInputTagStep"), tr("Step"), RowEditorKind::Text, input);
    g.addRow(QStringLiteral("vgrHiddenValue"), tr("Custom value"), RowEditorKind::Text, input);
    g.addRow(QStringLiteral("vgrCheckPwdStrength"), tr("Check password strength"), RowEditorKind::CheckBox,
             input);
    g.addRow(QStringLiteral("vgrGenPwd"), tr("Generate password"), RowEditorKind::CheckBox, input);
    VerticalGridRow area = g.addCategory(QStringLiteral("vgrTAAttributes"), tr("TEXTAREA Tag"));
    g.addRow(QStringLiteral("vgrTACols"), tr("Cols"), RowEditorKind::Text, area);
    g.addRow(QStringLiteral("vgrTARows"), tr("Rows"), RowEditorKind::Text, area);
    VerticalGridRow select = g.addCategory(QStringLiteral("vgrSelectAttributes"), tr("SELECT Tag"));
    g.addRow(QStringLiteral("vgrSelectSize"), tr("Size"), RowEditorKind::Spin, select);
    g.addRow(QStringLiteral("vgrSelectMulti"), tr("Multiple"), RowEditorKind::CheckBox, select);
    g.addRow(QStringLiteral("vgrSelectSearch"), tr("Requires search"), RowEditorKind::CheckBox, select);
    VerticalGridRow upload = g.addCategory(QStringLiteral("vgrFileUpload"), tr("File Upload "));
    g.addRow(QStringLiteral("vgrFileUploadMultiple"), tr("Multiple"), RowEditorKind::CheckBox, upload);
    g.addRow(QStringLiteral("vgrFileAccept"), tr("Accept"), RowEditorKind::Text, upload);
    g.addRow(QStringLiteral("vgrFileCapture"), tr("Capture"),
             combo({QString(), QStringLiteral("environment"), QStringLiteral("user")}, true), upload);
    g.addRow(QStringLiteral("vgrFileNameFld"), tr("File name field"), combo(), upload);
    g.addRow(QStringLiteral("vgrFileTypeFld"), tr("File type field"), combo(), upload);
    g.addRow(QStringLiteral("vgrFileSizeFld"), tr("File size field"), combo(), upload);
    g.addRow(QStringLiteral("vgrFileWidthFld"), tr("Image width field"), combo(), upload);
    g.addRow(QStringLiteral("vgrFileHeightFld"), tr("Image height field"), combo(), upload);
    g.addRow(QStringLiteral("vgrUploadFolder"), tr("Upload folder"), RowEditorKind::Text, upload);
    g.addRow(QStringLiteral("vgrResizeImage"), tr("Resize image"), RowEditorKind::CheckBox, upload);
    g.addRow(QStringLiteral("vgrResizeWidth"), tr("Resize width"), RowEditorKind::Text, upload);
    g.addRow(QStringLiteral("vgrResizeHeight"), tr("Resize height"), RowEditorKind::Text, upload);
    g.addRow(QStringLiteral("vgrAllowedFileExt"), tr("Allowed file types"), RowEditorKind::Text, upload);
    g.addRow(QStringLiteral("vgrMaxFileSize"), tr("Max file size (bytes)"), RowEditorKind::Spin, upload);
    g.addRow(QStringLiteral("vgrMaxFileCount"), tr("Max number of files"), RowEditorKind::Spin, upload);
    g.addRow(QStringLiteral("vgrEditCustomAttributes"), tr("Custom attributes"), RowEditorKind::Text);
    g.addRow(QStringLiteral("vgrEvents"), tr("Client side events"), textWithButtons(1, true));
    g.addRow(QStringLiteral("vgrLinkTable"), tr("Use lookup table"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrModalLookup"), tr("Use modal dialog for lookup"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrModalLookupPageSize"), tr("Lookup page size"), RowEditorKind::Spin);
    g.addRow(QStringLiteral("vgrTAEditor"), tr("Use HTML editor"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrUseAjax"), tr("Use Ajax"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrForceSelection"), tr("Force selection"), RowEditorKind::CheckBox);
    // A text row, so that a text that is no number is stored as the default.
    g.addRow(QStringLiteral("vgrRepeatColumns"), tr("Repeat columns"), RowEditorKind::Text);
    g.addRow(QStringLiteral("vgrDropdown"), tr("Use dropdown"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrDropdownWidth"), tr("Dropdown min-width (px)"), RowEditorKind::Spin);
    g.addRow(QStringLiteral("vgrDropdownHeight"), tr("Dropdown max-height (px)"), RowEditorKind::Spin);
    g.addRow(QStringLiteral("vgrOptionTemplate"), tr("Option template"), textWithButtons(1));
    g.addRow(QStringLiteral("vgrCustomMessage"), tr("Custom message"), textWithButtons(1));
    VerticalGridRow validation = g.addCategory(QStringLiteral("vgrValidation"), tr("Validation"));
    g.addRow(QStringLiteral("vgrValidate"), tr("Validate"), combo({}, true), validation);
    g.addRow(QStringLiteral("vgrValidateRequired"), tr("Required"), RowEditorKind::CheckBox, validation);
    g.addRow(QStringLiteral("vgrPopupCalendar"), tr("Use date/time picker"), RowEditorKind::CheckBox,
             validation);
    g.addRow(QStringLiteral("vgrServerValidateArgs"), tr("Arguments (server-side)"), RowEditorKind::Text,
             validation);
    g.addRow(QStringLiteral("vgrClientValidateArgs"), tr("Arguments (client-side)"), RowEditorKind::Text,
             validation);
    g.addRow(QStringLiteral("vgrErrorMsg"), tr("Error message"), textWithButtons(1), validation);
    g.addRow(QStringLiteral("vgrMin"), tr("Min"), RowEditorKind::Text, validation);
    g.addRow(QStringLiteral("vgrMax"), tr("Max"), RowEditorKind::Text, validation);
    g.addRow(QStringLiteral("vgrCheckDuplicate"), tr("Check duplicate"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrEditTemplate"), tr("Custom Edit Tag"), textWithButtons(2, true));
    VerticalGridRow report = g.addCategory(QStringLiteral("vgrFldReportSettings"), tr("Report Settings"));
    g.addRow(QStringLiteral("vgrGroupingInterval"), tr("Grouping interval"), combo(), report);
    g.addRow(QStringLiteral("vgrDelimiterSeparatedValues"), tr("Delimiter separated values"),
             RowEditorKind::CheckBox, report);
    // One row for each entry of the shared filter table. The same table is walked when the rows
    // are loaded in SetupReportSettingsRows and when a tick is stored, so a new filter needs no
    // change in this class.
    for (const RelativeFilter& filter : relativeFilters())
        g.addRow(QString::fromLatin1(filter.row), tr(filter.caption), RowEditorKind::CheckBox, report);
    g.addRow(QStringLiteral("vgrDateInterval"), tr("Date interval"),
             combo({QString(), QStringLiteral("Year"), QStringLiteral("Quarter"), QStringLiteral("Month"),
                    QStringLiteral("Day")}),
             report);
    g.addRow(QStringLiteral("vgrDefaultYear"), tr("Default year"), RowEditorKind::Text, report);
    g.addRow(QStringLiteral("vgrDefaultQuarter"), tr("Default quarter"), RowEditorKind::Text, report);
    g.addRow(QStringLiteral("vgrDefaultMonth"), tr("Default month"), RowEditorKind::Text, report);
    g.addRow(QStringLiteral("vgrDefaultDay"), tr("Default day"), RowEditorKind::Text, report);
    // Each name must belong to a row added above, as the result of findRow is used without a test.
    for (const auto& [name, hint] :
         {std::pair{"vgrSelectSize", "Number of visible rows"},
          std::pair{"vgrSelectMulti", "Allow multiple selections"},
          std::pair{"vgrUploadFolder", "Upload folder (relative to application root)"},
          std::pair{"vgrLinkTable", "Check to use table, uncheck to use static values"},
          std::pair{"vgrRepeatColumns", "No. of options per row"},
          std::pair{"vgrPopupCalendar", "Use popup calendar (requires IE5+/NS6+)"}})
        g.findRow(QString::fromLatin1(name))->setToolTip(0, tr(hint));
    for (const char* name : {"vgrInputTagSize", "vgrInputTagMaxLen", "vgrTACols", "vgrTARows",
                             "vgrResizeWidth", "vgrResizeHeight"}) {
        VerticalGridRow row = g.findRow(QString::fromLatin1(name));
        VerticalGrid::setTag(row, IntegerTag);
        // Maxlength is stored as a 64-bit number; the others are 32-bit, so a larger number is refused
        // rather than cut down.
        if (qstrcmp(name, "vgrInputTagMaxLen") != 0) {
            // The limits are set on a local copy and take effect with setEditor.
            // vgEditTagEditValueChanged casts these rows to int and relies on this range:
            // 2147483647 is still accepted, 2147483648 is not.
            RowEditor bounded = VerticalGrid::editor(row);
            bounded.minimum = std::numeric_limits<int>::min();
            bounded.maximum = std::numeric_limits<int>::max();
            g.setEditor(row, bounded);
        }
    }
    g.setIntegerTag(IntegerTag);
    g.setPostOnKeyRelease(true);
    g.expandAll();
    connect(&g, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgEditTagItemChanged(row); });
    });
    connect(&g, &VerticalGrid::dropDownShowing, this,
            [this](QTreeWidgetItem* row) { m_form.guarded([this, row] { vgEditTagItemChanged(row); }); });
    connect(&g, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgEditTagEditValueChanged(row); });
    });
    // Gives the user a message and puts the stored number back. This is the only word the user
    // gets about such text, since the change handler drops it silently.
    connect(&g, &VerticalGrid::integerRejected, this, [this](QTreeWidgetItem* row, const QString& typed) {
        m_form.guarded([this, row, typed] { integerRowRejected(row, typed); });
    });
    connect(g.itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (QTreeWidgetItem* row = m_editGrid->currentItem())
            m_form.guarded([this, row] {
                // The default year, quarter, month and day rows are shown again only when the
                // interval's editor closes. Doing this during a change would alter the layout
                // while the list is still in use.
                if (VerticalGrid::rowName(row) == QLatin1String("vgrDateInterval"))
                    vgrDateIntervalEditPropertiesCloseUp();
                vgViewTagEdited(m_editGrid, row);
            });
    });
    connect(&g, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int button) {
        const QString name = VerticalGrid::rowName(row);
        if (name == QLatin1String("vgrErrorMsg"))
            m_form.guarded([this] { m_form.ShowPropertyEditor(4); });
        else if (name == QLatin1String("vgrCustomMessage"))
            m_form.guarded([this] { m_form.ShowPropertyEditor(20); });
        else
            m_form.guarded([this, row, button] { fieldTemplateButtonClick(m_editGrid, row, button); });
    });
    // Shares the panel with the grid. ReShowTab makes exactly one of the two visible, depending on
    // whether a tag button is down.
    m_notApplicable = new QLabel;
    m_notApplicable->setObjectName(QStringLiteral("lbEditTagNA"));
    m_notApplicable->setAlignment(Qt::AlignCenter);
    panelBody(m_editPanel, bar, m_editGrid, m_notApplicable);
}

// Builds the rows that describe where a field's options come from. Numbered rows end in a single
// digit from 1 to 4, and several handlers read that digit back from the end of the name to find
// the matching parent table or caption, so the numbering cannot go beyond 9 as it stands.
void FieldInspectors::buildLookupGrid()
{
    auto* bar = new QToolBar(QStringLiteral("Lookup Table"));
    bar->setObjectName(QStringLiteral("LookupTable"));
    m_bars.append(bar);
    QAction* advanced = addButton(bar, "dxBarBtnLookupAdvanced", tr("Child lookup fields..."), false);
    // Stays disabled until updateLookupAdvanced finds a lookup table, a link field and a first
    // display field on the current field.
    advanced->setEnabled(false);
    connect(advanced, &QAction::triggered, this,
            [this] { m_form.guarded([this] { dxBarBtnLookupAdvancedClick(); }); });
    m_lookupGrid = new VerticalGrid;
    m_lookupGrid->setObjectName(QStringLiteral("vgLookupTable"));
    VerticalGrid& g = *m_lookupGrid;
    g.addRow(QStringLiteral("vgrLinkTableName"), tr("Table name"), combo());
    g.addRow(QStringLiteral("vgrLinkFld"), tr("Link field"), combo());
    VerticalGridRow display = g.addCategory(QStringLiteral("vgrDisplayFields"), tr("Display Fields"));
    for (int number = 1; number <= 4; ++number)
        g.addRow(QStringLiteral("vgrLinkDispFld%1").arg(number), tr("Display field #%1").arg(number),
                 combo({}, true), display);
    // Each group holds a parent table, a parent field and the filter field it acts on. The parent
    // table row is shown only for detail tables that allow lookups through their master, as worked
    // out in LoadLookupPanel.
    for (int number = 1; number <= 4; ++number) {
        VerticalGridRow pair = g.addCategory(QStringLiteral("vgrParentFilter%1").arg(number),
                                             tr("Parent/Filter #%1").arg(number));
        g.addRow(QStringLiteral("vgrParentTbl%1").arg(number), tr("Parent table"), combo(), pair);
        g.addRow(QStringLiteral("vgrParentFld%1").arg(number), tr("Parent field"), combo(), pair);
        VerticalGridRow filter =
            g.addRow(QStringLiteral("vgrFilterFld%1").arg(number), tr("Filter field"), combo(), pair);
        if (number == 1)
            filter->setToolTip(
                0, tr("Works with onChange event of other table bound selection list to filter options"));
    }
    g.addRow(QStringLiteral("vgrLinkOrderFld"), tr("Order by"), combo());
    g.addRow(QStringLiteral("vgrLinkOrderType"), tr("ASC/DESC"),
             combo({QString(), QStringLiteral("ASC"), QStringLiteral("DESC")}));
    g.addRow(QStringLiteral("vgrLinkGroupFld"), tr("Group by"), combo());
    g.addRow(QStringLiteral("vgrLinkFilter"), tr("Filter"), textWithButtons(1));
    g.addRow(QStringLiteral("vgrLinkDistinct"), tr("Distinct"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrAutoFill"), tr("Auto fill"), textWithButtons(1, true));
    g.addRow(QStringLiteral("vgrAllowAdd"), tr("Allow add"), textWithButtons(1, true));
    g.addRow(QStringLiteral("vgrAllowSort"), tr("Allow sort/search"), RowEditorKind::CheckBox);
    g.addRow(QStringLiteral("vgrAllowSearch"), tr("Text input for search"), RowEditorKind::CheckBox);
    // The display fields' phrases are edited in the captions editor (ids 16 to 19), reached from the row's
    // picture.
    g.setImages({g.style()->standardIcon(QStyle::SP_FileDialogDetailedView)});
    for (int number = 1; number <= 4; ++number) {
        VerticalGridRow display = g.findRow(QStringLiteral("vgrLinkDispFld%1").arg(number));
        g.setHeaderImage(display, 0);
        display->setToolTip(0, tr("Click the picture to translate the display field's caption"));
    }
    connect(&g, &VerticalGrid::headerImageClicked, this, [this](QTreeWidgetItem* row) {
        const QString name = VerticalGrid::rowName(row);
        // The digit at the end of the row name gives the editor id: vgrLinkDispFld1 leads to 15 +
        // 1 = 16 and vgrLinkDispFld4 to 15 + 4 = 19.
        if (name.startsWith(QLatin1String("vgrLinkDispFld")))
            m_form.guarded([this, name] { m_form.ShowPropertyEditor(15 + name.right(1).toInt()); });
    });
    // Connected without the m_loading test, unlike the storing handler further down: the check
    // marks must also be redrawn when the program loads another field.
    connect(&g, &VerticalGrid::valueChanged, this,
            [this](QTreeWidgetItem* row) { vgLookupTableDrawValue(row); });
    g.setPostOnKeyRelease(true);
    g.expandAll();
    connect(&g, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgLookupTableItemChanged(row); });
    });
    connect(&g, &VerticalGrid::dropDownShowing, this,
            [this](QTreeWidgetItem* row) { m_form.guarded([this, row] { vgLookupTableItemChanged(row); }); });
    connect(&g, &VerticalGrid::valueChanged, this, [this](QTreeWidgetItem* row) {
        if (!m_loading)
            m_form.guarded([this, row] { vgLookupTableEditValueChanged(row); });
    });
    connect(&g, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int) {
        const QString name = VerticalGrid::rowName(row);
        m_form.guarded([this, name] {
            if (name == QLatin1String("vgrLinkFilter"))
                vgrLinkFilterEditPropertiesButtonClick();
            else if (name == QLatin1String("vgrAllowAdd"))
                vgrAllowAddEditPropertiesButtonClick();
            else if (name == QLatin1String("vgrAutoFill"))
                vgrAutoFillEditPropertiesButtonClick();
        });
    });
    // The two check-mark rows toggle on a click, as the check boxes do.
    connect(&g, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        // Only a click in the value column toggles, so the name column can still be used to select
        // the row. setValue is called without raising m_loading, which lets the storing handler
        // run as it does for an edit by the user.
        const QString name = VerticalGrid::rowName(row);
        if (column == 1 && (name == QLatin1String("vgrAutoFill") || name == QLatin1String("vgrAllowAdd")))
            m_lookupGrid->setValue(row, trueFalse(!isTrue(VerticalGrid::value(row))));
    });
    panelBody(m_lookupPanel, bar, m_lookupGrid);
}

// Builds the two-column list of values and labels with its buttons. Edits reach the engine by two
// ways: TypedCellDelegate reports text as it is typed, and itemChanged reports what has been
// committed to a cell.
void FieldInspectors::buildUserValues()
{
    auto* bar = new QToolBar(QStringLiteral("Value"));
    bar->setObjectName(QStringLiteral("Value"));
    m_bars.append(bar);
    // Connects an action to a member function, with the call wrapped in guarded like the other
    // handlers of this class.
    const auto wire = [this](QAction* action, void (FieldInspectors::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { m_form.guarded([this, handler] { (this->*handler)(); }); });
    };
    wire(addButton(bar, "dxBarBtnAdd", tr("Add"), false), &FieldInspectors::dxBarBtnAddClick);
    wire(addButton(bar, "dxBarBtnRemove", tr("Remove"), false), &FieldInspectors::dxBarBtnRemoveClick);
    wire(addButton(bar, "dxBarBtnUp", tr("Up"), false), &FieldInspectors::dxBarBtnUpClick);
    wire(addButton(bar, "dxBarDown", tr("Down"), false), &FieldInspectors::dxBarDownClick);
    bar->addSeparator();
    wire(addButton(bar, "dxBarBtnTranslate", tr("Translate"), false),
         &FieldInspectors::dxBarBtnTranslateClick);
    auto* list = new UserValueList;
    // Normally nothing was skipped on loading and editing starts at once. The question comes only
    // for a list with unreadable items, and a yes sets m_valueItemsSkipped to 0, so it is asked
    // once for each load of such a list.
    list->mayEdit = [this] {
        if (m_valueItemsSkipped == 0)
            return true;
        // No question while the list is filled by the program; no editor either.
        return m_loading == 0 && agreeToRewriteUserValues();
    };
    m_userValues = list;
    m_userValues->setObjectName(QStringLiteral("tlUserValues"));
    m_userValues->setRootIsDecorated(false);
    m_userValues->setHeaderLabels({tr("Value"), tr("Label")});
    m_userValues->header()->setSectionResizeMode(QHeaderView::Stretch);
    // With all triggers on, a single click or merely moving to a cell opens its editor, which is
    // why the permission is asked in UserValueList::edit and not in a button handler.
    m_userValues->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_userValues->setItemDelegate(new TypedCellDelegate(m_userValues, *this));
    // itemChanged is emitted for flags and for the hidden position data as well as for text. Code
    // that touches the rows therefore raises m_loading, or each such step would write the whole
    // list again.
    connect(m_userValues, &QTreeWidget::itemChanged, this, &FieldInspectors::tlUserValuesEditValueChanged);
    panelBody(m_valuesPanel, bar, m_userValues);
}

// Finds a bar by its object name, for example EditTag or ViewAs, and gives null for an unknown
// one; the callers that take a name from outside test for that.
QToolBar* FieldInspectors::bar(const QString& oldName) const
{
    for (QToolBar* item : m_bars)
        if (item->objectName() == oldName)
            return item;
    return nullptr;
}

QList<QToolBar*> FieldInspectors::bars() const
{
    return m_bars;
}

// Looks through all bars, so action names have to be unique across them. The first match wins and
// null means there is none.
QAction* FieldInspectors::button(const QString& name) const
{
    for (QToolBar* item : m_bars)
        for (QAction* action : item->actions())
            if (action->objectName() == name)
                return action;
    return nullptr;
}

// ---------------------------------------------------------------- engine

ObjectTreeEngine* FieldInspectors::engine() const
{
    // Asked for anew at each use and not kept, because it can be null and may change along with
    // the open database. Callers test it before use.
    return DatabasePane::of(m_form).engine();
}

// Together with field this names what the panels show. Both give an empty text when nothing is
// current, and the readers and writers below take that as nothing to do.
QString FieldInspectors::table() const
{
    ObjectTreeEngine* e = engine();
    return e ? e->currentTableName() : QString();
}

QString FieldInspectors::field() const
{
    return m_grid.currentFieldName();
}

// The single way the panels read a property of the current field. Without an engine, a current
// field or the property itself the result is an invalid value, which turns into an empty text, 0
// or false in the callers, so pages can be loaded without a test for each row.
QVariant FieldInspectors::get(const QString& property) const
{
    ObjectTreeEngine* e = engine();
    const QString name = field();
    if (!e || name.isEmpty())
        return {};
    return e->fieldValue(table(), name, property).value_or(QVariant());
}

QString FieldInspectors::text(const QString& property) const
{
    return get(property).toString();
}

// Goes through boolCellText so that the different ways a true value may be held are judged by the
// same rule as in the fields grid.
bool FieldInspectors::flag(const QString& property) const
{
    return boolCellText(get(property)) == QLatin1String("True");
}

// Writes to whatever field is current at this moment and does nothing when there is none. A
// handler that runs late therefore has to be sure that the field has not changed meanwhile.
void FieldInspectors::set(const QString& property, const QVariant& value)
{
    ObjectTreeEngine* e = engine();
    const QString name = field();
    if (e && !name.isEmpty())
        e->setFieldValue(table(), name, property, value);
}

// Only number 25 is given as information; the others are warnings. The texts with placeholders, 9
// and 12, are not shown through here, because their callers have to fill them in first.
void FieldInspectors::notice(int id)
{
    const MsgKind kind = id == 25 ? MsgKind::Information : MsgKind::Warning;
    m_form.ShowAgainMessage(id, kind, fieldInspectorNoticeText(id));
}

// Takes a name so that rule functions can speak of rows without holding pointers. A name the grid
// does not have is passed over.
void FieldInspectors::setRowShown(VerticalGrid* grid, const QString& name, bool shown)
{
    if (VerticalGridRow row = grid->findRow(name))
        grid->setRowVisible(row, shown);
}

void FieldInspectors::setRowValue(VerticalGrid* grid, const QString& name, const QVariant& value)
{
    if (VerticalGridRow row = grid->findRow(name)) {
        // Raising the counter is what makes this a display-only change: the grid still reports the
        // new value, but the storing handlers see m_loading and do not write it back to the
        // engine.
        ++m_loading;
        grid->setValue(row, value);
        --m_loading;
    }
}

void FieldInspectors::setRowItems(VerticalGrid* grid, const QString& name, const QStringList& items)
{
    if (VerticalGridRow row = grid->findRow(name))
        grid->setItems(row, items);
}

QString FieldInspectors::rowText(VerticalGrid* grid, const QString& name) const
{
    VerticalGridRow row = grid->findRow(name);
    return row ? VerticalGrid::valueText(row) : QString();
}

// ---------------------------------------------------------------- tag buttons

QString FieldInspectors::GetDownButtonCaption(const QString& oldName) const
{
    // Returns the caption as the action holds it, such as TextArea and not TEXTAREA. The result is
    // empty if the bar is unknown or no tag is pressed, and ReShowTab reads that as a field
    // without a tag.
    if (QToolBar* tags = bar(oldName))
        for (QAction* action : tags->actions())
            if (action->isCheckable() && action->isChecked())
                return action->text();
    return {};
}

// Splits the work in two: the function of the same name in the namespace decides which buttons are
// down and enabled from the captions alone, and this method applies the answer. Only the checkable
// actions take part.
void FieldInspectors::SetTagButtons(const QString& oldName, const QString& tag, bool disable,
                                    bool fileEnabled, bool mode)
{
    QToolBar* tags = bar(oldName);
    if (!tags)
        return;
    QList<QAction*> actions;
    QStringList captions;
    for (QAction* action : tags->actions())
        if (action->isCheckable()) {
            actions.append(action);
            captions.append(action->text());
        }
    const QList<TagButtonState> states = tavrin::SetTagButtons(captions, tag, disable, fileEnabled, mode);
    // The answers come back in the order of the captions, so both lists are walked with one index.
    // Signals are blocked meanwhile, as nobody should take these states for a press by the user.
    for (qsizetype index = 0; index < actions.size(); ++index) {
        const QSignalBlocker blocker(actions.at(index));
        actions.at(index)->setChecked(states.at(index).down);
        actions.at(index)->setEnabled(states.at(index).enabled);
    }
}

// Makes a tag bar match a stored tag. Tags of kind 1 belong to the edit bar and those of kind 0 to
// the view bar. Pass reload as false when several bars are to be synchronised and the pages are
// shown once afterwards.
void FieldInspectors::SyncTagButtons(const QString& tag, bool reload)
{
    if (GetTagKind(tag) == 1) {
        // Whether a field is binary or may hold a file name is the type class's decision, as it is when a tag
        // is accepted.
        ObjectTreeEngine* e = engine();
        const QString name = field();
        const FieldFacts facts = e && !name.isEmpty() ? readFieldFacts(*e, table(), name) : FieldFacts();
        const EditTagBarFlags flags = editTagBarFlags(facts.type);
        QTreeWidgetItem* row = m_grid.tlFields()->currentItem();
        // True when the Edit column of the current row has something in it, meaning that the field
        // is used on an edit page.
        const bool mode = row && !row->text(m_grid.column(FieldColumn::colEdit)).isEmpty();
        if (!tag.isEmpty())
            SetTagButtons(QStringLiteral("EditTag"), tag, flags.binaryLike, flags.fileCapable, mode);
        else
            SetTagButtons(QStringLiteral("EditTag"), QString(), flags.binaryLike, false, false);
    } else if (GetTagKind(tag) == 0) {
        SetTagButtons(QStringLiteral("ViewAs"), tag, false, false, true);
    }
    if (reload)
        ReShowTab();
}

// Called for a newly current row: both bars are set from the cells of the grid first, without
// reloading, and the pages are then built once from the finished button states.
void FieldInspectors::RefreshTagButtons()
{
    QTreeWidgetItem* row = m_grid.tlFields()->currentItem();
    if (!row)
        return;
    SyncTagButtons(row->text(m_grid.column(FieldColumn::colEditTag)), false);
    SyncTagButtons(row->text(m_grid.column(FieldColumn::colViewTag)), false);
    ReShowTab();
}

// Applies a pressed tag button to the current field: settle the bar, check the tag against the
// field's type, write the cell and the property, then rebuild the pages. A refused tag leaves the
// method early with the bar set back to the stored one.
void FieldInspectors::EditTagBtnChange(QAction* button)
{
    const QString tag = button->text().toUpper();
    if (tag.isEmpty())
        return;
    const int kind = GetTagKind(tag);
    QToolBar* tags = bar(kind == 0 ? QStringLiteral("ViewAs") : QStringLiteral("EditTag"));
    if (button->isChecked()) {
        // The actions are not in an exclusive group, so the other buttons are released by hand,
        // with their signals blocked.
        for (QAction* other : tags->actions())
            if (other != button && other->isCheckable() && other->text().toUpper() != tag) {
                const QSignalBlocker blocker(other);
                other->setChecked(false);
            }
    } else {
        // A tag cannot be cleared from the bar.
        const QSignalBlocker blocker(button);
        button->setChecked(true);
    }
    QTreeWidgetItem* row = m_grid.tlFields()->currentItem();
    ObjectTreeEngine* e = engine();
    const QString name = field();
    if (e && !name.isEmpty()) {
        m_grid.tlFields()->setUpdatesEnabled(false);
        // The grid is painted again on each way out, including the early return for a refused tag.
        const ScopeExit painting([this] { m_grid.tlFields()->setUpdatesEnabled(true); });
        if (kind == 0) {
            if (row)
                row->setText(m_grid.column(FieldColumn::colViewTag), tag);
            set(QStringLiteral("FldViewTag"), tag);
        } else {
            const FieldFacts facts = readFieldFacts(*e, table(), name);
            // Only a notice: the method goes on and may still store the tag for a field that
            // cannot be updated.
            if (!IsFieldUpdatable(facts))
                notice(47);
            const bool binary = fieldclass::isBinary(facts.type);
            // FILE is allowed for binary fields and for text fields, where the file name is kept;
            // all other tags are allowed for fields that are not binary. So an integer field
            // refuses FILE but takes TEXT, and a binary field takes FILE alone.
            const bool accepted =
                tag == QLatin1String("FILE") ? binary || fieldclass::isText(facts.type) : !binary;
            if (!accepted) {
                // The bar and the page go back to the tag the engine keeps.
                const QString stored = text(QStringLiteral("FldHtmlTag"));
                // The engine holds NO for a field without an edit tag, while the bar expects an
                // empty tag for it. The reload brings the pages back in line as well.
                SyncTagButtons(stored == QLatin1String("NO") ? QString() : stored, true);
                return;
            }
            // A text field used for uploads holds the file name itself, so it becomes its own file
            // name field. vgrFileNameFldEditPropertiesValidate later refuses any other choice for
            // it.
            if (tag == QLatin1String("FILE") && !binary) {
                set(QStringLiteral("FileNameFld"), name);
                ReShowTab();
                // Warns about a missing upload folder only when neither the project nor the field
                // itself names one.
                if (e->projectValue(QStringLiteral("UploadPath")).toString().isEmpty() &&
                    text(QStringLiteral("FldUploadPath")).isEmpty())
                    notice(13);
            }
            if (row)
                row->setText(m_grid.column(FieldColumn::colEditTag), tag);
            set(QStringLiteral("FldHtmlTag"), tag);
        }
    }
    ReShowTab();
    VerticalGrid* focus = kind == 0 ? m_viewGrid : m_editGrid;
    if (focus->isVisible())
        focus->setFocus();
}

// Rebuilds both tag pages from the pressed buttons, which are the source here, not the stored tag.
// It must run after the bars have been synchronised. It also moves the focus inside the edit grid,
// so callers that want a certain row selected focus it again afterwards.
void FieldInspectors::ReShowTab()
{
    const QString tag = GetDownButtonCaption(QStringLiteral("EditTag"));
    // The page decides which of the user values and lookup panels shows.
    m_editGrid->setUpdatesEnabled(false);
    static const std::pair<const char*, void (FieldInspectors::*)()> editPages[] = {
        {"Select", &FieldInspectors::TabSelectShow}, {"TextArea", &FieldInspectors::TabTextAreaShow},
        {"Radio", &FieldInspectors::TabRadioShow},   {"Checkbox", &FieldInspectors::TabCheckboxShow},
        {"Password", &FieldInspectors::TabPwdShow},  {"Text", &FieldInspectors::TabTextShow},
        {"File", &FieldInspectors::TabFileShow},     {"Hidden", &FieldInspectors::TabHiddenShow}};
    // An exact match of the caption selects the method to run. With no match, as when no button is
    // down, an empty caption hides all rows.
    const auto page = std::find_if(std::begin(editPages), std::end(editPages),
                                   [&tag](const auto& entry) { return tag == QLatin1String(entry.first); });
    if (page != std::end(editPages))
        (this->*page->second)();
    else
        showEditPage(QString()); // no tag: every row hidden
    // Has to follow the page method: showEditPage sets the visibility of every row from the page's
    // own list, and the report rows are then decided on the field's use in a report.
    SetupReportSettingsRows();
    m_editGrid->setUpdatesEnabled(true);
    m_editGrid->setVisible(!tag.isEmpty());
    m_notApplicable->setVisible(tag.isEmpty());
    if (tag.isEmpty()) {
        m_notApplicable->setText(tr("The field is not updatable."));
    } else {
        // Puts the cursor on the first row that is really to be seen, with m_loading raised so
        // that the focus change does not start filling lists.
        for (VerticalGridRow row : m_editGrid->allRows())
            if (VerticalGrid::isRowVisible(row) && !row->isHidden()) {
                ++m_loading;
                m_editGrid->focusRow(row);
                --m_loading;
                break;
            }
    }
    m_viewGrid->setUpdatesEnabled(false);
    const QString viewTag = GetDownButtonCaption(QStringLiteral("ViewAs"));
    if (viewTag == QLatin1String("Image"))
        TabImageShow();
    else if (viewTag == QLatin1String("Formatted Text"))
        TabFmtTextShow();
    else
        showViewPage(QString());
    m_viewGrid->setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- edit-tag pages

bool FieldInspectors::ShowDateTimePicker(const QString& fieldName)
{
    // The picker applies if any one sign points to a date: a DATE or TIME validation code, a date
    // and time data type, or the Date/Time display format. An empty argument means the current
    // field, and without a field the answer is false.
    ObjectTreeEngine* e = engine();
    const QString name = fieldName.isEmpty() ? field() : fieldName;
    if (!e || name.isEmpty())
        return false;
    const auto value = [e, this, &name](const char* property) {
        return e->fieldValue(table(), name, QString::fromLatin1(property)).value_or(QVariant());
    };
    const QString validate = value("FldValidate").toString();
    const int type = value("FldType").toInt();
    return validate == QLatin1String("DATE") || validate == QLatin1String("TIME") ||
           fieldclass::isDateTime(type) || value("FldFmtType").toString() == QLatin1String("Date/Time");
}

// Only an engine of the client kind that has its inner engine open can hold scripts; any other
// one, a null pointer included, gives an empty text. The script is addressed by table and field,
// and its existence is checked before the item is read.
QString GetFieldClientEvents(ObjectTreeEngine* engine, const QString& table, const QString& field)
{
    auto* client = dynamic_cast<ClientObjectTreeEngine*>(engine);
    if (!client || !client->fen())
        return {};
    const qelvo20::client::EngineProject project = client->fen().Project();
    const qelvo20::client::ScriptAddress key{
        QStringLiteral("Client"), QStringLiteral("Field"), QStringLiteral("Events"), QString(), table, field};
    return project.ScriptExist(key) ? project.ScriptItem(key).ScriptCode() : QString();
}

// Shows one edit page: gather the facts about the field, set the visibility of each row, load the
// values, then show the panel for lookups or user values. m_loading stays raised until the return,
// so nothing loaded here is stored back.
void FieldInspectors::showEditPage(const QString& caption)
{
    ++m_loading;
    const ScopeExit loaded([this] { --m_loading; });
    VerticalGrid& g = *m_editGrid;
    ObjectTreeEngine* e = engine();
    const QString name = field();
    EditTagFieldFacts facts;
    if (e && !name.isEmpty()) {
        facts.type = get(QStringLiteral("FldType")).toInt();
        facts.validate = text(QStringLiteral("FldValidate"));
        facts.datePicker = ShowDateTimePicker();
    }
    // The rule function returns the names of the rows to show, and each row not among them is
    // hidden. This comes before the early return so that an empty caption, or no current field,
    // still clears the page.
    const QStringList shown = editTagPageRows(caption, facts, m_form.state().validationCodes);
    for (VerticalGridRow row : g.allRows())
        g.setRowVisible(row, shown.contains(VerticalGrid::rowName(row)));
    if (!e || name.isEmpty() || caption.isEmpty())
        return;
    // All rows are loaded, hidden ones too. A row that is shown later, when the user changes a
    // related setting, then already holds this field's value and not that of the field before.
    for (const RowProperty& entry : editTextRows)
        setRowValue(&g, QString::fromLatin1(entry.row), text(QString::fromLatin1(entry.property)));
    for (const RowProperty& entry : editIntegerRows)
        setRowValue(&g, QString::fromLatin1(entry.row),
                    get(QString::fromLatin1(entry.property)).toLongLong());
    for (const RowProperty& entry : editBoolRows)
        setRowValue(&g, QString::fromLatin1(entry.row), trueFalse(flag(QString::fromLatin1(entry.property))));
    setRowValue(&g, QStringLiteral("vgrHiddenValue"), text(QStringLiteral("FldTagHiddenValue")));
    setRowValue(&g, QStringLiteral("vgrRepeatColumns"), get(QStringLiteral("FldRepeatColumns")).toInt());
    // Display only: the text comes from the project's scripts and not from a property of the
    // field, and it is changed through the row's button.
    setRowValue(&g, QStringLiteral("vgrEvents"), GetFieldClientEvents(e, table(), name));
    const QString selectType = text(QStringLiteral("FldSelectType"));
    if (selectType == QLatin1String("Table") || selectType == QLatin1String("Values") ||
        caption != QLatin1String("Radio"))
        setRowValue(&g, QStringLiteral("vgrLinkTable"), trueFalse(selectType == QLatin1String("Table")));
    // Hidden fields have no validation row to load.
    if (caption != QLatin1String("Hidden"))
        TabValidateShow();
    g.collapseAll();
    g.expandAll();
    showLookupOrValues(caption);
    for (VerticalGridRow row : g.allRows())
        if (VerticalGrid::isCategory(row) && !row->isHidden()) {
            g.focusRow(row);
            g.scrollToItem(row);
            break;
        }
}

void FieldInspectors::TabValidateShow()
{
    // "Validate" shows the caption of the stored code, or the code itself for a function of the user's.
    ObjectTreeEngine* e = engine();
    if (!e || e->DBCnt() == 0 || field().isEmpty())
        return;
    const AppState& state = m_form.state();
    const QString code = text(QStringLiteral("FldValidate"));
    // Codes and captions are parallel lists, so the index of a stored code picks its caption. A
    // negative index means the code is not in the list, and the code itself is shown.
    const int entry = validationEntryByCode(state.validationCodes, code);
    setRowValue(m_editGrid, QStringLiteral("vgrValidate"),
                entry >= 0 ? state.validationNames.at(std::size_t(entry)) : code);
}

// Decides which side panel goes with the edit tag, and loads only the one that is shown. The
// choice rests on the caption and on FldSelectType, so that property must be written before this
// runs, as the Use lookup table row does.
void FieldInspectors::showLookupOrValues(const QString& caption)
{
    const QString panel = editTagPanel(caption, text(QStringLiteral("FldSelectType")));
    const QString tag = caption.toUpper();
    if (tag == QLatin1String("HIDDEN") || panel != QLatin1String("Hidden")) {
        // isVisibleTo asks whether the edit panel would be seen if its parent were on screen. The
        // side panels thus follow the edit panel even before the main window is shown, and stay
        // hidden when the user has closed it.
        m_valuesPanel->setVisible(panel == QLatin1String("Values") &&
                                  m_editPanel->isVisibleTo(m_editPanel->parentWidget()));
        m_lookupPanel->setVisible(panel == QLatin1String("Table") &&
                                  m_editPanel->isVisibleTo(m_editPanel->parentWidget()));
        if (panel == QLatin1String("Values"))
            LoadUserValues();
        else if (panel == QLatin1String("Table"))
            LoadLookupPanel();
    } else {
        m_valuesPanel->hide();
        m_lookupPanel->hide();
    }
}

// Decides the report rows from the kind of the current table and the settings of the field, then
// loads them. Without a table or a field it leaves the rows as the page method set them.
void FieldInspectors::SetupReportSettingsRows()
{
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    const QString name = field();
    if (!e || tableName.isEmpty() || name.isEmpty())
        return;
    ++m_loading;
    const ScopeExit loaded([this] { --m_loading; });
    VerticalGrid& g = *m_editGrid;
    const ObjectFacts object = objectFacts(*e, tableName);
    // The facts are collected first and handed to reportSettingsRows in one piece, which keeps the
    // rules out of the widget code. The tag is taken from the pressed button, so the bar has to be
    // up to date.
    ReportRowFacts facts;
    facts.summary = IsSummaryReport(object);
    facts.crosstab = IsCrosstabReport(object);
    facts.downCaption = GetDownButtonCaption(QStringLiteral("EditTag"));
    facts.type = get(QStringLiteral("FldType")).toInt();
    facts.groupBy = get(QStringLiteral("FldGroupBy")).toInt();
    facts.search = flag(QStringLiteral("FldSearch"));
    facts.extendedSearch = flag(QStringLiteral("FldExtendedBasicSearch"));
    facts.crosstabField = facts.crosstab && IsCrosstabField(*e, tableName, name);
    const QString dateSearch = text(QStringLiteral("FldDateSearch"));
    const ReportRowsPlan plan = reportSettingsRows(facts, dateSearch);
    setRowShown(&g, QStringLiteral("vgrFldReportSettings"), plan.category);
    const QStringList reportRows{
        QStringLiteral("vgrGroupingInterval"), QStringLiteral("vgrDelimiterSeparatedValues"),
        QStringLiteral("vgrDateInterval"),     QStringLiteral("vgrDefaultYear"),
        QStringLiteral("vgrDefaultQuarter"),   QStringLiteral("vgrDefaultMonth"),
        QStringLiteral("vgrDefaultDay")};
    // With the category hidden its rows are hidden one by one too, so that no report row remains
    // marked as visible from the page before, and their values are not loaded.
    if (!plan.category) {
        for (const QString& row : reportRows)
            setRowShown(&g, row, false);
        for (const RelativeFilter& filter : relativeFilters())
            setRowShown(&g, QString::fromLatin1(filter.row), false);
        return;
    }
    setRowShown(&g, QStringLiteral("vgrGroupingInterval"), plan.grouping);
    // The kind of grouping depends on the data type, on whether the report is a crosstab and on
    // the field's column id. It governs both the list of intervals and how the stored properties
    // are turned back into one of them.
    const GroupingKind kind =
        groupingKind(facts.type, facts.crosstab, get(QStringLiteral("FldColumnID")).toInt());
    setRowItems(&g, QStringLiteral("vgrGroupingInterval"), groupingItems(kind));
    setRowValue(&g, QStringLiteral("vgrGroupingInterval"),
                groupingValue(kind, text(QStringLiteral("FldGroupByType")),
                              get(QStringLiteral("FldGroupByInterval")).toInt(),
                              text(QStringLiteral("FldColumnDateType")))
                    .value_or(QString()));
    setRowShown(&g, QStringLiteral("vgrDelimiterSeparatedValues"), plan.delimiter);
    setRowValue(&g, QStringLiteral("vgrDelimiterSeparatedValues"),
                trueFalse(flag(QStringLiteral("FldSearchMultiValue"))));
    // The date rows follow this field alone, whatever the previous field showed.
    const QString filters = text(QStringLiteral("FldFilterName"));
    for (const RelativeFilter& filter : relativeFilters()) {
        setRowShown(&g, QString::fromLatin1(filter.row), plan.relative);
        setRowValue(&g, QString::fromLatin1(filter.row),
                    trueFalse(filterNameHolds(filters, QString::fromLatin1(filter.name))));
    }
    setRowShown(&g, QStringLiteral("vgrDateInterval"), plan.dateInterval);
    setRowShown(&g, QStringLiteral("vgrDefaultYear"), plan.defaults.year);
    setRowShown(&g, QStringLiteral("vgrDefaultQuarter"), plan.defaults.quarter);
    setRowShown(&g, QStringLiteral("vgrDefaultMonth"), plan.defaults.month);
    setRowShown(&g, QStringLiteral("vgrDefaultDay"), plan.defaults.day);
    setRowValue(&g, QStringLiteral("vgrDateInterval"), dateSearch);
    // All four names are entries of editTextRows, so propertyOf does not return null here.
    for (const char* row : {"vgrDefaultYear", "vgrDefaultQuarter", "vgrDefaultMonth", "vgrDefaultDay"})
        setRowValue(&g, QString::fromLatin1(row),
                    text(QString::fromLatin1(propertyOf(editTextRows, QString::fromLatin1(row)))));
}

// Sets the choices of both search operator columns for the current field. The lists belong to the
// columns and not to single rows, so they have to be filled again whenever another field becomes
// current or its lookup settings change.
void FieldInspectors::FillSearchOperators()
{
    ObjectTreeEngine* e = engine();
    const QString name = field();
    if (!e || name.isEmpty())
        return;
    BandedTreeGrid* grid = m_grid.grid();
    grid->setColumnItems(m_grid.column(FieldColumn::colSearchOperator), {});
    grid->setColumnItems(m_grid.column(FieldColumn::colSearchOperator2), {});
    // A virtual lookup counts only when it is switched on and the lookup is complete with table,
    // link field and first display field. It changes which operators searchOperators offers.
    const bool virtualLookup =
        !text(QStringLiteral("FldTagLnkTbl")).isEmpty() && !text(QStringLiteral("FldTagLnkFld")).isEmpty() &&
        !text(QStringLiteral("FldTagLnkDisplay")).isEmpty() && flag(QStringLiteral("FldVirtualLookup"));
    const OperatorLists lists = searchOperators(get(QStringLiteral("FldType")).toInt(),
                                                flag(QStringLiteral("FldReq")), virtualLookup);
    grid->setColumnItems(m_grid.column(FieldColumn::colSearchOperator), lists.first);
    grid->setColumnItems(m_grid.column(FieldColumn::colSearchOperator2), lists.second);
}

// ---------------------------------------------------------------- view tag

int FieldInspectors::GetDateFormatKey(const QMap<int, QString>& formats, const QString& name)
{
    // Searches the map by value, and since QMap runs in ascending key order the smallest key wins
    // when two entries have the same text. With 1 for A, 2 for B and 5 for B, the text B gives 2.
    // A text that is not found gives 0.
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        if (it.value() == name)
            return it.key();
    return 0;
}

// The counterpart of showEditPage for the view tag: visible rows first, then values, then the
// focus. An empty caption or no current field ends it once the rows have been hidden.
void FieldInspectors::showViewPage(const QString& caption)
{
    ++m_loading;
    const ScopeExit loaded([this] { --m_loading; });
    VerticalGrid& g = *m_viewGrid;
    const QString name = field();
    // Letter case is ignored in the test, but the stored spelling is what goes on to the rule
    // function and into the row. An unknown or empty format is treated as None without changing
    // the stored one.
    QString format = QStringLiteral("None");
    const QString stored = text(QStringLiteral("FldFmtType"));
    if (formatItems().contains(stored, Qt::CaseInsensitive))
        format = stored;
    const QStringList shown = viewTagPageRows(caption, format, get(QStringLiteral("FldType")).toInt(),
                                              text(QStringLiteral("FldHtmlTag")));
    for (VerticalGridRow row : g.allRows())
        g.setRowVisible(row, shown.contains(VerticalGrid::rowName(row)));
    if (name.isEmpty() || caption.isEmpty())
        return;
    // There is a single custom attributes row for both tags, so it is moved under the category
    // that is visible for this one.
    g.moveRow(
        g.findRow(QStringLiteral("vgrViewCustomAttributes")),
        g.findRow(caption == QLatin1String("Image") ? QStringLiteral("vgrImage") : QStringLiteral("vgrDiv")));
    for (const RowProperty& entry : viewTextRows)
        setRowValue(&g, QString::fromLatin1(entry.row), text(QString::fromLatin1(entry.property)));
    for (const RowProperty& entry : viewIntegerRows)
        setRowValue(&g, QString::fromLatin1(entry.row),
                    get(QString::fromLatin1(entry.property)).toLongLong());
    for (const RowProperty& entry : viewBoolRows)
        setRowValue(&g, QString::fromLatin1(entry.row), trueFalse(flag(QString::fromLatin1(entry.property))));
    setRowValue(&g, QStringLiteral("vgrFormat"), format);
    // The engine keeps the number of the date format and the row shows its text. A number without
    // an entry shows as an empty text.
    setRowValue(&g, QStringLiteral("vgrDTNamedFormat"),
                m_form.state().dateFormats.value(get(QStringLiteral("FldDtFormat")).toInt()));
    g.expandAll();
    for (VerticalGridRow row : g.allRows())
        if (!row->isHidden()) {
            g.focusRow(row);
            g.scrollToItem(row);
            break;
        }
}

// A small relayout for a format picked by the user, in place of a full reload: the rows that
// depend on the format are shown or hidden, and the Format row keeps the focus. The property has
// already been written by the caller.
void FieldInspectors::ApplyViewFormat(const QString& format)
{
    ++m_loading;
    m_viewGrid->setValue(m_viewGrid->findRow(QStringLiteral("vgrFormat")), format);
    --m_loading;
    setRowShown(m_viewGrid, QStringLiteral("vgrStringFunc"), format == QLatin1String("String"));
    setRowShown(m_viewGrid, QStringLiteral("vgrDTNamedFormat"), format == QLatin1String("Date/Time"));
    // A pattern makes sense for the three number formats and for Date/Time. String and None hide
    // the row.
    setRowShown(m_viewGrid, QStringLiteral("vgrFormatPattern"),
                QStringList{QStringLiteral("Number"), QStringLiteral("Currency"), QStringLiteral("Percent"),
                            QStringLiteral("Date/Time")}
                    .contains(format));
    ++m_loading;
    m_viewGrid->focusRow(m_viewGrid->findRow(QStringLiteral("vgrFormat")));
    --m_loading;
}

// Fills the list of the row just entered. The lists are made at this point and not when the grid
// is built, because they depend on settings, on the project's date formats and on the fields of
// the current table.
void FieldInspectors::vgViewTagItemChanged(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const QString name = VerticalGrid::rowName(row);
    if (name == QLatin1String("vgrStringFunc")) {
        QStringList items{QString(),
                          QStringLiteral(".ToLower()"),
                          QStringLiteral(".ToLowerInvariant()"),
                          QStringLiteral(".ToString()"),
                          QStringLiteral(".ToUpper()"),
                          QStringLiteral(".ToUpperInvariant()"),
                          QStringLiteral(".Trim()"),
                          QStringLiteral(".TrimEnd()"),
                          QStringLiteral(".TrimStart()")};
        const QString custom =
            m_form.readSetting(QStringLiteral("Settings\\General"), QStringLiteral("StringFunctions"));
        // The user's own functions come from one comma-separated setting and follow the built-in
        // ones. The test for an empty setting avoids a stray blank entry, since splitting an empty
        // text gives a list with one empty item.
        if (!custom.isEmpty())
            items += custom.split(QLatin1Char(','));
        m_viewGrid->setItems(row, items);
    } else if (name == QLatin1String("vgrDTNamedFormat")) {
        QStringList items;
        for (const QString& format : m_form.state().dateFormats)
            if (!format.isEmpty())
                items.append(format);
        m_viewGrid->setItems(row, items);
    } else if (name == QLatin1String("vgrHrefFld") || name == QLatin1String("vgrTooltipFld")) {
        const QString tableName = table();
        if (!tableName.isEmpty())
            m_viewGrid->setItems(row, m_grid.GetFld(tableName, nullptr).names);
    }
}

// Stores a changed view row. The integer and bool tables come first, then the two rows that need a
// translation, and plain text last. Each branch returns, so a row is written by one rule only.
void FieldInspectors::vgViewTagEditValueChanged(QTreeWidgetItem* row)
{
    if (!row || field().isEmpty())
        return;
    const QString name = VerticalGrid::rowName(row);
    const QVariant value = VerticalGrid::value(row);
    const QString valueText = value.toString();
    if (const char* property = propertyOf(viewIntegerRows, name)) {
        // A text that is no number stores 0; only the tooltip width is a 64-bit number, the others
        // take 0 for a number too large for them rather than a cut-down one.
        bool ok = false;
        // The parse fails both for letters and for a number out of range. Given 3000000000, the
        // Width row stores 0 because it exceeds the int range, while the tooltip width keeps it;
        // spaces around a number are trimmed in both.
        if (name == QLatin1String("vgrTooltipWidth")) {
            const qint64 number = valueText.trimmed().toLongLong(&ok);
            set(QString::fromLatin1(property), ok ? number : 0);
        } else {
            const int number = valueText.trimmed().toInt(&ok);
            set(QString::fromLatin1(property), ok ? number : 0);
        }
        return;
    }
    // The notice about the supported picture formats appears when the box is ticked and not when
    // it is cleared. The value itself is stored by the bool table just below.
    if (name == QLatin1String("vgrViewResizeImage") && isTrue(value))
        notice(28);
    if (const char* property = propertyOf(viewBoolRows, name)) {
        set(QString::fromLatin1(property), isTrue(value));
        return;
    }
    if (name == QLatin1String("vgrFormat")) {
        set(QStringLiteral("FldFmtType"), valueText);
        ApplyViewFormat(valueText);
        // The format also decides whether the date picker is offered on the edit page, and
        // ShowDateTimePicker reads the stored format, so this has to come after the write.
        setRowShown(m_editGrid, QStringLiteral("vgrPopupCalendar"), ShowDateTimePicker());
        return;
    }
    if (name == QLatin1String("vgrDTNamedFormat")) {
        set(QStringLiteral("FldDtFormat"), GetDateFormatKey(m_form.state().dateFormats, valueText));
        return;
    }
    if (const char* property = propertyOf(viewTextRows, name))
        set(QString::fromLatin1(property), valueText);
}

// Runs for both grids when a cell editor closes. For most rows it only shows a notice about the
// finished text, the value having been stored already; the custom value of a hidden tag is the
// exception and is checked and stored here.
void FieldInspectors::vgViewTagEdited(VerticalGrid* grid, QTreeWidgetItem* row)
{
    if (!row)
        return;
    const QString name = VerticalGrid::rowName(row);
    const QString value = VerticalGrid::valueText(row);
    TablesGridArea& tables = m_form.tablesGrid();
    if (grid == m_editGrid && name == QLatin1String("vgrHiddenValue")) {
        ObjectTreeEngine* e = engine();
        const QString tableName = table();
        const QString fieldName = field();
        if (!e || tableName.isEmpty() || fieldName.isEmpty())
            return;
        // A custom value is written only if the field's edit tag is not read-only and the field is
        // not the user ID field of its table. Otherwise the message below explains why, and the
        // row goes back to the stored text.
        if (!flag(QStringLiteral("FldHtmlTagReadOnly")) &&
            fieldName != e->tableText(tableName, QStringLiteral("TblUserIDFld"))) {
            set(QStringLiteral("FldTagHiddenValue"), value);
            tables.ShowExpressionNotice(value, 11);
            return;
        }
        m_form.prompter().error(QStringLiteral(
            "Note that HIDDEN Edit Tag (<INPUT type=hidden>) is only used in edit pages, normally the "
            "value\r\nattribute "
            "contains the field value. Custom value is used to update the field with another value,\r\nbut "
            "it cannot be "
            "used with Read-only fields, User ID fields and Detail fields (Foreign key fields)."));
        // The row shows what the engine keeps.
        setRowValue(m_editGrid, name, text(QStringLiteral("FldTagHiddenValue")));
        return;
    }
    // Pairs a row with the number of the notice to show for the expression typed in it. The list
    // covers the edit grid; the view grid has one such row, which is handled on its own below.
    static const QList<QPair<QString, int>> editNotices{
        {QStringLiteral("vgrUploadFolder"), 34},       {QStringLiteral("vgrServerValidateArgs"), 38},
        {QStringLiteral("vgrClientValidateArgs"), 39}, {QStringLiteral("vgrEditCustomAttributes"), 35},
        {QStringLiteral("vgrDefaultYear"), 7},         {QStringLiteral("vgrDefaultQuarter"), 8},
        {QStringLiteral("vgrDefaultMonth"), 9},        {QStringLiteral("vgrDefaultDay"), 12}};
    if (grid == m_viewGrid) {
        if (name == QLatin1String("vgrViewCustomAttributes"))
            tables.ShowExpressionNotice(value, 36);
        return;
    }
    for (const auto& [row_, id] : editNotices)
        if (row_ == name)
            tables.ShowExpressionNotice(value, id);
}

// ---------------------------------------------------------------- edit tag rows

void FieldInspectors::LoadValidateList()
{
    // The list offers captions, which the change handler turns into codes. The user's own
    // functions follow after them and are stored under their own names, because no caption matches
    // them.
    const AppState& state = m_form.state();
    QStringList items;
    for (const QString& caption : state.validationNames)
        if (!caption.isEmpty())
            items.append(caption);
    const QString custom =
        m_form.readSetting(QStringLiteral("Settings\\General"), QStringLiteral("CustomValidationFunctions"));
    if (!custom.isEmpty())
        items += custom.split(QLatin1Char(','));
    setRowItems(m_editGrid, QStringLiteral("vgrValidate"), items);
}

// Fills lists in the edit grid on demand. Validation needs no table and is therefore served before
// the test for one; the field lists are taken from the current table.
void FieldInspectors::vgEditTagItemChanged(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const QString name = VerticalGrid::rowName(row);
    const QString tableName = table();
    if (name == QLatin1String("vgrValidate")) {
        LoadValidateList();
        return;
    }
    if (tableName.isEmpty())
        return;
    if (name == QLatin1String("vgrFileNameFld") || name == QLatin1String("vgrFileTypeFld"))
        m_editGrid->setItems(row, m_grid.GetFld(tableName, isTextTypeField).names);
    else if (name == QLatin1String("vgrFileSizeFld") || name == QLatin1String("vgrFileWidthFld") ||
             name == QLatin1String("vgrFileHeightFld"))
        m_editGrid->setItems(row, m_grid.GetFld3(tableName, true).names);
}

void FieldInspectors::ToggleFilterName(const QString& name, bool add)
{
    set(QStringLiteral("FldFilterName"), FldFilterName(text(QStringLiteral("FldFilterName")), name, add));
}

// Brings a refused integer row back to what the engine holds. The property is found through
// editIntegerRows, so a row outside that table would keep the refused text.
void FieldInspectors::integerRowRejected(QTreeWidgetItem* row, const QString& typed)
{
    Q_UNUSED(row);
    // Nothing was written; the row shows the stored number again.
    m_form.prompter().error(QStringLiteral("'%1' is not a valid integer value").arg(typed));
    // The stored number is set under a raised counter, so putting it back does not count as a new
    // edit.
    ++m_loading;
    for (const RowProperty& entry : editIntegerRows)
        if (VerticalGrid::rowName(row) == QLatin1String(entry.row))
            m_editGrid->setValue(row, get(QString::fromLatin1(entry.property)).toLongLong());
    --m_loading;
}

// Returns false only for a FILE field that is not binary when another field is chosen. Such a
// field holds the file name itself, as set up in EditTagBtnChange; a binary field may keep the
// name in any other field. The caller puts the old value back.
bool FieldInspectors::vgrFileNameFldEditPropertiesValidate(const QString& value)
{
    const QString name = field();
    if (name.isEmpty() || text(QStringLiteral("FldHtmlTag")) != QLatin1String("FILE") ||
        fieldclass::isBinary(get(QStringLiteral("FldType")).toInt()) || value == name)
        return true;
    m_form.prompter().error(QStringLiteral(
        "File name field must be the file upload field itself. Press 'Esc' key to abandon change."));
    return false;
}

void FieldInspectors::vgrDateIntervalEditPropertiesCloseUp()
{
    // Reads the interval from the row itself, which is what the user has just picked, and shows
    // only the default rows that go with it.
    const QString interval = rowText(m_editGrid, QStringLiteral("vgrDateInterval"));
    const DateDefaultRows rows = dateDefaultRows(true, interval);
    setRowShown(m_editGrid, QStringLiteral("vgrDefaultYear"), rows.year);
    setRowShown(m_editGrid, QStringLiteral("vgrDefaultQuarter"), rows.quarter);
    setRowShown(m_editGrid, QStringLiteral("vgrDefaultMonth"), rows.month);
    setRowShown(m_editGrid, QStringLiteral("vgrDefaultDay"), rows.day);
}

// Fits the validation rows to the function just chosen: limits for some, arguments for others, and
// the date picker where the field now counts as a date. It runs after the change handler has
// returned and puts the focus back on the Validate row.
void FieldInspectors::validateRelayout(bool entryFound)
{
    const ValidationRows rows =
        validationRelayout(rowText(m_editGrid, QStringLiteral("vgrValidate")), entryFound);
    setRowShown(m_editGrid, QStringLiteral("vgrMin"), rows.minMax);
    setRowShown(m_editGrid, QStringLiteral("vgrMax"), rows.minMax);
    setRowShown(m_editGrid, QStringLiteral("vgrServerValidateArgs"), rows.arguments);
    setRowShown(m_editGrid, QStringLiteral("vgrClientValidateArgs"), rows.arguments);
    setRowShown(m_editGrid, QStringLiteral("vgrPopupCalendar"), ShowDateTimePicker());
    ++m_loading;
    m_editGrid->focusRow(m_editGrid->findRow(QStringLiteral("vgrValidate")));
    --m_loading;
}

// Stores a changed edit row. The order of the tests matters: rows that need more than a plain
// write are caught before the table that also lists them, and the text table comes last. Nothing
// is done without a current field.
void FieldInspectors::vgEditTagEditValueChanged(QTreeWidgetItem* row)
{
    if (!row || field().isEmpty())
        return;
    const QString name = VerticalGrid::rowName(row);
    const QVariant value = VerticalGrid::value(row);
    const QString valueText = value.toString();
    // Given 12, the number is stored; given 12a, strictInteger returns nothing, the engine keeps
    // the old number, and the message comes through integerRejected.
    if (const char* property = propertyOf(editIntegerRows, name)) {
        // Strict integer rows: only a number is written; the grid reports a text that is none.
        if (const std::optional<qint64> number = strictInteger(valueText)) {
            if (name == QLatin1String("vgrInputTagMaxLen"))
                set(QString::fromLatin1(property), *number);
            else
                set(QString::fromLatin1(property), int(*number));
        }
        return;
    }
    if (name == QLatin1String("vgrResizeImage") && isTrue(value))
        notice(28);
    // Has to stand before the bool table, which also holds this row: the dropdown width and height
    // are offered only while multiple selection is on.
    if (name == QLatin1String("vgrSelectMulti")) {
        set(QStringLiteral("FldSelectMultiple"), isTrue(value));
        setRowShown(m_editGrid, QStringLiteral("vgrDropdownWidth"), isTrue(value));
        setRowShown(m_editGrid, QStringLiteral("vgrDropdownHeight"), isTrue(value));
        return;
    }
    if (const char* property = propertyOf(editBoolRows, name)) {
        set(QString::fromLatin1(property), isTrue(value));
        return;
    }
    // Text that is no number, an empty one included, is stored as 5. Unlike the strict integer
    // rows, this one gives no message.
    if (name == QLatin1String("vgrRepeatColumns")) {
        bool ok = false;
        const int columns = valueText.trimmed().toInt(&ok);
        set(QStringLiteral("FldRepeatColumns"), ok ? columns : 5);
        return;
    }
    // Switches between a lookup table and fixed values. The new type is written before ReShowTab,
    // which reads it to choose and load the side panel. ReShowTab moves the focus to the first
    // visible row, so it is then brought back to this one under a raised counter.
    if (name == QLatin1String("vgrLinkTable")) {
        const bool ticked = isTrue(value);
        m_valuesPanel->setVisible(!ticked && text(QStringLiteral("FldHtmlTag")) != QLatin1String("HIDDEN"));
        m_lookupPanel->setVisible(ticked);
        set(QStringLiteral("FldSelectType"), ticked ? QStringLiteral("Table") : QStringLiteral("Values"));
        ReShowTab();
        ++m_loading;
        m_editGrid->focusRow(m_editGrid->findRow(QStringLiteral("vgrLinkTable")));
        --m_loading;
        return;
    }
    if (name == QLatin1String("vgrValidate")) {
        const AppState& state = m_form.state();
        // The caption typed or picked is turned into its code. A text that matches none is taken
        // as the name of the user's own function and stored unchanged, the reverse of what
        // TabValidateShow does.
        const int entry = validationEntryByCaption(state.validationNames, valueText);
        set(QStringLiteral("FldValidate"),
            entry >= 0 ? state.validationCodes.at(std::size_t(entry)) : valueText);
        // The rows are laid out again once the change has finished.
        QPointer<FieldInspectors> self(this);
        // A zero timer runs the relayout on the next pass of the event loop, since hiding rows and
        // moving the focus within the grid's own change signal would disturb the editor that sent
        // it. The guarded pointer covers the case that the inspectors are gone by then.
        QTimer::singleShot(0, this, [self, entry] {
            if (self)
                self->m_form.guarded([self, entry] { self->validateRelayout(entry >= 0); });
        });
        return;
    }
    // Each relative filter box adds its own name to the shared property or takes it out, leaving
    // the names of the other filters in place.
    for (const RelativeFilter& filter : relativeFilters())
        if (name == QLatin1String(filter.row)) {
            ToggleFilterName(QString::fromLatin1(filter.name), isTrue(value));
            return;
        }
    // One interval can stand for several properties, depending on the data type and the column id,
    // so the rule function returns a list of writes and each of them is carried out.
    if (name == QLatin1String("vgrGroupingInterval")) {
        for (const auto& [property, written] :
             groupingCodes(get(QStringLiteral("FldType")).toInt(), get(QStringLiteral("FldColumnID")).toInt(),
                           valueText)
                 .values)
            set(property, written);
        return;
    }
    // Checked before anything is stored. On a refusal the row shows the stored name again through
    // setRowValue, which does not start this handler anew.
    if (name == QLatin1String("vgrFileNameFld") && !vgrFileNameFldEditPropertiesValidate(valueText)) {
        setRowValue(m_editGrid, name, text(QStringLiteral("FileNameFld")));
        return;
    }
    if (const char* property = propertyOf(editTextRows, name))
        set(QString::fromLatin1(property), valueText);
}

// ---------------------------------------------------------------- field templates

namespace {

// The in-place editor of an inspector row: posting sets the row's value, which runs the inspector's
// value-change handler as typing would.
class InspectorRowPort : public FieldInspectorPort
{
public:
    // Holds references to the grid and the row and owns neither, so it should not outlive the
    // button click it is made for.
    InspectorRowPort(VerticalGrid& grid, QTreeWidgetItem* row) : m_grid(grid), m_row(row) {}
    QString inPlaceText() const override { return VerticalGrid::valueText(m_row); }
    void postInPlace(const QString& value) override
    {
        // An editor left open would write its older text back when it closes.
        m_grid.closeInPlaceEditor();
        m_grid.setValue(m_row, value);
    }
    void repaint() override { m_grid.viewport()->update(); }

private:
    VerticalGrid& m_grid;
    QTreeWidgetItem* m_row;
};

} // namespace

// Routes the button of a template row to the dialog code for that row. The port and the template
// object live only for this call; results come back through postInPlace and so are stored by the
// ordinary change handler. A row name not listed here does nothing.
void FieldInspectors::fieldTemplateButtonClick(VerticalGrid* grid, QTreeWidgetItem* row, int button)
{
    const QString name = VerticalGrid::rowName(row);
    InspectorRowPort port(*grid, row);
    FieldTemplates templates(m_form, port);
    templates.extensionDialog = m_extensionDialog;
    if (name == QLatin1String("vgrViewTemplate"))
        templates.vgrViewTemplateEditPropertiesButtonClick(button);
    else if (name == QLatin1String("vgrEditTemplate"))
        templates.vgrEditTemplatePropertiesButtonClick(button);
    else if (name == QLatin1String("vgrEvents"))
        templates.vgrEventsEditPropertiesButtonClick();
    else if (name == QLatin1String("vgrOptionTemplate"))
        templates.vgrOptionTemplateEditPropertiesButtonClick();
}

// Takes the factory for the extensions dialog, which fieldTemplateButtonClick hands on to each
// template object. An empty factory disables the first button of both custom tag rows and gives
// the reason; with a factory the reason is empty.
void FieldInspectors::setExtensionDialog(std::function<std::unique_ptr<TagExtensionDialog>()> factory)
{
    m_extensionDialog = std::move(factory);
    const QString reason =
        m_extensionDialog ? QString() : tr("Choosing a template extension needs the extensions dialog");
    for (const auto& [grid, name] :
         {std::pair{m_viewGrid, "vgrViewTemplate"}, std::pair{m_editGrid, "vgrEditTemplate"}})
        VerticalGrid::setButtonDisabled(grid->findRow(QString::fromLatin1(name)), 0, reason);
}

// ---------------------------------------------------------------- lookup table

void FieldInspectors::updateLookupAdvanced()
{
    // Child lookups build on a finished lookup, so the button needs the table, the link field and
    // the first display field. It reads the stored properties and therefore has to be called after
    // they are written.
    if (QAction* advanced = button(QStringLiteral("dxBarBtnLookupAdvanced")))
        advanced->setEnabled(!text(QStringLiteral("FldTagLnkTbl")).isEmpty() &&
                             !text(QStringLiteral("FldTagLnkFld")).isEmpty() &&
                             !text(QStringLiteral("FldTagLnkDisplay")).isEmpty());
}

// Loads the lookup rows for the current field and adjusts which of them can be used. The panel's
// own visibility is set beforehand in showLookupOrValues.
void FieldInspectors::LoadLookupPanel()
{
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    const QString name = field();
    if (!e || name.isEmpty())
        return;
    ++m_loading;
    const ScopeExit loaded([this] { --m_loading; });
    VerticalGrid& g = *m_lookupGrid;
    // Parent tables are offered only when the current table can be added to or edited as a detail
    // and is in fact the detail of some master. Otherwise a parent field can only lie in the same
    // table, and the choice is hidden.
    bool detailLookup = false;
    if (e->tableFlag(tableName, QStringLiteral("TblDetailAdd")) ||
        e->tableFlag(tableName, QStringLiteral("TblDetailEdit")))
        for (const MasterDetailPair& pair : e->masterDetails())
            detailLookup = detailLookup || pair.detailTable == tableName;
    for (const RowProperty& entry : lookupTextRows)
        setRowValue(&g, QString::fromLatin1(entry.row), text(QString::fromLatin1(entry.property)));
    setRowValue(&g, QStringLiteral("vgrLinkDistinct"), trueFalse(flag(QStringLiteral("FldTagLnkDistinct"))));
    // Groups 2 to 4 are unfolded only if one of their three properties is set, which keeps the
    // panel short. The first group is left as it is.
    for (int number = 2; number <= 4; ++number) {
        const bool used = !text(QStringLiteral("FldParentSelectTbl%1").arg(number)).isEmpty() ||
                          !text(QStringLiteral("FldParentSelect%1").arg(number)).isEmpty() ||
                          !text(QStringLiteral("FldSelectFilterFld%1").arg(number)).isEmpty();
        g.findRow(QStringLiteral("vgrParentFilter%1").arg(number))->setExpanded(used);
    }
    for (int number = 1; number <= 4; ++number)
        setRowShown(&g, QStringLiteral("vgrParentTbl%1").arg(number), detailLookup);
    setRowValue(&g, QStringLiteral("vgrAllowAdd"), trueFalse(flag(QStringLiteral("FldSelectAllowAdd"))));
    setRowValue(&g, QStringLiteral("vgrAutoFill"), trueFalse(flag(QStringLiteral("FldAutoFill"))));
    const QString tag = text(QStringLiteral("FldHtmlTag"));
    // Sorting and searching by the displayed text are not offered for check boxes or for lists
    // with multiple selection, where one field holds several keys.
    const bool sortRows = tag != QLatin1String("CHECKBOX") &&
                          !(tag == QLatin1String("SELECT") && flag(QStringLiteral("FldSelectMultiple")));
    setRowShown(&g, QStringLiteral("vgrAllowSort"), sortRows);
    setRowShown(&g, QStringLiteral("vgrAllowSearch"), sortRows);
    // A lookup filter rules out sorting and searching, so both rows become read-only and are shown
    // blank in place of True or False. The stored flags are not touched, and they are shown again
    // when a field is loaded without a filter.
    const bool filtered = !text(QStringLiteral("FldSelectFilter")).trimmed().isEmpty();
    for (const auto& [row, property] : {std::pair{"vgrAllowSort", "FldVirtualLookup"},
                                        std::pair{"vgrAllowSearch", "FldVirtualLookupSearch"}}) {
        g.setReadOnly(g.findRow(QString::fromLatin1(row)), filtered);
        setRowValue(&g, QString::fromLatin1(row),
                    filtered ? QVariant() : QVariant(trueFalse(flag(QString::fromLatin1(property)))));
    }
    updateLookupAdvanced();
}

// Paints a check mark for the two rows that have both a tick and a button, and so cannot use the
// ordinary check box editor. Other rows are left alone.
void FieldInspectors::vgLookupTableDrawValue(QTreeWidgetItem* row)
{
    const QString name = VerticalGrid::rowName(row);
    if (name != QLatin1String("vgrAutoFill") && name != QLatin1String("vgrAllowAdd"))
        return;
    // A check mark of the active style in place of the text.
    static const auto mark = [](QStyle* style, bool on) {
        // The mark is drawn by the active style into a small transparent picture, which keeps its
        // look close to the real check boxes in the other rows.
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        QStyleOptionButton option;
        option.rect = picture.rect();
        option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        return QIcon(picture);
    };
    row->setIcon(1, mark(m_lookupGrid->style(), isTrue(VerticalGrid::value(row))));
    // The row's value stays the text True or False, which the storing handler reads; it is only
    // made invisible so that it does not show beside the mark.
    row->setForeground(1, QBrush(Qt::transparent));
}

// Fills the list of a lookup row when it is entered or opened. Fields come from the lookup table,
// from the parent table or from the current table, depending on the row, so a change to one row
// affects the lists offered by others.
void FieldInspectors::vgLookupTableItemChanged(QTreeWidgetItem* row)
{
    ObjectTreeEngine* e = engine();
    if (!row || !e)
        return;
    const QString name = VerticalGrid::rowName(row);
    const QString tableName = table();
    const ProjectObjectList& objects = m_form.state().projectObjects;
    if (name == QLatin1String("vgrLinkTableName")) {
        QStringList items{QString()};
        DatabasePane& pane = DatabasePane::of(m_form);
        for (int index = 0; index < objects.count(); ++index) {
            const QString object = objects.nameAt(index);
            const int kind = int(objects.kindAt(index));
            // Reports are offered only to their own fields.
            const bool report = kind == 4 || (kind >= 7 && kind <= 10);
            if (pane.IsLoaded(object) && (!report || object.compare(tableName, Qt::CaseInsensitive) == 0))
                items.append(object);
        }
        m_lookupGrid->setItems(row, items);
    } else if (name == QLatin1String("vgrLinkFld") || name.startsWith(QLatin1String("vgrLinkDispFld")) ||
               name == QLatin1String("vgrLinkOrderFld") || name == QLatin1String("vgrLinkGroupFld") ||
               name.startsWith(QLatin1String("vgrFilterFld"))) {
        m_lookupGrid->setItems(row, m_grid.GetLnkFld(text(QStringLiteral("FldTagLnkTbl"))).names);
    } else if (name.startsWith(QLatin1String("vgrParentTbl"))) {
        // Offers no parent, the current table, and then each master of which the current table is
        // a detail.
        QStringList items{QString(), tableName};
        for (const MasterDetailPair& pair : e->masterDetails())
            if (pair.detailTable == tableName)
                items.append(pair.masterTable);
        m_lookupGrid->setItems(row, items);
    } else if (name.startsWith(QLatin1String("vgrParentFld"))) {
        // The last digit ties a parent field to the parent table of the same group: vgrParentFld2
        // looks at vgrParentTbl2. An empty parent table means that the field lies in the current
        // table.
        QString parent = rowText(m_lookupGrid, QStringLiteral("vgrParentTbl") + name.right(1));
        if (parent.isEmpty())
            parent = tableName;
        m_lookupGrid->setItems(row, m_grid.GetFld(parent, nullptr).names);
    }
}

// Stores a changed lookup row. Text rows share one path with the checks and follow-ups that some
// of them need; the tick rows are sent on to their own methods below.
void FieldInspectors::vgLookupTableEditValueChanged(QTreeWidgetItem* row)
{
    if (!row || field().isEmpty())
        return;
    const QString name = VerticalGrid::rowName(row);
    const QVariant value = VerticalGrid::value(row);
    // A value that is not text, such as the blank one of a cleared row, is stored as an empty
    // text.
    const QString valueText = value.typeId() == QMetaType::QString ? value.toString() : QString();
    if (const char* property = propertyOf(lookupTextRows, name)) {
        // These two checks only warn. The chosen name is stored afterwards in every case, and the
        // checks run before the write, so they compare it with the settings as they stand.
        if (name == QLatin1String("vgrLinkFld"))
            vgrLinkFldEditPropertiesValidate(valueText);
        else if (name.startsWith(QLatin1String("vgrParentFld")))
            vgrParentFldEditPropertiesValidate(name.right(1).toInt(), valueText);
        set(QString::fromLatin1(property), valueText);
        if (name == QLatin1String("vgrLinkTableName") || name == QLatin1String("vgrLinkFld") ||
            name == QLatin1String("vgrLinkDispFld1"))
            updateLookupAdvanced();
        // A filter makes the sort and search rows read-only and blank at once, as LoadLookupPanel
        // does for a stored one. A filter of spaces alone counts as empty.
        if (name == QLatin1String("vgrLinkFilter")) {
            const bool filtered = !valueText.trimmed().isEmpty();
            for (const char* sortRow : {"vgrAllowSort", "vgrAllowSearch"}) {
                VerticalGridRow target = m_lookupGrid->findRow(QString::fromLatin1(sortRow));
                m_lookupGrid->setReadOnly(target, filtered);
                if (filtered)
                    setRowValue(m_lookupGrid, QString::fromLatin1(sortRow), QVariant());
            }
        }
        return;
    }
    if (name == QLatin1String("vgrLinkDistinct"))
        set(QStringLiteral("FldTagLnkDistinct"), isTrue(value));
    else if (name == QLatin1String("vgrAutoFill"))
        set(QStringLiteral("FldAutoFill"), isTrue(value));
    else if (name == QLatin1String("vgrAllowAdd"))
        allowAdd(value.toString());
    else if (name == QLatin1String("vgrAllowSort"))
        ApplyVirtualLookup(value.toString());
    else if (name == QLatin1String("vgrAllowSearch"))
        ApplyVirtualLookupSearch(value.toString());
}

namespace {

// Collects the fields of the lookup table that a user must fill in for a new option to be found
// and shown: up to four display fields and four filter fields. Empty settings are left out. The
// reader is passed in as a function because the values belong to the current field.
QStringList displayAndFilterFields(const std::function<QString(const QString&)>& text)
{
    QStringList names;
    for (const char* property :
         {"FldTagLnkDisplay", "FldTagLnkDisp2", "FldTagLnkDisp3", "FldTagLnkDisp4", "FldSelectFilterFld",
          "FldSelectFilterFld2", "FldSelectFilterFld3", "FldSelectFilterFld4"}) {
        const QString name = text(QString::fromLatin1(property));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

} // namespace

// Ticking Allow add also prepares the lookup table: adding is switched on for the table and for
// each updatable field that the lookup displays or filters by. Clearing the tick resets only the
// flag of the current field and leaves the lookup table as it is.
void FieldInspectors::allowAdd(const QString& value)
{
    ObjectTreeEngine* e = engine();
    if (value != QLatin1String("True")) {
        set(QStringLiteral("FldSelectAllowAdd"), false);
    } else {
        const QString lookup = text(QStringLiteral("FldTagLnkTbl"));
        if (e && e->tableExists(lookup)) {
            // Restores the user's selection in the database pane after the engine has been working
            // on another table.
            const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
            e->setTableValue(lookup, QStringLiteral("TblAddOpt"), true);
            const QStringList wanted = displayAndFilterFields([this](const QString& p) { return text(p); });
            for (const QString& candidate : e->fieldNames(lookup)) {
                const FieldFacts facts = readFieldFacts(*e, lookup, candidate);
                // A field that cannot be updated is passed over even if the lookup displays it.
                // Fields that already have the flag keep it, since nothing here clears one.
                if (IsUpdatableAttribute(facts.attribute) && wanted.contains(candidate))
                    e->setFieldValue(lookup, candidate, QStringLiteral("FldAddOpt"), true);
            }
            // With a filter in place a new option might not meet its condition, and so would not
            // appear in the list it was added to.
            if (!text(QStringLiteral("FldSelectFilter")).trimmed().isEmpty())
                notice(25);
        }
        set(QStringLiteral("FldSelectAllowAdd"), true);
    }
    updateLookupAdvanced();
}

// Lets the user pick which fields of the lookup table are asked for when an option is added. It
// needs a complete lookup and says so if there is none; cancelling writes nothing.
void FieldInspectors::vgrAllowAddEditPropertiesButtonClick()
{
    ObjectTreeEngine* e = engine();
    if (!e || field().isEmpty())
        return;
    const QString lookup = text(QStringLiteral("FldTagLnkTbl"));
    if (lookup.isEmpty() || text(QStringLiteral("FldTagLnkFld")).isEmpty() ||
        text(QStringLiteral("FldTagLnkDisplay")).isEmpty()) {
        m_form.prompter().error(QStringLiteral("Please setup lookup table for current field first."));
        return;
    }
    TfrmCheckList dialog(&m_form);
    dialog.setWindowTitle(QStringLiteral("Select Fields to Add"));
    const TfrmCheckList::Registration registration(&dialog);
    const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
    if (!e->tableExists(lookup))
        return;
    const QStringList wanted = displayAndFilterFields([this](const QString& p) { return text(p); });
    dialog.showCheckList();
    const QStringList fields = e->fieldNames(lookup);
    for (const QString& candidate : fields) {
        const FieldFacts facts = readFieldFacts(*e, lookup, candidate);
        const bool enabled = IsUpdatableAttribute(facts.attribute);
        const bool addOpt =
            boolCellText(e->fieldValue(lookup, candidate, QStringLiteral("FldAddOpt")).value_or(false)) ==
            QLatin1String("True");
        // A field starts ticked if it can be updated and is either used by the lookup or already
        // marked for adding. A field that cannot be updated is listed but stays unticked and
        // disabled.
        dialog.addItem(candidate, enabled && (wanted.contains(candidate) || addOpt), enabled);
    }
    // An optional hook that is called with the prepared dialog just before it runs; the other
    // dialogs opened by this class offer the same.
    if (beforeDialog)
        beforeDialog(dialog);
    if (m_form.runDialog(dialog) != QDialog::Accepted)
        return;
    // Goes through all fields and not only the ticked ones, so that taking away a tick clears the
    // stored flag. A field that is not found in the dialog is stored as false.
    for (const QString& candidate : fields) {
        const int index = dialog.indexOf(candidate);
        e->setFieldValue(lookup, candidate, QStringLiteral("FldAddOpt"),
                         index >= 0 && dialog.isChecked(index));
    }
}

// Opens the SQL builder on the lookup table and the present filter, both taken from the rows. It
// needs an open database and a current field.
void FieldInspectors::vgrLinkFilterEditPropertiesButtonClick()
{
    ObjectTreeEngine* e = engine();
    if (!e || e->DBCnt() <= 0 || field().isEmpty())
        return;
    TSQLBuilderForm dialog(m_form);
    dialog.FTableName = rowText(m_lookupGrid, QStringLiteral("vgrLinkTableName"));
    dialog.mmWhere()->setPlainText(rowText(m_lookupGrid, QStringLiteral("vgrLinkFilter")));
    if (beforeDialog)
        beforeDialog(dialog);
    if (m_form.runDialog(dialog) != QDialog::Accepted)
        return;
    const QString filter = dialog.mmWhere()->toPlainText().trimmed();
    // Set without raising m_loading, so the change handler runs and blocks or frees the sort and
    // search rows to match the new filter.
    m_lookupGrid->setValue(m_lookupGrid->findRow(QStringLiteral("vgrLinkFilter")), filter);
    set(QStringLiteral("FldSelectFilter"), filter);
    m_form.tablesGrid().ShowExpressionNotice(filter.isEmpty() ? QString() : QStringLiteral("Filter"), 19);
}

// Warns when the link field chosen does not suit the current field. It never refuses the choice,
// and it shows at most one of its two messages.
void FieldInspectors::vgrLinkFldEditPropertiesValidate(const QString& name)
{
    ObjectTreeEngine* e = engine();
    if (!e || name.isEmpty() || field().isEmpty())
        return;
    const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
    const QString lookup = rowText(m_lookupGrid, QStringLiteral("vgrLinkTableName"));
    // A name that is not a field of the lookup table cannot be compared, so it passes without a
    // warning.
    if (!e->fieldValue(lookup, name, QStringLiteral("FldName")))
        return;
    const auto linkValue = [e, &lookup, &name](const char* property) {
        return e->fieldValue(lookup, name, QString::fromLatin1(property)).value_or(QVariant());
    };
    const int type = get(QStringLiteral("FldType")).toInt();
    const int linkType = linkValue("FldType").toInt();
    const TdbType kind = databaseKind(*e);
    // For MySQL and PostgreSQL the message uses the type names kept with the fields; other
    // databases get a name derived from the numeric type. Only the wording depends on this, as the
    // comparison itself uses the numbers.
    const bool typeNames = kind == TdbType::dbMySQL || kind == TdbType::dbPostgreSQL;
    const QString typeText = typeNames ? text(QStringLiteral("FldTypeName")) : DataTypeToText(type);
    const QString linkText = typeNames ? linkValue("FldTypeName").toString() : DataTypeToText(linkType);
    // A field that holds several keys, as multiple selections and check boxes do, may differ in
    // type from the link field. If the user has switched notice 9 off, the method goes on to the
    // second check and does not stop here.
    if (!linkTypesCompatible(type, linkType) && !flag(QStringLiteral("FldSelectMultiple")) &&
        text(QStringLiteral("FldHtmlTag")) != QLatin1String("CHECKBOX") && m_form.state().showAgain(9)) {
        m_form.ShowAgainMessage(9, MsgKind::Warning, fieldInspectorNoticeText(9).arg(typeText, linkText));
        return;
    }
    if (boolCellText(linkValue("FldSelectMultiple")) == QLatin1String("True"))
        m_form.prompter().warning(
            QStringLiteral("Fields allowing multiple selection should not be used as Link Field."));
}

// Warns when the parent field is not among the fields that GetFld2 lists for its parent table. An
// empty parent table means the current one.
void FieldInspectors::vgrParentFldEditPropertiesValidate(int number, const QString& value)
{
    QString parent = rowText(m_lookupGrid, QStringLiteral("vgrParentTbl%1").arg(number));
    if (parent.isEmpty())
        parent = table();
    if (!m_grid.GetFld2(parent).names.contains(value))
        m_form.ShowAgainMessage(12, MsgKind::Warning, fieldInspectorNoticeText(12).arg(value));
}

// Settles a search operator after the list of operators has changed. If the remembered one is gone
// and equals is on offer, equals is stored and shown: for LIKE and a list of = and <>, the result
// is =. If it is still on offer, only the cell is set again. In all other cases nothing changes.
void FieldInspectors::restoreOperator(const char* property, const QStringList& list,
                                      const QString& remembered, int column)
{
    QTreeWidgetItem* focused = m_grid.tlFields()->currentItem();
    // The focused row may belong to another field, and writing to its cell would then show a wrong
    // operator there, so the cell is touched only when the names agree.
    const bool focusedIsField = focused && focused->text(m_grid.column(FieldColumn::colFieldName)) == field();
    if (!list.contains(remembered) && list.contains(QStringLiteral("="))) {
        // The engine gets "=" whichever row the grid has focused.
        set(QString::fromLatin1(property), QStringLiteral("="));
        if (focusedIsField)
            focused->setText(column, QStringLiteral("="));
    } else if (list.contains(remembered) && focusedIsField) {
        focused->setText(column, remembered);
    }
}

// Switches sorting and searching by the lookup's text for the current field. This changes which
// search operators are possible, so the column lists are rebuilt and both stored operators are
// checked against the new ones.
void FieldInspectors::ApplyVirtualLookup(const QString& value)
{
    if (field().isEmpty())
        return;
    if (!text(QStringLiteral("FldSelectFilter")).trimmed().isEmpty())
        notice(37);
    set(QStringLiteral("FldVirtualLookup"), value == QLatin1String("True"));
    // Both operators are noted before the column lists are cleared and refilled, so that
    // restoreOperator can compare the old choice with the new lists.
    const QString first = text(QStringLiteral("FldSrchOpr"));
    const QString second = text(QStringLiteral("FldSrchOpr2"));
    FillSearchOperators();
    const bool virtualLookup = value == QLatin1String("True") &&
                               !text(QStringLiteral("FldTagLnkTbl")).isEmpty() &&
                               !text(QStringLiteral("FldTagLnkFld")).isEmpty() &&
                               !text(QStringLiteral("FldTagLnkDisplay")).isEmpty();
    const OperatorLists lists = searchOperators(get(QStringLiteral("FldType")).toInt(),
                                                flag(QStringLiteral("FldReq")), virtualLookup);
    restoreOperator("FldSrchOpr", lists.first, first, m_grid.column(FieldColumn::colSearchOperator));
    restoreOperator("FldSrchOpr2", lists.second, second, m_grid.column(FieldColumn::colSearchOperator2));
}

// The setting takes effect only together with FldVirtualLookup. It is stored in either case, and a
// tick without that option brings a warning.
void FieldInspectors::ApplyVirtualLookupSearch(const QString& value)
{
    if (field().isEmpty())
        return;
    if (!text(QStringLiteral("FldSelectFilter")).trimmed().isEmpty())
        notice(37);
    set(QStringLiteral("FldVirtualLookupSearch"), value == QLatin1String("True"));
    if (value == QLatin1String("True") && !flag(QStringLiteral("FldVirtualLookup")))
        m_form.prompter().warning(
            QStringLiteral("Allow Sort/Search is disabled. This setting has no effect."));
}

// ---------------------------------------------------------------- child fields and auto fill

void FieldInspectors::RefreshEditTagColumn()
{
    // Reads the edit tag of each listed field again, since the child fields dialog can change
    // fields other than the current one. Selection and painting are held steady meanwhile, and NO
    // is shown as an empty cell.
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    if (!e || tableName.isEmpty())
        return;
    const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
    QTreeWidget* grid = m_grid.tlFields();
    grid->setUpdatesEnabled(false);
    const ScopeExit painting([grid] { grid->setUpdatesEnabled(true); });
    for (int index = 0; index < grid->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = grid->topLevelItem(index);
        const QString tag = e->fieldValue(tableName, row->text(m_grid.column(FieldColumn::colFieldName)),
                                          QStringLiteral("FldHtmlTag"))
                                .value_or(QString())
                                .toString();
        row->setText(m_grid.column(FieldColumn::colEditTag), tag == QLatin1String("NO") ? QString() : tag);
    }
}

// Edits the fields whose lookups depend on the current one. The editor object loads and saves the
// records and the dialog only holds them, which allows a failed save to be tried again with
// nothing lost.
void FieldInspectors::dxBarBtnLookupAdvancedClick()
{
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    const QString parent = field();
    if (!e || tableName.isEmpty() || parent.isEmpty())
        return;
    TfrmChildField dialog(&m_form);
    // The dialog lives on the stack, so the pointer for the two remove handlers is good only while
    // this method runs; the scope guard clears it on the way out.
    m_childFields = &dialog;
    const ScopeExit published([this] { m_childFields = nullptr; });
    connect(dialog.removeCurrentAction(), &QAction::triggered, this,
            [this] { m_form.guarded([this] { dxBarBtnRemoveChildFieldClick(); }); });
    connect(dialog.removeAllAction(), &QAction::triggered, this,
            [this] { m_form.guarded([this] { dxBarBtnRemoveAllChildFieldClick(); }); });
    dialog.setWindowTitle(QStringLiteral("Child Fields (Parent Field - %1)").arg(parent));
    const QStringList candidates = m_grid.GetLnkFld(tableName).names;
    // The last argument lets the dialog fetch the fields of whichever lookup table the user picks
    // for a record, without knowing the fields grid.
    dialog.setUp(candidates, m_form.state().projectObjects.names(),
                 [this](const QString& lookup) { return m_grid.GetLnkFld(lookup).names; });
    ChildFieldEditor editor(*e, tableName, parent);
    {
        // The bookmark is limited to this block, so the selection is restored before the dialog
        // opens. The save further down takes one of its own.
        const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
        dialog.setRecords(editor.load(candidates));
    }
    // A fault found on OK is reported and the dialog opens again with the user's records, nothing
    // written, until the records can be saved or the user cancels.
    for (;;) {
        if (beforeDialog)
            beforeDialog(dialog);
        // Cancelling is the way out of the loop without saving, also after a fault has been
        // reported.
        if (m_form.runDialog(dialog) != QDialog::Accepted)
            break;
        QStringList faults;
        {
            const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
            faults = editor.save(dialog.records());
        }
        if (faults.isEmpty())
            break;
        m_form.prompter().error(faults.join(QStringLiteral("\r\n")));
    }
    // Runs after a cancel as well as after a save.
    RefreshEditTagColumn();
}

void FieldInspectors::dxBarBtnRemoveChildFieldClick()
{
    // Null while no child fields dialog is open, and then there is nothing to remove.
    if (m_childFields)
        m_childFields->RemoveCurrentField();
}

void FieldInspectors::dxBarBtnRemoveAllChildFieldClick()
{
    if (m_childFields)
        m_childFields->btnClearClick();
}

// Edits which fields of the current table are filled from which fields of the lookup table once an
// option is chosen. Only a field that the editor accepts as a parent gets the dialog; for others
// the reason is shown.
void FieldInspectors::vgrAutoFillEditPropertiesButtonClick()
{
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    const QString name = field();
    if (!e || tableName.isEmpty() || name.isEmpty())
        return;
    AutoFillEditor editor(*e, tableName, name);
    if (!editor.isProperParent()) {
        m_form.prompter().error(AutoFillEditor::improperParentText());
        return;
    }
    const QString lookup = text(QStringLiteral("FldTagLnkTbl"));
    // Targets are fields of the current table and sources fields of the lookup table, each
    // narrowed by its own rule before the stored pairs are loaded.
    const QStringList targets = m_grid.GetFld(tableName, IsAutoFillTargetField).names;
    const QStringList sources = m_grid.GetFld(lookup, IsAutoFillSourceField).names;
    TfrmAutoFill dialog(&m_form);
    {
        const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
        dialog.setUp(lookup, tableName, sources, editor.load(targets, sources));
    }
    if (beforeDialog)
        beforeDialog(dialog);
    if (m_form.runDialog(dialog) != QDialog::Accepted)
        return;
    const BookmarkScope bookmark(m_form.state().bookmarks, DatabasePane::of(m_form).selection());
    editor.save(dialog.rows());
}

// ---------------------------------------------------------------- user values

void FieldInspectors::LoadUserValues()
{
    // Without a current field the list is left as it is. Otherwise it is rebuilt from the single
    // encoded property, with m_loading raised so that adding rows does not write them back.
    if (field().isEmpty())
        return;
    ++m_loading;
    const ScopeExit loaded([this] { --m_loading; });
    m_userValues->clear();
    // Clearing the list has deleted the items, so a remembered pointer to one of them must be
    // dropped as well.
    m_typedRow = nullptr;
    const DecodedUserValues decoded = decodeUserValues(text(QStringLiteral("FldTagValues")));
    for (qsizetype index = 0; index < decoded.rows.size(); ++index) {
        auto* row =
            new QTreeWidgetItem(m_userValues, {decoded.rows.at(index).first, decoded.rows.at(index).second});
        row->setFlags(row->flags() | Qt::ItemIsEditable);
        // The position in the stored list travels with the row and later tells where its phrases
        // are. Positions count from 1, as writeUserValues expects.
        row->setData(0, PositionRole, decoded.position.at(index));
    }
    m_valueItemsSkipped = decoded.skipped;
    // The highest position and not the number of rows: with positions 1 and 3 the count is 3, so
    // that writeUserValues also reaches the phrases stored for the third place.
    m_userValueCount = 0;
    for (const int position : decoded.position)
        m_userValueCount = std::max(m_userValueCount, position);
}

// Keeps the text of an open cell editor, which is not in the item yet, and writes the list at
// once. The stored values therefore keep up with the typing, and nothing is lost if the editor
// never gets to commit.
void FieldInspectors::setTypedCell(QTreeWidgetItem* row, int column, const QString& typed)
{
    m_typedRow = row;
    m_typedColumn = column;
    m_typedText = typed;
    m_form.guarded([this] { UpdateUserValues(); });
}

void FieldInspectors::tlUserValuesEditValueChanged()
{
    if (!m_loading)
        m_form.guarded([this] {
            // The text is now in the item itself, so the copy taken while typing is dropped;
            // otherwise it would override later changes to that cell.
            m_typedRow = nullptr;
            UpdateUserValues();
        });
}

// Writes the whole list as one encoded property and then lets the phrases follow. It is called for
// each typed letter as well as for each button, and it must see the rows in their final order.
void FieldInspectors::UpdateUserValues()
{
    ObjectTreeEngine* e = engine();
    const QString tableName = table();
    const QString name = field();
    if (!e || e->DBCnt() == 0 || name.isEmpty())
        return;
    // Rewriting the list drops what could not be read: never before the user agreed (when an edit
    // of a cell begins or a button is pressed).
    if (m_valueItemsSkipped > 0)
        return;
    QList<UserValue> rows;
    QList<std::optional<int>> positions;
    for (int index = 0; index < m_userValues->topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = m_userValues->topLevelItem(index);
        UserValue value{row->text(colUserValuesValue), row->text(colUserValuesLabel)};
        // For the cell being typed in, the remembered text takes the place of the item's own text,
        // which is still the old one.
        if (row == m_typedRow && m_typedColumn == colUserValuesValue)
            value.first = m_typedText;
        if (row == m_typedRow && m_typedColumn == colUserValuesLabel)
            value.second = m_typedText;
        rows.append(value);
        const QVariant position = row->data(0, PositionRole);
        // A row added since the last write has no position, and the empty optional stands for
        // that: it has no phrases to bring along.
        positions.append(position.isValid() ? std::optional<int>(position.toInt()) : std::nullopt);
    }
    set(QStringLiteral("FldTagValues"), encodeUserValues(rows));
    writeUserValues(positions);
}

// Returns true when the list may be written. A no leaves the count in place, so UpdateUserValues
// goes on refusing and the stored list stays untouched.
bool FieldInspectors::agreeToRewriteUserValues()
{
    if (m_valueItemsSkipped == 0)
        return true;
    const DlgButton answer = m_form.prompter().ask(
        QStringLiteral("The user values of '%1' hold %2 item(s) that cannot be read. Writing the list drops "
                       "them. Continue?")
            .arg(field())
            .arg(m_valueItemsSkipped),
        MsgKind::Confirmation, DlgButtons{DlgButton::Yes, DlgButton::No});
    if (answer != DlgButton::Yes)
        return false;
    // Cleared before the call below, which would return at once while the count is above zero.
    m_valueItemsSkipped = 0;
    UpdateUserValues();
    return true;
}

// Moves the phrases FldTagCaption1, FldTagCaption2 and so on to the new places of their rows. With
// two rows swapped the positions are 2 and 1: place 1 receives the old second phrase and place 2
// the old first one. If each row is still in its place, no phrase is written.
void FieldInspectors::writeUserValues(const QList<std::optional<int>>& positions)
{
    // The phrases of a value are keyed by its position: they follow their rows to their new places.
    bool moved = false;
    int highest = 0;
    for (qsizetype index = 0; index < positions.size(); ++index) {
        moved = moved || positions.at(index) != std::optional<int>(int(index + 1));
        highest = std::max(highest, positions.at(index).value_or(0));
    }
    highest = std::max<int>(highest, int(positions.size()));
    // Rows removed from the end leave their phrases behind unless the old count is cleared too.
    moved = moved || m_userValueCount > positions.size();
    highest = std::max(highest, m_userValueCount);
    m_userValueCount = int(positions.size());
    ++m_loading;
    // From here on the rows count as stored in their present order. This is done before the early
    // returns, so the positions are right for the next change even when no phrases had to move.
    for (qsizetype index = 0; index < positions.size(); ++index)
        m_userValues->topLevelItem(int(index))->setData(0, PositionRole, int(index + 1));
    --m_loading;
    auto* client = dynamic_cast<ClientObjectTreeEngine*>(engine());
    if (!moved || !client || !client->fen())
        return;
    const qelvo20::client::EngineLanguage language = client->fen().Project().Language();
    if (!language)
        return;
    const QString tableName = table();
    const QString name = field();
    const auto attribute = [](int position) { return QStringLiteral("FldTagCaption%1").arg(position); };
    for (const QString& lang : languageIds()) {
        // All old phrases of a language are read before the first is written. Copying in place
        // would overwrite the phrase of a row that is yet to be moved, as happens with two swapped
        // rows.
        QList<QString> old;
        for (int position = 1; position <= highest; ++position)
            old.append(language.GetFieldPhrase(lang, tableName, name, attribute(position)));
        for (int position = 1; position <= highest; ++position) {
            const qsizetype index = position - 1;
            // Places beyond the last row and rows without an old position get an empty phrase,
            // which clears whatever a former value left there.
            const std::optional<int> from = index < positions.size() ? positions.at(index) : std::nullopt;
            const QString phrase = from && *from >= 1 && *from <= highest ? old.at(*from - 1) : QString();
            language.SetFieldPhrase(lang, tableName, name, attribute(position), phrase);
        }
    }
}

void FieldInspectors::endUserValueEditing()
{
    // Leaving the cell editor posts what it holds.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != m_userValues && m_userValues->isAncestorOf(focused))
        m_userValues->setFocus();
}

// The button handlers share one order: close the open cell editor so that its text is posted, ask
// about unreadable items, change the rows under m_loading, then write the list once. The new row
// carries no position and so starts without phrases.
void FieldInspectors::dxBarBtnAddClick()
{
    endUserValueEditing();
    if (!agreeToRewriteUserValues())
        return;
    ++m_loading;
    auto* row = new QTreeWidgetItem(m_userValues, {QString(), QString()});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    --m_loading;
    // Made current after the counter is back at its old value, because choosing the row can open
    // its editor and mayEdit looks at that counter.
    m_userValues->setCurrentItem(row, 0);
    UpdateUserValues();
    if (m_userValues->isVisible())
        m_userValues->setFocus();
}

void FieldInspectors::dxBarBtnRemoveClick()
{
    endUserValueEditing();
    if (!agreeToRewriteUserValues())
        return;
    QTreeWidgetItem* row = m_userValues->currentItem();
    if (!row)
        return;
    ++m_loading;
    // Deleting the item takes it out of the tree. The remembered pointer is dropped first, so that
    // UpdateUserValues does not compare its rows with an item that no longer exists.
    if (m_typedRow == row)
        m_typedRow = nullptr;
    delete row;
    --m_loading;
    UpdateUserValues();
    if (m_userValues->isVisible())
        m_userValues->setFocus();
}

void FieldInspectors::dxBarBtnUpClick()
{
    endUserValueEditing();
    if (!agreeToRewriteUserValues())
        return;
    QTreeWidgetItem* row = m_userValues->currentItem();
    // Without a current row the index is -1, and like the first row at index 0 it is not moved.
    const int index = row ? m_userValues->indexOfTopLevelItem(row) : -1;
    if (index > 0) {
        ++m_loading;
        // Of A, B and C with C current at index 2, taking C leaves A and B, and inserting at 1
        // gives A, C, B. The item is moved and not made anew, so its position data goes along and
        // the phrases can follow.
        m_userValues->insertTopLevelItem(index - 1, m_userValues->takeTopLevelItem(index));
        m_userValues->setCurrentItem(row);
        --m_loading;
    }
    UpdateUserValues();
    if (m_userValues->isVisible())
        m_userValues->setFocus();
}

void FieldInspectors::dxBarDownClick()
{
    endUserValueEditing();
    if (!agreeToRewriteUserValues())
        return;
    QTreeWidgetItem* row = m_userValues->currentItem();
    const int index = row ? m_userValues->indexOfTopLevelItem(row) : -1;
    // The number of rows below the current one. Of three rows with index 1 it is 3 - 1 - 1 = 1;
    // after the row is taken out two remain, and inserting at index 2 puts it at the end.
    const int following = index < 0 ? 0 : m_userValues->topLevelItemCount() - index - 1;
    if (following >= 1) {
        ++m_loading;
        m_userValues->takeTopLevelItem(index);
        // Before the row that stood two places below, or to the end when only one followed: one
        // place down either way, counted after the row was taken out.
        m_userValues->insertTopLevelItem(index + 1, row);
        m_userValues->setCurrentItem(row);
        --m_loading;
        if (m_userValues->isVisible())
            m_userValues->setFocus();
    }
    UpdateUserValues();
}

void FieldInspectors::dxBarBtnTranslateClick()
{
    endUserValueEditing();
    // Translating changes no row: declining the rewrite keeps the stored list and still translates.
    if (agreeToRewriteUserValues())
        UpdateUserValues();
    m_form.ShowPropertyEditor(6);
}

// ---------------------------------------------------------------- panels

bool FieldInspectors::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the close event and then hands it on, so the panel still closes in the usual
    // way.
    if (event->type() == QEvent::Close) {
        if (watched == m_editPanel)
            m_form.guarded([this] { dpEditTagClose(); });
        else if (watched == m_viewPanel)
            m_form.guarded([this] { dpViewTagClose(); });
    }
    return QObject::eventFilter(watched, event);
}

// Shows or hides the edit panel to match its command button and brings the side panels along.
// Nothing is loaded here; the choice between them rests on the pressed tag and on the lookup row
// as it stands.
void FieldInspectors::dxBarBtnEditTagClick()
{
    QAction* toggle = m_form.command(QStringLiteral("dxBarBtnEditTag"));
    const bool shown = toggle && toggle->isChecked();
    m_editPanel->setVisible(shown);
    if (!shown) {
        m_valuesPanel->hide();
        m_lookupPanel->hide();
    } else {
        const QString tag = GetDownButtonCaption(QStringLiteral("EditTag"));
        const bool lookup = isTrue(VerticalGrid::value(m_editGrid->findRow(QStringLiteral("vgrLinkTable"))));
        // These three tags take their options from one source or the other, so exactly one side
        // panel is shown.
        if (tag == QLatin1String("Select") || tag == QLatin1String("Radio") ||
            tag == QLatin1String("Checkbox")) {
            m_valuesPanel->setVisible(!lookup);
            m_lookupPanel->setVisible(lookup);
        } else if (tag == QLatin1String("Text") || tag == QLatin1String("Hidden")) {
            m_lookupPanel->setVisible(lookup);
            m_valuesPanel->hide();
        } else {
            m_valuesPanel->hide();
            m_lookupPanel->hide();
        }
    }
    // The dock area is kept as long as one of the two panels is in use. isHidden tells whether a
    // panel itself was hidden, apart from whether the window around it is on screen.
    m_grid.spFieldDockSite()->setVisible(!m_viewPanel->isHidden() || !m_editPanel->isHidden());
}

// Brings the command button and the side panels in line after the user closes the edit panel.
// Unchecking the action does not emit triggered, so the command is not run a second time.
void FieldInspectors::dpEditTagClose()
{
    if (QAction* toggle = m_form.command(QStringLiteral("dxBarBtnEditTag")))
        toggle->setChecked(false);
    m_valuesPanel->close();
    m_lookupPanel->close();
    // Only the view panel is asked, because this runs from the event filter, before the close
    // event has hidden the edit panel itself.
    m_grid.spFieldDockSite()->setVisible(!m_viewPanel->isHidden());
}

// The view panel has no side panels, so following the button and updating the dock area is all
// there is to do. A missing command counts as switched off.
void FieldInspectors::dxBarBtnViewTagClick()
{
    QAction* toggle = m_form.command(QStringLiteral("dxBarBtnViewTag"));
    m_viewPanel->setVisible(toggle && toggle->isChecked());
    m_grid.spFieldDockSite()->setVisible(!m_viewPanel->isHidden() || !m_editPanel->isHidden());
}

// Mirrors dpEditTagClose: the view panel is still shown at this point, so the dock area depends on
// the edit panel alone.
void FieldInspectors::dpViewTagClose()
{
    if (QAction* toggle = m_form.command(QStringLiteral("dxBarBtnViewTag")))
        toggle->setChecked(false);
    m_grid.spFieldDockSite()->setVisible(!m_editPanel->isHidden());
}

} // namespace tavrin
