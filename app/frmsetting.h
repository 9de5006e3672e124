#pragma once
// The one generic property dialog: a vertical grid of named rows filled from a
// setting definition, a list of language files, a JSON object or XML field
// nodes, shown modally and read back row by row by the caller. What is special
// to one use is keyed on the dialog's caption (settingModeOf), which the caller
// sets before loading; the caption also selects the checks run on OK.

#include "packagesearch.h"

#include "formats/settings.h"
#include "generation/languagefiles.h"

#include "widgets/verticalgrid.h"

#include <QDialog>
#include <QDomElement>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QSplitter;
class QTimer;

namespace tavrin {

class ObjectTreeEngine;
class TMainForm;

// One locale of the locale dialog's search box.
struct TLocale
{
    QString Id;
    QString Default; // the settings object of src/locales.json, as JSON text
    QString Json;    // the settings in force
    bool Customized = false;
};

// What the dialog's caption makes of it.
enum class SettingMode
{
    Plain,
    CopyTableSettings,
    CopyFieldSettings,
    CalendarReport,
    Languages,
    CustomFile,
    SetFieldProperties,
    AddCustomField,
    EditCustomField,
    Locale,
    NpmPackages,
    NuGetPackages,
};

SettingMode settingModeOf(const QString& caption);

// The members of a JSON object text in the order written (QJsonObject sorts them): each name with
// the text of its value.
QList<std::pair<QString, QString>> JsonMembers(const QString& json);

// The header images of the rows.
namespace settingImage {
inline constexpr int Unchecked = 0;
inline constexpr int Checked = 1;
inline constexpr int Field = 3;
inline constexpr int Table = 4;
inline constexpr int Language = 5;
} // namespace settingImage

// The row tags that tell callers the setting's type.
namespace settingTag {
inline constexpr int Other = 0;
inline constexpr int Image = 2;
inline constexpr int Integer = 3;
inline constexpr int Boolean = 4;
} // namespace settingTag

class TfrmSetting : public QDialog
{
    Q_OBJECT
public:
    // Without an owner the dialog has no search pane.
    TfrmSetting(TMainForm& form, QWidget* owner);
    ~TfrmSetting() override;

    // Runs the dialog modally through the window's dialog runner; true when closed with OK.
    bool Execute();

    // A setting definition as text ("<?xml ...") or as the path of a file holding one. A
    // document that cannot be read raises (formats::FormatError).
    void LoadFromFile(const QString& FileName, bool UseCheckbox = false);
    // Language files below the working folder's "languages" folder.
    void LoadFromFiles(const QList<TLangProp>& files);
    // One row per member of a JSON object; blank or unparsable text adds nothing.
    void LoadFromJson(const QString& Json);
    // The field elements of a support-table statement; TargetRow null adds top-level rows.
    void LoadFromNodes(const QList<QDomElement>& NodeList, widgets::VerticalGridRow TargetRow = nullptr);

    QString Help;
    QString TableName;
    // The calendar report being edited: its own name is no clash with the project's objects.
    QString ReportName;
    // 1 when an existing custom file is edited.
    int Tag = 0;
    bool AllowAdd() const { return m_allowAdd; }
    void setAllowAdd(bool allow);
    bool AllowReset() const { return m_allowReset; }
    void setAllowReset(bool allow);

    widgets::VerticalGrid* vgSetting() const { return m_grid; }
    widgets::VerticalGridRow rSourceTable() const;
    widgets::VerticalGridRow rTargetTable() const;
    QWidget* spSearch() const { return m_searchPane; }
    QComboBox* edSearch() const { return m_search; }
    QPushButton* Button() const { return m_button; }
    QTimer* Timer1() const { return m_timer; }
    QDialogButtonBox* DlgButtons() const { return m_buttons; }
    QMenu* SettingsPopupMenu() const { return m_popup; }
    QNetworkAccessManager* HttpGrabber() const { return m_http; }

    // Offers a locale in the search box; a customised one is drawn bold.
    void addLocale(const TLocale& entry);

    // Handlers.
    void edSearchKeyUp();
    void Timer1Timer();
    void ButtonClick();
    // A locale chosen in the search box.
    void edSearchSelect();
    void vgSettingHeaderClick(widgets::VerticalGridRow row);
    // The checks on OK; false refuses the close (the message is shown, the row focused).
    bool FormCloseQuery();
    void accept() override;
    // The package search's reply, as the HTTP requester delivers it.
    void HttpGrabberDone(QNetworkReply* reply);
    void HelpClick();

    // Whether a package request is in flight.
    bool searchRunning() const;

    // The dialog that the main window's "Delete" acts on while it runs.
    static TfrmSetting* registered();
    class Registration
    {
    public:
        explicit Registration(TfrmSetting* dialog);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        TfrmSetting* m_previous;
    };

private:
    void addFixedRows();
    void clearRows();
    void setValueFor(const QString& section, const formats::settings::TXMLSettingType& setting,
                     widgets::VerticalGridRow row, bool useCheckbox);
    void loadLocaleRows(const QString& json);
    void valueChanged(widgets::VerticalGridRow row);
    void targetTableChanged();
    void sourceTableChanged();
    void filterRows(const QString& text);
    void startPackageSearch(const QString& text);
    void addPackage(const QString& text);
    bool refuse(const QString& message, widgets::VerticalGridRow row, bool openEditor = false);
    bool checkCustomFile();
    bool checkAddCustomField();
    bool checkEditCustomField();
    bool checkCalendarReport();
    ObjectTreeEngine* engine() const;
    QStringList fieldList(const QString& table) const;

    TMainForm& m_form;
    QSplitter* m_splitter;
    QWidget* m_searchPane = nullptr;
    QLabel* m_searchLabel = nullptr;
    QComboBox* m_search = nullptr;
    QPushButton* m_button = nullptr;
    widgets::VerticalGrid* m_grid;
    QDialogButtonBox* m_buttons;
    QMenu* m_popup;
    QTimer* m_timer;
    QNetworkAccessManager* m_http;
    QPointer<QNetworkReply> m_reply;
    bool m_waitCursor = false;
    bool m_allowAdd = false;
    bool m_allowReset = false;
    bool m_loading = false;
};

} // namespace tavrin
