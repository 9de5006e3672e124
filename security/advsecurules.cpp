/*
 * Describes the login option rows of the security settings and decides what still stands in the
 * way of closing them. The row table ties each row name to its caption, editor and stored key; the
 * checks look values up by row name, and the write-order lists name the stored keys. nextCloseStep
 * runs the checks in a fixed order and returns the first error or question. The caller deals with
 * that step and calls again with the changed input or answers, until nothing is returned. No state
 * is kept between calls.
 */
#include "advsecurules.h"

namespace tavrin::security {

namespace {

// Group headings for the rows below, except Captcha, which is a caption that four rows share. They
// are built during static initialisation, so loginOptionRows must not be called from another
// file's static initialiser.
const QString Login = QStringLiteral("Login");
const QString Password = QStringLiteral("Password");
const QString Registration = QStringLiteral("User Registration Page");
const QString ChangePassword = QStringLiteral("Change Password Page");
const QString Recovery = QStringLiteral("Password Recovery Page");
const QString TableFields = QStringLiteral("User Table Fields");
const QString ListPage = QStringLiteral("User Table List Page Options");
const QString Captcha = QStringLiteral("CAPTCHA (requires extension)");

// A row without a value gives an empty text and so counts as not ticked. "True" and "true" both
// count as ticked, but "1" does not.
bool ticked(const CloseCheckInput& input, const QString& row)
{
    return input.options.value(row).compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

QString text(const CloseCheckInput& input, const QString& row)
{
    return input.options.value(row);
}

// The row stored in the step is the one the user has to change, which need not be the row whose
// value set off the check.
CloseStep loginError(const QString& row, const QString& message)
{
    return {CloseStepKind::Error, PageLogin, row, message};
}

// The email ticks of the registration and change password pages count only while their page is
// enabled: chkRegPageEmail alone gives false. Password recovery has no email tick of its own, so
// enabling that page is enough.
bool emailFeaturesInUse(const CloseCheckInput& input)
{
    return (ticked(input, QStringLiteral("chkRegPage")) &&
            ticked(input, QStringLiteral("chkRegPageEmail"))) ||
           (ticked(input, QStringLiteral("chkChgPwdPage")) &&
            ticked(input, QStringLiteral("chkChgPwdEmail"))) ||
           ticked(input, QStringLiteral("chkPwdRecoveryPage"));
}

} // namespace

// Each entry gives group, row name, caption, editor and stored key, then an owner where it differs
// from the default. The checks find a row by its row name, so renaming one here means renaming it
// in nextCloseStep and emailFeaturesInUse as well. edFields has an empty key and no owner: its
// value reaches the checks through registerFields.
const QList<LoginOptionRow>& loginOptionRows()
{
    using E = OptionEditor;
    // Built on the first call and never changed afterwards, which keeps the pointers from
    // loginOptionRow valid until the program ends.
    static const QList<LoginOptionRow> rows{
        {Login, "chkCheckLoginRetry", "Track failed attempts", E::Check, "CheckLoginRetry"},
        {Login, "edMaxLoginRetry", "Maximum failed attempts", E::Spin, "UserProfileMaxRetry"},
        {Login, "edTimeWindow", "Failed attempts window (minutes)", E::Spin, "UserProfileRetryLockout"},
        {Login, "chkNoConcurrentLogin", "Disallow concurrent login", E::Check, "CheckConcurrentUser"},
        {Login, "edConcurrentUserSessionCount", "Maximum concurrent user session count", E::Spin,
         "ConcurrentUserSessionCount"},
        {Login, "edConcurrentUserTimeout", "Login status timeout (minutes)", E::Spin,
         "UserProfileSessionTimeout"},
        {Login, "chkLoginPageCaptcha", Captcha, E::Check, "SecLoginCaptcha"},
        {Login, "ModalLogin", "Modal", E::Check, "ModalLogin"},
        {Login, "chkUseTwoFactorAuthentication", "Two factor authentication", E::Check,
         "UseTwoFactorAuthentication"},
        {Login, "cbTwoFactorAuthenticationType", "Two factor authentication type", E::List,
         "TwoFactorAuthenticationType"},
        {Login, "chkForceTwoFactorAuthentication", "Force two factor authentication", E::Check,
         "ForceTwoFactorAuthentication"},
        {Password, "chkMd5", "Hashed password", E::Check, "MD5Password"},
        {Password, "chkCaseSensitive", "Case-sensitive password", E::Check, "CaseSensitivePassword"},
        {Password, "chkPwdExpiry", "Enable password expiry", E::Check, "CheckPasswordExpiry"},
        {Password, "edPwdExpiryDays", "Password expiry time (days)", E::Spin, "UserProfilePasswordExpire"},
        {Registration, "chkRegPage", "Enabled", E::Check, "SecRegisterPage"},
        {Registration, "edFields", "Fields", E::Fields, QString(), OptionOwner::None},
        {Registration, "chkRegPageConfirm", "Confirm before submit", E::Check, "SecRegisterConfirm"},
        {Registration, "chkRegPageEmail", "Send registration email", E::Check, "SecRegisterEmail"},
        {Registration, "chkRegPageActivate", "Requires activation", E::Check, "SecRegisterActivate"},
        {Registration, "chkLoginAfterRegister", "Auto login after registration/activation", E::Check,
         "SecRegisterAutoLogin"},
        {Registration, "chkRegPageCaptcha", Captcha, E::Check, "SecRegisterCaptcha"},
        {Registration, "ModalRegister", "Modal", E::Check, "ModalRegister"},
        {ChangePassword, "chkChgPwdPage", "Enabled", E::Check, "SecChangePwdPage"},
        {ChangePassword, "chkChgPwdEmail", "Send email", E::Check, "SecChangeEmail"},
        {ChangePassword, "chkChangePwdCaptcha", Captcha, E::Check, "SecChangePwdCaptcha"},
        {ChangePassword, "ModalChangePassword", "Modal", E::Check, "ModalChangePassword"},
        {Recovery, "chkPwdRecoveryPage", "Enabled", E::Check, "SecForgetPwdPage"},
        {Recovery, "chkForgotPwdCaptcha", Captcha, E::Check, "SecForgotPwdCaptcha"},
        {Recovery, "ModalForgotPassword", "Modal", E::Check, "ModalForgotPassword"},
        {TableFields, "cbPhotoField", "Image field", E::FieldList4, "UserPhotoFld"},
        {TableFields, "cbEmailField", "Email field", E::FieldList4, "SecEmailFld"},
        {TableFields, "cbMobileField", "Mobile field", E::FieldList4, "SecPhoneFld"},
        {TableFields, "cbActivatedField", "Activated field", E::FieldList4, "SecRegisterActivateFld"},
        {TableFields, "cbProfileField", "Profile field (long text)", E::FieldList6, "SecUserProfileFld",
         OptionOwner::Database},
        {ListPage, "ResetConcurrentUser", "Reset concurrent user session count", E::Check,
         "ResetConcurrentUser"},
        {ListPage, "ResetLoginRetry", "Reset login failed attempts", E::Check, "ResetLoginRetry"},
        {ListPage, "SetPasswordExpired", "Set password expired", E::Check, "SetPasswordExpired"},
        {ListPage, "ResendRegisterEmail", "Resend registration email", E::Check, "ResendRegisterEmail"},
        {ListPage, "chkResetUserSecret", "Reset user secret (two factor authentication)", E::Check,
         "ResetUserSecret"},
    };
    return rows;
}

// Finds the first entry whose row name matches exactly, including case. The result points into the
// static list, so the caller must not delete it, and it is null for an unknown name.
const LoginOptionRow* loginOptionRow(const QString& row)
{
    for (const LoginOptionRow& option : loginOptionRows())
        if (option.row == row)
            return &option;
    return nullptr;
}

// An unknown row gives an empty caption instead of failing.
QString loginOptionCaption(const QString& row)
{
    const LoginOptionRow* option = loginOptionRow(row);
    return option ? option->caption : QString();
}

QStringList twoFactorTypes()
{
    return {QStringLiteral("Google Authenticator"), QStringLiteral("Email"), QStringLiteral("SMS")};
}

// The order of the stored keys, not of the rows on screen. Together with the second list it names
// every nonempty key of loginOptionRows exactly once, so a new row with a key needs an entry in
// one of the two.
const QStringList& loginOptionWriteOrderFirst()
{
    static const QStringList order{
        "MD5Password",
        "CaseSensitivePassword",
        "SecRegisterPage",
        "SecRegisterCaptcha",
        "SecRegisterConfirm",
        "SecRegisterEmail",
        "SecRegisterActivate",
        "SecChangePwdPage",
        "SecChangeEmail",
        "SecForgetPwdPage",
        "CheckPasswordExpiry",
        "UserProfilePasswordExpire",
        "CheckLoginRetry",
        "CheckConcurrentUser",
        "SecRegisterAutoLogin",
        "UserProfileMaxRetry",
        "UserProfileRetryLockout",
        "UserProfileSessionTimeout",
        "ConcurrentUserSessionCount",
        "UserPhotoFld",
        "SecEmailFld",
        "SecRegisterActivateFld",
        "SecUserProfileFld",
        "SecLoginCaptcha",
        "SecForgotPwdCaptcha",
        "SecChangePwdCaptcha",
        "ResetConcurrentUser",
        "ResetLoginRetry",
        "SetPasswordExpired",
        "ResendRegisterEmail",
    };
    return order;
}

// Continues the key order with the modal, two factor and mobile field settings. No key here
// appears in the first list.
const QStringList& loginOptionWriteOrderSecond()
{
    static const QStringList order{
        "ModalLogin",
        "ModalRegister",
        "ModalChangePassword",
        "ModalForgotPassword",
        "UseTwoFactorAuthentication",
        "ForceTwoFactorAuthentication",
        "ResetUserSecret",
        "TwoFactorAuthenticationType",
        "SecPhoneFld",
    };
    return order;
}

// The position of an entry is part of its meaning: nextCloseStep reads dynamicValues by the same
// index and uses 3 for the permission table and 4 for its table name field. Reordering the entries
// means changing those numbers and the order of the input values too.
const std::array<DynamicCombo, 7>& dynamicCombos()
{
    static const std::array<DynamicCombo, 7> combos{{
        {"cbUserLevelTable", "UserLevelTbl", "Please select User Level Table."},
        {"cbUserLevelIDFld", "UserLevelIdFld", "Please select User Level ID Field."},
        {"cbUserLevelNameFld", "UserLevelNameFld", "Please select User Level Name Field."},
        {"cbUserLevelPrivTable", "UserLevelPrivTbl", "Please select User Level Permission Table."},
        {"cbTableNameFld", "UserLevelPrivTblNameFld", "Please select Table Name Field."},
        {"cbUserLevelFld", "UserLevelPrivUserLevelFld", "Please select User Level Field."},
        {"cbUserLevelPrivFld", "UserLevelPrivPrivFld", "Please select Permission Field."},
    }};
    return combos;
}

// The longest value the table name field must hold. With a project id of 10 characters and a
// longest table name of 30, the result is 40.
int requiredTableNameSize(const CloseCheckInput& input)
{
    return input.projectIdLength + input.longestTableName;
}

// The two results exclude each other: the warning needs a User ID field, the error needs it to be
// empty. The warning is a question, and userIdWarningAccepted keeps it from coming back; the error
// stays until the input changes.
std::optional<CloseStep> userIdCheck(const CloseCheckInput& input, const CloseCheckAnswers& answers)
{
    if (!input.userIDField.isEmpty() && input.userTableHasGridRow &&
        input.userTableGridUserIDField.isEmpty() && input.showUserIdWarning && !answers.userIdWarningAccepted)
        return CloseStep{
            CloseStepKind::UserIdWarning, PageUserID, QStringLiteral("UserIDGrid"),
            QStringLiteral("You have enabled User ID Security but the user table (%1) does not have "
                           "User ID field selected\nand therefore it is not protected by User ID "
                           "Security. Are you sure you want to allow it?")
                .arg(input.userTable)};
    if (!input.parentUserIDField.isEmpty() && input.userIDField.isEmpty())
        return CloseStep{
            CloseStepKind::Error, PageUserID, QStringLiteral("dxBarCbUserIDField"),
            QStringLiteral("You have enabled Parent User ID field but the User ID field is disabled.")};
    return std::nullopt;
}

// Returns one step at a time, and nothing when all checks pass. The order matters, since later
// checks rely on earlier ones having ruled out empty fields. An answer must be recorded in answers
// before the next call, or the same question is returned again.
std::optional<CloseStep> nextCloseStep(const CloseCheckInput& input, const CloseCheckAnswers& answers)
{
    if (auto step = userIdCheck(input, answers))
        return step;

    // The first empty combo in list order is reported, and a value of spaces only counts as empty.
    if (input.dynamicLevels)
        for (std::size_t i = 0; i < dynamicCombos().size(); ++i)
            if (input.dynamicValues.at(i).trimmed().isEmpty())
                return CloseStep{CloseStepKind::Error, PageDynamic, dynamicCombos().at(i).name,
                                 dynamicCombos().at(i).missingMessage};

    // The permission table's table-name field holds the project id followed by a table's name.
    if (!input.dynamicValues.at(3).trimmed().isEmpty() && !input.dynamicValues.at(4).trimmed().isEmpty() &&
        input.permissionTableExists) {
        // This part does not depend on dynamicLevels: two filled combos and an existing permission
        // table are enough. Existence is tested before size because a size means something only
        // for a field that is there.
        if (!input.tableNameFieldExists)
            return CloseStep{
                CloseStepKind::Error, PageDynamic, QStringLiteral("cbTableNameFld"),
                QStringLiteral("Table Name Field does not exist in User Level Permission Table.")};
        // A size of 0 or less skips the test. Otherwise the size may equal the required length: if
        // 40 is needed, 39 is an error and 40 passes.
        if (input.tableNameFieldSize > 0 && input.tableNameFieldSize < requiredTableNameSize(input))
            return CloseStep{CloseStepKind::Error, PageDynamic, QStringLiteral("cbTableNameFld"),
                             QStringLiteral("The field size of Table Name Field is too small.")};
    }

    // The chosen fields are a list of their own, not an option text, so registerFields is tested
    // here instead of the edFields row.
    if (ticked(input, QStringLiteral("chkRegPage")) && input.registerFields.isEmpty())
        return loginError(QStringLiteral("edFields"),
                          QStringLiteral("Please select fields for registration page."));

    const QString photo = text(input, QStringLiteral("cbPhotoField"));
    const QString email = text(input, QStringLiteral("cbEmailField"));
    const QString activated = text(input, QStringLiteral("cbActivatedField"));
    const QString profile = text(input, QStringLiteral("cbProfileField"));
    // Names can be compared with the user table only if that table exists; without it the
    // existence checks are skipped and the later checks still run.
    if ((!email.isEmpty() || !profile.isEmpty() || !photo.isEmpty() || !activated.isEmpty()) &&
        input.userTableExists) {
        // The order here decides which error comes first when several fields are missing from the
        // table.
        const std::array<std::pair<QString, QString>, 4> fields{{
            {QStringLiteral("cbPhotoField"), QStringLiteral("Photo field does not exist in user table.")},
            {QStringLiteral("cbEmailField"), QStringLiteral("Email field does not exist in user table.")},
            {QStringLiteral("cbActivatedField"),
             QStringLiteral("Activated field does not exist in user table.")},
            {QStringLiteral("cbProfileField"), QStringLiteral("Profile field does not exist in user table.")},
        }};
        for (const auto& [row, message] : fields) {
            const QString value = text(input, row);
            // An empty choice passes, because whether a field is required depends on the features
            // tested further down. Case is ignored, so "email" matches a column named "Email".
            if (!value.isEmpty() && !input.userTableFields.contains(value, Qt::CaseInsensitive))
                return loginError(row, message);
        }
    }

    // Kept for the registration question below, which can then count on a nonempty email field.
    const bool emailInUse = emailFeaturesInUse(input);
    if (emailInUse && email.isEmpty())
        return loginError(QStringLiteral("cbEmailField"), QStringLiteral("Please select Email Field."));

    if (ticked(input, QStringLiteral("chkRegPageActivate"))) {
        const QString row = QStringLiteral("cbActivatedField");
        // Tested before the comparisons: once the name is known to be nonempty, it cannot equal a
        // User ID, level, email or profile field that was left empty.
        if (activated.isEmpty())
            return loginError(row, QStringLiteral("Please select Activated Field."));
        if (activated == input.userIDField || activated == input.parentUserIDField)
            return loginError(row,
                              QStringLiteral("Activated Field should not be the same as User ID Field or "
                                             "Parent User ID Field."));
        if (activated == input.userLevelField)
            return loginError(row,
                              QStringLiteral("Activated Field should not be the same as User Level Field."));
        if (activated == email)
            return loginError(row, QStringLiteral("Activated Field should not be the same as Email Field."));
        if (activated == profile)
            return loginError(row,
                              QStringLiteral("Activated Field should not be the same as Profile Field."));
    }

    // Asked only if the email field is a column of the user table and missing from the
    // registration fields, as with email "Email" and the single registration field "Name". Setting
    // registerEmailAnswered ends the question whichever way it was answered, so a refusal does not
    // block closing.
    if (emailInUse && ticked(input, QStringLiteral("chkRegPage")) && !answers.registerEmailAnswered &&
        input.userTableFields.contains(email, Qt::CaseInsensitive) &&
        !input.registerFields.contains(email, Qt::CaseInsensitive))
        return CloseStep{CloseStepKind::RegisterEmailQuestion, PageLogin, QStringLiteral("edFields"),
                         QStringLiteral("You have enabled email sending features but the email field is not "
                                        "included in the registration page. Do you want to add it?")};

    // Any one of these four features makes the profile field required. With all of them off, the
    // field may be empty or equal to another one.
    if (ticked(input, QStringLiteral("chkNoConcurrentLogin")) ||
        ticked(input, QStringLiteral("chkPwdExpiry")) ||
        ticked(input, QStringLiteral("chkCheckLoginRetry")) ||
        ticked(input, QStringLiteral("chkUseTwoFactorAuthentication"))) {
        const QString row = QStringLiteral("cbProfileField");
        // As with the activated field, the empty test comes first so that an unset User ID or
        // login name field cannot match.
        if (profile.isEmpty())
            return loginError(row, QStringLiteral("Please select Profile Field."));
        if (profile == input.userIDField)
            return loginError(row, QStringLiteral("Profile Field should not be the same as User ID Field."));
        if (profile == input.parentUserIDField)
            return loginError(
                row, QStringLiteral("Profile Field should not be the same as Parent User ID Field."));
        if (profile == input.loginNameField)
            return loginError(row,
                              QStringLiteral("Profile Field should not be the same as User Name Field."));
    }

    // The first option of each pair makes sense only while the second is enabled. Both must be row
    // names of loginOptionRows, since the message takes their captions from there.
    const std::array<std::pair<const char*, const char*>, 4> pairs{{
        {"ResetConcurrentUser", "chkNoConcurrentLogin"},
        {"ResetLoginRetry", "chkCheckLoginRetry"},
        {"SetPasswordExpired", "chkPwdExpiry"},
        {"ResendRegisterEmail", "chkRegPageEmail"},
    }};
    for (const auto& [first, second] : pairs) {
        const QString firstRow = QString::fromLatin1(first);
        const QString secondRow = QString::fromLatin1(second);
        // The error names the second row, the one to enable. With ResetLoginRetry ticked and
        // chkCheckLoginRetry not, the text reads: You have enabled 'Reset login failed attempts'
        // but 'Track failed attempts' is not enabled.
        if (ticked(input, firstRow) && !ticked(input, secondRow))
            return loginError(secondRow, QStringLiteral("You have enabled '") + loginOptionCaption(firstRow) +
                                             QStringLiteral("' but '") + loginOptionCaption(secondRow) +
                                             QStringLiteral("' is not enabled."));
    }
    return std::nullopt;
}

// Joins names into one comma-separated text, quoting those that would otherwise be split or
// misread. The names ID, First Name and a"b become ID,"First Name","a""b". An empty list gives an
// empty text.
QString fieldCommaText(const QStringList& names)
{
    QStringList items;
    for (const QString& name : names) {
        // Quotes inside a name are doubled so that they cannot be taken for the closing quote. The
        // replacement works on a copy, as replace changes the string it is called on.
        if (name.contains(u' ') || name.contains(u',') || name.contains(u'"'))
            items.append(u'"' + QString(name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"');
        else
            items.append(name);
    }
    return items.join(u',');
}

} // namespace tavrin::security
