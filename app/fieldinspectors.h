#pragma once
// The field inspectors of the Fields tab: the view tag and edit tag inspectors with their tag bars, the
// lookup table inspector with its bar, and the user values with theirs. They follow the fields grid's
// focused row, keep no data (every page is read from the engine's current field when it is shown) and
// write each change to the engine at once.

#include "childfields.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDockWidget;
class QLabel;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QVariant;

namespace widgets {
class VerticalGrid;
}

namespace tavrin {

class FieldsGridArea;
class ObjectTreeEngine;
class TagExtensionDialog;
class TfrmChildField;
class TMainForm;

// The texts of the inspectors' notices by id.
QString fieldInspectorNoticeText(int id);

// Whether any field of a table is set to be updated with several records at once.
bool HasMultiUpdateField(ObjectTreeEngine& engine, const QString& table);

class FieldInspectors : public QObject
{
    Q_OBJECT
public:
    FieldInspectors(TMainForm& form, FieldsGridArea& grid, QDockWidget* viewTag, QDockWidget* editTag,
                    QDockWidget* lookupTable, QDockWidget* userValues);

    widgets::VerticalGrid* vgViewTag() const { return m_viewGrid; }
    widgets::VerticalGrid* vgEditTag() const { return m_editGrid; }
    widgets::VerticalGrid* vgLookupTable() const { return m_lookupGrid; }
    QTreeWidget* tlUserValues() const { return m_userValues; }
    QLabel* lbEditTagNA() const { return m_notApplicable; }
    // The bars by their old names: "EditTag", "ViewAs", "Value", "LookupTable".
    QToolBar* bar(const QString& oldName) const;
    QList<QToolBar*> bars() const;
    // A button of a bar by its component name ("dxBarBtnText", "dxBarBtnAdd", ...).
    QAction* button(const QString& name) const;

    // Tag buttons.
    void EditTagBtnChange(QAction* button);
    QString GetDownButtonCaption(const QString& oldName) const;
    void SetTagButtons(const QString& oldName, const QString& tag, bool disable, bool fileEnabled, bool mode);
    void SyncTagButtons(const QString& tag, bool reload);
    void RefreshTagButtons();
    void ReShowTab();
    // The eight edit-tag pages and the two view-tag pages, each loaded from the current field.
    void TabTextShow() { showEditPage(QStringLiteral("Text")); }
    void TabPwdShow() { showEditPage(QStringLiteral("Password")); }
    void TabRadioShow() { showEditPage(QStringLiteral("Radio")); }
    void TabCheckboxShow() { showEditPage(QStringLiteral("Checkbox")); }
    void TabSelectShow() { showEditPage(QStringLiteral("Select")); }
    void TabTextAreaShow() { showEditPage(QStringLiteral("TextArea")); }
    void TabFileShow() { showEditPage(QStringLiteral("File")); }
    void TabHiddenShow() { showEditPage(QStringLiteral("Hidden")); }
    void TabImageShow() { showViewPage(QStringLiteral("Image")); }
    void TabFmtTextShow() { showViewPage(QStringLiteral("Formatted Text")); }
    // The "Validate" row of the current field (the other validation rows load with their page).
    void TabValidateShow();

    // The fields grid's operator lists and the report rows.
    void FillSearchOperators();
    void SetupReportSettingsRows();

    // View tag inspector.
    static int GetDateFormatKey(const QMap<int, QString>& formats, const QString& name);
    bool ShowDateTimePicker(const QString& field = QString());
    void ApplyViewFormat(const QString& format);
    void vgViewTagItemChanged(QTreeWidgetItem* row);
    void vgViewTagEditValueChanged(QTreeWidgetItem* row);
    // Editing of a row of either tag grid ended.
    void vgViewTagEdited(widgets::VerticalGrid* grid, QTreeWidgetItem* row);

    // Edit tag inspector.
    void vgEditTagItemChanged(QTreeWidgetItem* row);
    void vgEditTagEditValueChanged(QTreeWidgetItem* row);
    // A strict integer row was left with a text that is no integer.
    void integerRowRejected(QTreeWidgetItem* row, const QString& text);
    bool vgrFileNameFldEditPropertiesValidate(const QString& value);
    void vgrDateIntervalEditPropertiesCloseUp();
    // Adds a relative date filter to the field's FldFilterName or removes it.
    void ToggleFilterName(const QString& name, bool add);
    void LoadValidateList();
    // The deferred re-layout of the validation rows after "Validate" changed.
    void validateRelayout(bool entryFound);

    // Lookup table inspector.
    void LoadLookupPanel();
    void vgLookupTableItemChanged(QTreeWidgetItem* row);
    void vgLookupTableEditValueChanged(QTreeWidgetItem* row);
    // "Auto fill" and "Allow add" show check marks.
    void vgLookupTableDrawValue(QTreeWidgetItem* row);
    void vgrLinkFldEditPropertiesValidate(const QString& name);
    void vgrParentFldEditPropertiesValidate(int number, const QString& value);
    void vgrLinkFilterEditPropertiesButtonClick();
    void vgrAllowAddEditPropertiesButtonClick();
    void ApplyVirtualLookup(const QString& value);
    void ApplyVirtualLookupSearch(const QString& value);
    void dxBarBtnLookupAdvancedClick();
    void vgrAutoFillEditPropertiesButtonClick();
    void RefreshEditTagColumn();
    // The child-fields dialog while it runs (its menu commands act on it).
    TfrmChildField* openChildFields() const { return m_childFields; }
    void dxBarBtnRemoveChildFieldClick();
    void dxBarBtnRemoveAllChildFieldClick();
    // Filled with the dialog before it runs (tests answer it here).
    std::function<void(QWidget& dialog)> beforeDialog;

    // The buttons of "Custom View Tag", "Custom Edit Tag", "Client side events" and "Option template"
    // (other rows are left alone).
    void fieldTemplateButtonClick(widgets::VerticalGrid* grid, QTreeWidgetItem* row, int button);
    // Makes the template extension dialog; without one the custom tags' first button stays greyed.
    void setExtensionDialog(std::function<std::unique_ptr<TagExtensionDialog>()> factory);

    // User values: the columns of tlUserValues.
    static constexpr int colUserValuesValue = 0;
    static constexpr int colUserValuesLabel = 1;
    void LoadUserValues();
    void UpdateUserValues();
    // A cell of the list was changed (not while the list is filled).
    void tlUserValuesEditValueChanged();
    void dxBarBtnAddClick();
    void dxBarBtnRemoveClick();
    void dxBarBtnUpClick();
    void dxBarDownClick();
    void dxBarBtnTranslateClick();
    // The text being typed into a cell of the list (row, column), or none.
    void setTypedCell(QTreeWidgetItem* row, int column, const QString& text);
    // The language ids whose phrases follow the user values (the template's language files).
    std::function<QStringList()> languageIds;

    // Panels.
    void dxBarBtnEditTagClick();
    void dpEditTagClose();
    void dxBarBtnViewTagClick();
    void dpViewTagClose();

protected:
    // Closing a tag panel releases its button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ObjectTreeEngine* engine() const;
    QString table() const;
    QString field() const;
    QVariant get(const QString& property) const;
    QString text(const QString& property) const;
    bool flag(const QString& property) const;
    void set(const QString& property, const QVariant& value);
    void buildViewGrid();
    void buildEditGrid();
    void buildLookupGrid();
    void buildUserValues();
    void showEditPage(const QString& caption);
    void showViewPage(const QString& caption);
    void showLookupOrValues(const QString& caption);
    void setRowShown(widgets::VerticalGrid* grid, const QString& name, bool shown);
    void setRowValue(widgets::VerticalGrid* grid, const QString& name, const QVariant& value);
    void setRowItems(widgets::VerticalGrid* grid, const QString& name, const QStringList& items);
    QString rowText(widgets::VerticalGrid* grid, const QString& name) const;
    void updateLookupAdvanced();
    void allowAdd(const QString& value);
    void restoreOperator(const char* property, const QStringList& list, const QString& remembered,
                         int column);
    void writeUserValues(const QList<std::optional<int>>& positions);
    // A list read with unreadable items is rewritten only after the user agreed to drop them; true
    // when the list may be written (and then it has been).
    bool agreeToRewriteUserValues();
    void endUserValueEditing();
    void notice(int id);

    TMainForm& m_form;
    FieldsGridArea& m_grid;
    QDockWidget* m_viewPanel;
    QDockWidget* m_editPanel;
    QDockWidget* m_lookupPanel;
    QDockWidget* m_valuesPanel;
    widgets::VerticalGrid* m_viewGrid = nullptr;
    widgets::VerticalGrid* m_editGrid = nullptr;
    widgets::VerticalGrid* m_lookupGrid = nullptr;
    QTreeWidget* m_userValues = nullptr;
    QLabel* m_notApplicable = nullptr;
    QList<QToolBar*> m_bars;
    QPointer<TfrmChildField> m_childFields;
    std::function<std::unique_ptr<TagExtensionDialog>()> m_extensionDialog;
    // Set while pages are loaded: the grids' change signals are not the user's.
    int m_loading = 0;
    // Items of the stored user values that could not be read.
    int m_valueItemsSkipped = 0;
    // The highest value position the stored list held when last read or written.
    int m_userValueCount = 0;
    QTreeWidgetItem* m_typedRow = nullptr;
    int m_typedColumn = -1;
    QString m_typedText;
};

} // namespace tavrin
