#pragma once
// The "Theme" page of the HTML tab: the theme variables in a vertical grid,
// the list of named themes of the working folder, search, import and export.
// The grid's values reach the project's variables only through
// StoreThemeVariables, which the preview run calls.

#include "generation/colorconvert.h"
#include "generation/stylesheets.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QComboBox;
class QTreeWidgetItem;
class QLineEdit;
class QPushButton;
class QWidget;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class Prompter;

// What the page needs of the window and the open project.
struct ThemeEditorHost
{
    Prompter* prompter = nullptr;
    std::function<QString()> workingFolder; // with a trailing slash
    // FEN.SetV; nothing when no project is open.
    std::function<void(const QString&, const QVariant&)> setV;
    // FENProject.ApplicationTheme.
    std::function<void(const QString&)> setApplicationTheme;
    std::function<void()> refreshPreview;
    // Runs the web colour picker at a screen point with the row's height as
    // its offset; the chosen colour's text, empty when cancelled.
    std::function<QString(QPoint screen, int offsetY)> pickColour;
    QString version; // written into exported themes
    QString author;
};

// Where the colour picker goes, in the grid's client coordinates: at the right
// edge of the value column (left of the scroll bar when the rows from the top
// visible one down overflow the grid) and just below the focused row.
struct ColourPickerGeometry
{
    int clientWidth = 0;
    int clientHeight = 0;
    int gridLeft = 0; // the grid's left position within its parent
    int pickerWidth = 207;
    QList<int> rowHeights; // visible rows from the top visible one to the last
    int focusedIndex = 0;  // the focused row's place in rowHeights
};
QPoint colourPickerPoint(const ColourPickerGeometry& geometry);

// Asks the picker (at the placement above) for a custom colour on the focused row of a grid; nullopt when
// nothing is to be set (cancelled on a row without a value). Shared by every grid with colour rows.
std::optional<TColor>
selectCustomColour(widgets::VerticalGrid* grid,
                   const std::function<QString(QPoint screen, int offsetY)>& pickColour);

// A colour to a theme variable: "#" and three or six hexadecimal digits.
bool isThemeColourText(const QString& text);

class ThemeEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int ColourTag = 1;
    static constexpr int ImageTag = 2;

    explicit ThemeEditor(ThemeEditorHost host, QObject* parent = nullptr);
    ~ThemeEditor() override;

    QWidget* TabTheme() const { return m_page; }
    widgets::VerticalGrid* vgTheme() const { return m_grid; }
    QComboBox* cbTheme() const { return m_themes; }
    QLineEdit* edSearchTheme() const { return m_search; }
    QPushButton* btnImportTheme() const { return m_import; }
    QPushButton* btnExportTheme() const { return m_export; }

    // Builds the grid from the theme definition file; a missing or broken
    // file fails with its FormatError.
    void LoadThemeVariables(const QString& definitionFile);
    // Fills the theme list from the working folder's "themes" folder.
    void LoadThemeList();
    // The rows as the style-sheet step reads them.
    QList<ThemeRow> rows() const;
    // The chosen theme's file, empty when none is chosen.
    QString selectedThemeFile() const;

    void cbThemeChange();
    void SetThemeGridValues(const QMap<QString, QString>& values);
    void SetThemeRowValue(QTreeWidgetItem* row, const QString& text);
    void SetColorRowValue(QTreeWidgetItem* row, bool colour, const QVariant& value);
    QString GetRowValueText(QTreeWidgetItem* row) const;
    void StoreThemeVariables();
    void btnImportThemeClick();
    void btnExportThemeClick();
    void edSearchThemePropertiesChange();
    void vgThemeEditValueChanged();
    void vgThemeKeyUp();
    void TabThemeShow();

    // The colour events, shared with the other grids that edit colours.
    static QString vgThemeEditorRowEditPropertiesNamingConvention(TColor colour);
    // Asks for a custom colour on the focused row of the grid; nullopt when
    // nothing is to be added (cancelled on a row without a value).
    std::optional<TColor> vgThemeEditorRowEditPropertiesSelectCustomColor(widgets::VerticalGrid* grid) const;
    // Gives a grid the colour texts of the theme grid's colour rows.
    static void useColourTexts(widgets::VerticalGrid* grid);

private:
    void selectNoTheme();
    void refreshAndFocusList();

    ThemeEditorHost m_host;
    QPointer<QWidget> m_page; // owned by the window once placed there
    widgets::VerticalGrid* m_grid;
    QComboBox* m_themes;
    QLineEdit* m_search;
    QPushButton* m_import;
    QPushButton* m_export;
    bool m_filling = false;
};

} // namespace tavrin
