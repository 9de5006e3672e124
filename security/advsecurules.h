#pragma once
// The rules of the advanced security dialog that need no widgets: the login-option rows with their
// captions, editors and project members (one table drives filling and writing back), and the checks
// made before the dialog may close with OK, as a function over what the dialog and the project hold.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tavrin::security {

enum class OptionEditor
{
    Check,      // "True"/"False", a Boolean member
    Spin,       // a whole number, an integer member
    List,       // fixed items
    FieldList4, // the user table's updatable simple fields
    FieldList6, // the user table's updatable long-text fields
    Fields,     // the registration fields, chosen through a check list; no member
};

enum class OptionOwner
{
    Project,
    Database,
    None,
};

struct LoginOptionRow
{
    QString category;
    QString row;
    QString caption;
    OptionEditor editor;
    QString member;
    OptionOwner owner = OptionOwner::Project;
};

// The forty rows in grid order.
const QList<LoginOptionRow>& loginOptionRows();
const LoginOptionRow* loginOptionRow(const QString& row);
QString loginOptionCaption(const QString& row);
// The items of the two-factor type row.
QStringList twoFactorTypes();
// The members in the order OK writes them: the first group before the user-ID and dynamic-level
// settings, the second after them.
const QStringList& loginOptionWriteOrderFirst();
const QStringList& loginOptionWriteOrderSecond();

// The seven combos of the dynamic levels page in the order they are checked.
struct DynamicCombo
{
    QString name;
    QString member;
    QString missingMessage;
};
const std::array<DynamicCombo, 7>& dynamicCombos();

// Everything the close checks read.
struct CloseCheckInput
{
    // Toolbar combos of the dialog; empty for "(Disabled)".
    QString userIDField;
    QString parentUserIDField;
    QString userLevelField;
    // The user table's row of the "User ID" grid.
    bool userTableHasGridRow = false;
    QString userTableGridUserIDField;
    bool showUserIdWarning = true; // show-again flag 51
    bool dynamicLevels = false;
    std::array<QString, 7> dynamicValues; // in the order of dynamicCombos()
    // Login-option rows by name: "True"/"False" for check boxes, text for the others.
    QHash<QString, QString> options;

    // The project.
    QString userTable;
    bool userTableExists = false;
    QStringList userTableFields;
    QStringList registerFields; // the user table's fields with FldRegister
    QString loginNameField;     // SecLoginIDFld
    bool permissionTableExists = false;
    bool tableNameFieldExists = false;
    int tableNameFieldSize = 0; // 0: not known
    // A stored table name is the project id followed by the table's name.
    int projectIdLength = 0;
    int longestTableName = 0;
};

// What the dialog has already been answered during this close.
struct CloseCheckAnswers
{
    bool userIdWarningAccepted = false;
    bool registerEmailAnswered = false;
};

enum class CloseStepKind
{
    Error,                 // refuses closing
    UserIdWarning,         // Yes/No with a show-again box; No refuses
    RegisterEmailQuestion, // Yes adds the field, No goes on, Cancel refuses
};

struct CloseStep
{
    CloseStepKind kind = CloseStepKind::Error;
    QString page;   // "User ID", "Dynamic User Levels" or "User Login Options"
    QString target; // the control or login-option row to focus
    QString message;
    bool operator==(const CloseStep&) const = default;
};

inline const QString PageUserID = QStringLiteral("User ID");
inline const QString PageDynamic = QStringLiteral("Dynamic User Levels");
inline const QString PageLogin = QStringLiteral("User Login Options");

// The user-ID part alone (also run when the parent field changes); nullopt when it passes.
std::optional<CloseStep> userIdCheck(const CloseCheckInput& input, const CloseCheckAnswers& answers);
// The first check that stops the close; nullopt when the dialog may close.
std::optional<CloseStep> nextCloseStep(const CloseCheckInput& input, const CloseCheckAnswers& answers);
// The least size of the table-name field.
int requiredTableNameSize(const CloseCheckInput& input);

// Comma text of field names; a name holding a blank, a comma or a double quote is quoted, inner
// quotes doubled.
QString fieldCommaText(const QStringList& names);

} // namespace tavrin::security
