/*
 * Shows theme variables as rows of a grid and moves their values between theme files, the grid and
 * the host. A definition file creates the rows first; values from a chosen or imported theme are
 * then matched to them by id, and an id without a row is dropped. Colours are kept in the grid as
 * numbers and become HTML text when they are read out, while a colour row may also hold a plain
 * text such as a CSS keyword. A shared flag, m_filling, marks values set by the program, so that
 * only edits of the user refresh the preview one by one. Storing passes every row to the host and
 * gives up the selected theme as soon as one value differs from its file.
 */
#include "themeeditor.h"

#include "formats/formaterror.h"
#include "formats/theme.h"
#include "formats/vytheme.h"
#include "guards.h"
#include "prompter.h"
#include "webcolordlg.h"
#include "widgets/verticalgrid.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tavrin {

using widgets::RowEditor;
using widgets::RowEditorKind;
using widgets::VerticalGrid;

// Places the picker at the right edge of the grid, just below the focused row. With a client width
// of 400, gridLeft 10 and a picker 200 wide, x is 400 + 10 - 200 - 2 = 208, or 189 when the rows
// overflow the client height.
QPoint colourPickerPoint(const ColourPickerGeometry& geometry)
{
    int x = geometry.clientWidth + geometry.gridLeft - geometry.pickerWidth - 2;
    int total = 0;
    for (const int height : geometry.rowHeights)
        total += height + 1;
    if (total > geometry.clientHeight)
        x -= 19; // the vertical scroll bar
    int y = 1;
    // The focused row's own height is included: index 2 with rows 20 high gives 1 + 3 * 21 = 64. A
    // negative index skips the loop and leaves y at 1, and an index past the list stops at its
    // end.
    for (int index = 0; index <= geometry.focusedIndex && index < geometry.rowHeights.size(); ++index)
        y += geometry.rowHeights[index] + 1;
    return {x, y};
}

// Takes "#fff" and "#1A2b3C", but not "fff" without the sign or "#ffff" with four digits. The
// result decides whether a value is stored as a number or as text.
bool isThemeColourText(const QString& text)
{
    // Hexadecimal digits only: "#zzz" or "#navbar" is a text such as a CSS
    // keyword, not a colour that would read as no colour.
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    return colour.match(text).hasMatch();
}

namespace {

const QString fileFilter = QStringLiteral("XML Files (*.xml *.XML)");

// The drop-down offers the named colours as texts made by colourToText. SetColorRowValue needs the
// same editor again when a text row turns back into a colour row.
RowEditor colourEditor()
{
    RowEditor editor(RowEditorKind::Color);
    for (const NamedColour& named : namedColours())
        editor.items.append(colourToText(QColor::fromRgb(named.value)));
    return editor;
}

// Chooses the row's editor from the style's type, compared without regard to case. A type not
// handled here keeps the default editor.
RowEditor editorOf(const formats::vytheme::TXMLStyleType& style, int& tag)
{
    const QString type = style.type.toUpper();
    // The tag is set before the options are looked at, so a COLOR style with a list of options
    // still counts as a colour row when its value is set or read.
    tag = type == QLatin1String("COLOR")   ? ThemeEditor::ColourTag
          : type == QLatin1String("IMAGE") ? ThemeEditor::ImageTag
                                           : 0;
    RowEditor editor;
    // A list of options takes precedence over the type. The parts are taken as they stand between
    // the commas: "a, b" gives "a" and " b".
    if (!style.options.isEmpty()) {
        editor.kind = RowEditorKind::Combo;
        editor.items = style.options.split(QLatin1Char(','));
        return editor;
    }
    // Each limit is optional on its own; one that the definition lacks leaves the editor's default
    // in place.
    const auto bounds = [&style](RowEditor& bounded) {
        if (const std::optional<double> minimum = style.min.optionalDouble())
            bounded.minimum = int(*minimum);
        if (const std::optional<double> maximum = style.max.optionalDouble())
            bounded.maximum = int(*maximum);
    };
    if (type == QLatin1String("BOOLEAN")) {
        editor.kind = RowEditorKind::CheckBox;
        // The checked states are the texts "1" and "0", so these are what the host and an exported
        // theme receive for a boolean.
        editor.checkedValue = QStringLiteral("1");
        editor.uncheckedValue = QStringLiteral("0");
    } else if (type == QLatin1String("INTEGER")) {
        editor.kind = RowEditorKind::Spin;
        bounds(editor);
    } else if (type == QLatin1String("DOUBLE") || type == QLatin1String("FLOAT")) {
        editor.kind = RowEditorKind::Float;
        bounds(editor);
    } else if (type == QLatin1String("COLOR")) {
        editor = colourEditor();
    } else if (type == QLatin1String("FONT")) {
        editor.kind = RowEditorKind::Font;
    }
    return editor;
}

// The values of a theme file by id; nullopt (with the box shown) when the
// file cannot be read or, for an import, names an id twice. Otherwise the last
// value of an id wins.
std::optional<QMap<QString, QString>> readThemeValues(const QString& file, Prompter* prompter,
                                                      bool rejectRepeated)
{
    QMap<QString, QString> values;
    try {
        for (const formats::theme::TXMLStyleType& style : formats::theme::Loadtheme(file).styles) {
            // The check has to come before the insert, which would replace the earlier value and
            // hide the repetition.
            if (rejectRepeated && values.contains(style.id)) {
                prompter->error(QStringLiteral("The theme file %1 names \"%2\" more than once.")
                                    .arg(QDir::toNativeSeparators(file), style.id));
                return std::nullopt;
            }
            values.insert(style.id, style.value);
        }
    } catch (const formats::FormatError& error) {
        prompter->error(error.message());
        return std::nullopt;
    }
    return values;
}

} // namespace

ThemeEditor::ThemeEditor(ThemeEditorHost host, QObject* parent) : QObject(parent), m_host(std::move(host))
{
    // The page has no parent yet, so until the window places it the destructor must free it. The
    // other widgets are children of the page and go with it.
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("TabTheme"));
    m_themes = new QComboBox(m_page);
    m_themes->setObjectName(QStringLiteral("cbTheme"));
    m_themes->setEditable(false);
    m_search = new QLineEdit(m_page);
    m_search->setObjectName(QStringLiteral("edSearchTheme"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_import = new QPushButton(tr("Import..."), m_page);
    m_import->setObjectName(QStringLiteral("btnImportTheme"));
    m_export = new QPushButton(tr("Export..."), m_page);
    m_export->setObjectName(QStringLiteral("btnExportTheme"));
    m_grid = new VerticalGrid(m_page);
    m_grid->setObjectName(QStringLiteral("vgTheme"));
    m_grid->setHeaderWidth(277);
    m_grid->header()->setMinimumSectionSize(100);
    // GetRowValueText reads stored values only and depends on this: without it, text still being
    // typed in an open editor would be missed.
    m_grid->setPostOnKeyRelease(true);
    useColourTexts(m_grid);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(tr("Theme"), m_page));
    top->addWidget(m_themes, 1);
    top->addWidget(m_import);
    top->addWidget(m_export);
    auto* layout = new QVBoxLayout(m_page);
    layout->addLayout(top);
    layout->addWidget(m_search);
    layout->addWidget(m_grid, 1);

    // activated comes only from a choice by the user. Setting the index in LoadThemeList or
    // selectNoTheme therefore does not load a theme.
    connect(m_themes, &QComboBox::activated, this, [this] { cbThemeChange(); });
    connect(m_search, &QLineEdit::textChanged, this, [this] { edSearchThemePropertiesChange(); });
    connect(m_import, &QPushButton::clicked, this, [this] { btnImportThemeClick(); });
    connect(m_export, &QPushButton::clicked, this, [this] { btnExportThemeClick(); });
    // Loading a theme sets many rows; without the flag each of them could refresh the preview,
    // where one refresh at the end is enough.
    connect(m_grid, &VerticalGrid::valueChanged, this, [this] {
        if (!m_filling)
            vgThemeEditValueChanged();
    });
    connect(m_grid, &VerticalGrid::buttonClicked, this, [this](QTreeWidgetItem* row, int) {
        if (VerticalGrid::tag(row) != ColourTag)
            return;
        // The picker works on the grid's focused row, so the row whose button was clicked has to
        // become the current one first.
        m_grid->setCurrentItem(row);
        if (const std::optional<TColor> colour = vgThemeEditorRowEditPropertiesSelectCustomColor(m_grid)) {
            m_grid->closeInPlaceEditor();
            // m_filling stays unset here, because a picked colour counts as an edit of the user.
            m_grid->setValue(row, int(*colour));
        }
    });
}

ThemeEditor::~ThemeEditor()
{
    // Once placed in the window, the window's widget tree frees it.
    if (m_page && !m_page->parent())
        delete m_page.data();
}

// Gives the grid its two conversions: a stored number is shown as HTML text, and typed text that
// is a hexadecimal colour is stored as a number. Other text, such as "inherit", passes through
// unchanged both ways.
void ThemeEditor::useColourTexts(VerticalGrid* grid)
{
    grid->setColorTexts(
        [](const QVariant& value) {
            bool number = false;
            const qlonglong colour = value.toLongLong(&number);
            return number ? vgThemeEditorRowEditPropertiesNamingConvention(TColor(colour)) : value.toString();
        },
        [](const QString& text) -> QVariant {
            if (isThemeColourText(text))
                return int(HexToColor(text));
            return text;
        });
}

// Rebuilds all rows from the definition. It is read before the grid is cleared, so an exception
// while reading leaves the old rows in place.
void ThemeEditor::LoadThemeVariables(const QString& definitionFile)
{
    const formats::vytheme::TXMLVythemeType definition = formats::vytheme::Loadvytheme(definitionFile);
    // Building rows is no edit, so the grid's signals are held back until the function ends and no
    // refresh starts from a half-built grid.
    const QSignalBlocker quiet(m_grid);
    m_grid->clearRows();
    m_grid->setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { m_grid->setUpdatesEnabled(true); });
    for (const formats::vytheme::TXMLCategoryType& category : definition.categories) {
        // The first category of a name wins, and a later one is skipped together with its styles.
        // A category without styles gets no row.
        if (m_grid->findRow(category.name) || category.styles.isEmpty())
            continue;
        QTreeWidgetItem* categoryRow = m_grid->addCategory(category.name, category.name);
        for (const formats::vytheme::TXMLStyleType& style : category.styles) {
            // Ids are unique across the whole grid, not just within a category, since values are
            // later looked up by id alone. The first style with an id keeps it.
            if (m_grid->findRow(style.id))
                continue;
            int tag = 0;
            const RowEditor editor = editorOf(style, tag);
            QTreeWidgetItem* row = m_grid->addRow(style.id, style.name, editor, categoryRow);
            VerticalGrid::setTag(row, tag);
        }
    }
}

QList<ThemeRow> ThemeEditor::rows() const
{
    QList<ThemeRow> result;
    for (QTreeWidgetItem* row : m_grid->editorRows())
        result.append(
            ThemeRow{VerticalGrid::rowName(row), VerticalGrid::caption(row), VerticalGrid::tag(row)});
    return result;
}

void ThemeEditor::LoadThemeList()
{
    m_themes->clear();
    QList<formats::theme::ThemeFile> themes = formats::theme::listThemes(m_host.workingFolder());
    // The stable sort keeps names that differ only in case in the order in which they were listed.
    std::stable_sort(themes.begin(), themes.end(), [](const auto& left, const auto& right) {
        return QString::compare(left.name, right.name, Qt::CaseInsensitive) < 0;
    });
    // The file's path travels as the item's data; selectedThemeFile reads it back from there.
    for (const formats::theme::ThemeFile& theme : themes)
        m_themes->addItem(theme.name, theme.xmlFile);
    // A combo box selects the first item added to it. Without this reset, StoreThemeVariables
    // would compare the grid with a theme nobody chose.
    m_themes->setCurrentIndex(-1);
}

QString ThemeEditor::selectedThemeFile() const
{
    return m_themes->currentIndex() < 0 ? QString() : m_themes->currentData().toString();
}

// Loads the chosen theme on top of the two base themes. The host learns the theme's name first,
// even if the file then turns out to be missing or unreadable.
void ThemeEditor::cbThemeChange()
{
    if (m_themes->currentIndex() < 0)
        return;
    m_host.setApplicationTheme(m_themes->currentText());
    const QString file = selectedThemeFile();
    if (!QFileInfo::exists(file)) {
        m_host.prompter->error(QStringLiteral("File ") + file + QStringLiteral(" not found,"));
        return;
    }
    QMap<QString, QString> values;
    const QString folder = m_host.workingFolder() + QStringLiteral("themes/");
    // Later files override earlier ones: an id set to "1" in bootstrap.xml and "2" in the chosen
    // theme ends as "2". A base theme that is itself chosen is read again last, so its values
    // still win.
    for (const QString& each :
         {folder + QStringLiteral("bootstrap.xml"), folder + QStringLiteral("adminlte.xml"), file}) {
        // A missing base theme is simply passed over; the chosen file's existence was checked
        // above.
        if (each != file && !QFileInfo::exists(each))
            continue;
        const std::optional<QMap<QString, QString>> read = readThemeValues(each, m_host.prompter, false);
        // The values are collected before the grid is touched, so a file that fails to read leaves
        // all rows as they were.
        if (!read)
            return;
        values.insert(*read);
    }
    SetThemeGridValues(values);
    refreshAndFocusList();
}

void ThemeEditor::SetThemeGridValues(const QMap<QString, QString>& values)
{
    OverrideCursorScope wait;
    m_filling = true;
    m_grid->setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] {
        m_grid->setUpdatesEnabled(true);
        m_filling = false;
    });
    // Rows that the values do not name keep what they hold, so a partial theme changes only its
    // own ids.
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry)
        if (QTreeWidgetItem* row = m_grid->findRow(entry.key()))
            SetThemeRowValue(row, entry.value());
}

void ThemeEditor::SetThemeRowValue(QTreeWidgetItem* row, const QString& text)
{
    if (!row)
        return;
    // Values set by the program are no edits of the user.
    const bool filling = m_filling;
    m_filling = true;
    // The former state is restored rather than false, because SetThemeGridValues calls this with
    // the flag already set and needs it to last for the remaining rows.
    const auto restore = qScopeGuard([this, filling] { m_filling = filling; });
    const QString trimmed = text.trimmed();
    // In a colour row an empty text means a colour editor without a value, "#abc" becomes a
    // number, and "inherit" turns the row into a text row. Other rows take the trimmed text
    // directly.
    if (VerticalGrid::tag(row) != ColourTag)
        m_grid->setValue(row, trimmed);
    else if (trimmed.isEmpty())
        SetColorRowValue(row, true, QVariant());
    else
        SetColorRowValue(row, isThemeColourText(trimmed), trimmed);
}

// Switches a colour row between its colour and text editors as the value requires. The editor is
// replaced only when its kind differs, and always before the value is set.
void ThemeEditor::SetColorRowValue(QTreeWidgetItem* row, bool colour, const QVariant& value)
{
    const RowEditorKind kind = VerticalGrid::editor(row).kind;
    if (colour) {
        if (kind != RowEditorKind::Color)
            m_grid->setEditor(row, colourEditor());
        // An invalid value clears the row instead of being converted to some colour.
        m_grid->setValue(row, value.isValid() ? QVariant(int(HexToColor(value.toString()))) : QVariant());
    } else {
        if (kind != RowEditorKind::Text)
            m_grid->setEditor(row, RowEditor(RowEditorKind::Text));
        m_grid->setValue(row, value);
    }
}

QString ThemeEditor::GetRowValueText(QTreeWidgetItem* row) const
{
    if (!row)
        return {};
    // The grid posts every key release, so the stored value follows the open editor.
    const QVariant value = VerticalGrid::value(row);
    if (!value.isValid())
        return {};
    if (VerticalGrid::tag(row) == ColourTag) {
        bool number = false;
        const qlonglong colour = value.toString().toLongLong(&number);
        // A keyword in a colour row is no number and falls through to be returned as plain text.
        if (number)
            return ColorToHtml(TColor(colour));
    }
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 is written with the
    // digits of 0.3.
    if (value.typeId() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

// Hands every row's text to the host and checks on the way whether the grid still matches the
// selected theme.
void ThemeEditor::StoreThemeVariables()
{
    OverrideCursorScope wait;
    QMap<QString, QString> theme;
    // Stays false when no theme is selected or its file is missing or unreadable; the rows are
    // then stored without any comparison.
    bool following = false;
    const QString file = selectedThemeFile();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        try {
            // Compared with the value choosing the theme gave the row: the last of a repeated id.
            for (const formats::theme::TXMLStyleType& style : formats::theme::Loadtheme(file).styles)
                theme.insert(style.id, style.value);
            following = true;
        } catch (const formats::FormatError&) {
            // A theme file that no longer reads cannot be compared with.
        }
    }
    for (QTreeWidgetItem* row : m_grid->editorRows()) {
        const QString name = VerticalGrid::rowName(row);
        const QString text = GetRowValueText(row);
        m_host.setV(name, text);
        if (!following)
            continue;
        const auto found = theme.constFind(name);
        // An id that the theme file does not name is no difference, and case is ignored, so "#FFF"
        // equals "#fff".
        if (found != theme.cend() && QString::compare(found.value(), text, Qt::CaseInsensitive) != 0) {
            selectNoTheme();
            // One difference is enough to drop the theme. Only the comparison ends here; the
            // remaining rows are still stored.
            following = false;
        }
    }
}

void ThemeEditor::refreshAndFocusList()
{
    // The list takes the focus back also when the refresh fails.
    const auto focus = qScopeGuard([this] {
        if (m_themes->isEnabled() && m_themes->isVisible())
            m_themes->setFocus();
    });
    // An exception from the refresh still reaches the caller after the focus has been set.
    m_host.refreshPreview();
}

void ThemeEditor::selectNoTheme()
{
    m_themes->setCurrentIndex(-1);
    m_host.setApplicationTheme(QString());
}

// Brings the values of a theme file into the grid without adding it to the list. The grid is
// changed only after the whole file has been read and no id was found twice.
void ThemeEditor::btnImportThemeClick()
{
    FileDialogRequest request;
    request.filter = fileFilter;
    const QString file = m_host.prompter->openFile(request);
    if (file.isEmpty())
        return;
    if (!QFileInfo::exists(file)) {
        m_host.prompter->error(QStringLiteral("File ") + file + QStringLiteral(" does not exist."));
        return;
    }
    const std::optional<QMap<QString, QString>> values = readThemeValues(file, m_host.prompter, true);
    if (!values)
        return;
    SetThemeGridValues(*values);
    // The theme is dropped before the refresh, so the preview is drawn without an application
    // theme and with the imported values.
    selectNoTheme();
    refreshAndFocusList();
}

void ThemeEditor::btnExportThemeClick()
{
    formats::theme::TXMLThemeType theme = formats::theme::Newtheme();
    for (QTreeWidgetItem* row : m_grid->editorRows())
        theme.styles.append({VerticalGrid::rowName(row), GetRowValueText(row)});
    FileDialogRequest request;
    request.filter = fileFilter;
    request.defaultSuffix = QStringLiteral("xml");
    const QString chosen = m_host.prompter->saveFile(request);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The last suffix is replaced by ".xml" whatever was typed: "blue.txt" is saved as "blue.xml".
    // The theme's name comes from the same base name, here "blue".
    const QString target = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xml");
    theme.name = QFileInfo(target).completeBaseName();
    theme.version = m_host.version;
    theme.author = m_host.author;
    try {
        formats::theme::saveTheme(theme, target);
    } catch (const formats::FormatError& error) {
        m_host.prompter->error(error.message());
    }
}

// Filters the rows by caption, ignoring case and outer spaces; an empty search shows them all
// again. Category rows themselves are not hidden, even when none of their rows match.
void ThemeEditor::edSearchThemePropertiesChange()
{
    OverrideCursorScope wait;
    m_grid->setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { m_grid->setUpdatesEnabled(true); });
    const QString search = m_search->text().trimmed();
    for (QTreeWidgetItem* category : m_grid->allRows()) {
        if (!VerticalGrid::isCategory(category))
            continue;
        for (QTreeWidgetItem* row : m_grid->childRows(category))
            m_grid->setRowVisible(row, search.isEmpty() ||
                                           VerticalGrid::caption(row).contains(search, Qt::CaseInsensitive));
    }
}

void ThemeEditor::vgThemeEditValueChanged()
{
    // This runs from a signal of the grid, and Qt does not support exceptions passing through its
    // signal delivery.
    try {
        m_host.refreshPreview();
    } catch (...) {
        // A failed refresh must not undo the user's edit.
    }
}

void ThemeEditor::vgThemeKeyUp()
{
    // The grid posts the open editor's text on every key release itself.
}

void ThemeEditor::TabThemeShow()
{
    // Focus is set only on a grid that can take it, as the page may be shown while the grid is
    // disabled.
    if (m_grid->isEnabled() && m_grid->isVisible())
        m_grid->setFocus();
}

QString ThemeEditor::vgThemeEditorRowEditPropertiesNamingConvention(TColor colour)
{
    return ColorToHtml(colour);
}

std::optional<TColor> ThemeEditor::vgThemeEditorRowEditPropertiesSelectCustomColor(VerticalGrid* grid) const
{
    return selectCustomColour(grid, m_host.pickColour);
}

// Opens the picker beside the grid's focused row and returns the colour to store. nullopt means
// that no row is focused, or that nothing was picked and the row has no value.
std::optional<TColor> selectCustomColour(VerticalGrid* grid,
                                         const std::function<QString(QPoint screen, int offsetY)>& pickColour)
{
    QTreeWidgetItem* focused = grid->focusedRow();
    if (!focused)
        return std::nullopt;
    ColourPickerGeometry geometry;
    geometry.clientWidth = grid->viewport()->width();
    geometry.clientHeight = grid->viewport()->height();
    geometry.gridLeft = grid->x();
    geometry.pickerWidth = TWebColordlg::WebColorFormWidth();
    QTreeWidgetItem* top = grid->itemAt(0, 0);
    // Heights are collected from the topmost visible row down to the last one, including rows
    // below the visible area. Their total can therefore exceed the client height, which is how
    // colourPickerPoint detects the scroll bar.
    for (QTreeWidgetItem* row = top; row; row = grid->itemBelow(row)) {
        // The index is taken before the row's height is appended, so the list's size is the row's
        // own position: 2 for the third row.
        if (row == focused)
            geometry.focusedIndex = int(geometry.rowHeights.size());
        geometry.rowHeights.append(grid->visualItemRect(row).height());
    }
    const QPoint point = grid->viewport()->mapToGlobal(colourPickerPoint(geometry));
    const QString chosen = pickColour(point, grid->visualItemRect(focused).height());
    if (!chosen.isEmpty()) {
        TColor colour = clNone;
        HtmlToColor(chosen, colour);
        return colour;
    }
    // Without a choice the row's present colour is returned, so a caller that stores the result
    // keeps that colour.
    const QVariant current = VerticalGrid::value(focused);
    if (!current.isValid())
        return std::nullopt;
    bool number = false;
    const qlonglong colour = current.toLongLong(&number);
    // The row may hold a number or, after a text was entered, a string, so both forms are
    // converted.
    return number ? std::optional<TColor>(TColor(colour))
                  : std::optional<TColor>(HexToColor(current.toString()));
}

} // namespace tavrin
