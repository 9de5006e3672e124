// The close checks of the advanced security dialog over snapshots of the dialog and the project: one
// scenario per rule and the cases where the order of the rules decides, each with the page, the
// control or row to focus and the message.

#include "security/advsecurules.h"

#include <QtTest/QTest>

#include <functional>

using namespace tavrin::security;

namespace {

using Change = std::function<void(CloseCheckInput&, CloseCheckAnswers&)>;

// Settings that pass every check: a user table with fields, nothing ticked that needs more.
CloseCheckInput passing()
{
    CloseCheckInput input;
    input.userTable = QStringLiteral("Users");
    input.userTableExists = true;
    // Scenarios rely on what is absent here: "Nope" and "Gone" are not in the list and so count as
    // missing fields, while "Email" or "Level" get past the existence checks.
    input.userTableFields =
        QStringList{"UserID", "UserName", "Password", "Email", "Activated", "Profile", "Level"};
    input.loginNameField = QStringLiteral("UserName");
    // The user ID field of that grid row is left unset, so a scenario that sets only userIDField
    // runs into the warning.
    input.userTableHasGridRow = true;
    // Together with the longest table name this makes 38 + 20 = 58 characters, the length the size
    // scenarios are measured against.
    input.projectIdLength = 38;
    input.longestTableName = 20;
    // Gives every known row a value, "False" for check boxes and an empty string for the rest, so
    // a newly added row needs no change here.
    for (const LoginOptionRow& row : loginOptionRows())
        input.options.insert(row.row,
                             row.editor == OptionEditor::Check ? QStringLiteral("False") : QString());
    return input;
}

// Ticks check boxes by row name. The names must match those of loginOptionRows() exactly, because
// operator[] adds an entry for an unknown key instead of failing, and the scenario would then test
// nothing.
void tick(CloseCheckInput& input, std::initializer_list<const char*> rows)
{
    for (const char* row : rows)
        input.options[QString::fromLatin1(row)] = QStringLiteral("True");
}

// Counterpart of tick() for rows that hold text, such as the field combos; the same rule on exact
// row names applies.
void set(CloseCheckInput& input, const char* row, const QString& value)
{
    input.options[QString::fromLatin1(row)] = value;
}

// Makes the dynamic levels page complete, so that a scenario can break one thing at a time. The
// values are addressed by position: 0 is the level table, 1 its ID field and 6 the permission
// field. A field size of 80 leaves room for the 58 characters needed.
void dynamicFilled(CloseCheckInput& input)
{
    input.dynamicLevels = true;
    input.dynamicValues = {"UserLevels", "UserLevelID", "UserLevelName", "Perms",
                           "TableName",  "UserLevelID", "Permission"};
    input.permissionTableExists = true;
    input.tableNameFieldExists = true;
    input.tableNameFieldSize = 80;
}

// One row of the test table: the change is applied to a fresh passing() input, and an empty
// expected value means that the chain finds nothing to stop the dialog from closing.
struct Scenario
{
    Change change;
    std::optional<CloseStep> expected;
};

// Builds an expected step of kind Error; the warning and the question are spelled out in their
// rows because they have other kinds.
CloseStep error(const QString& page, const QString& target, const QString& message)
{
    return {CloseStepKind::Error, page, target, message};
}

CloseStep login(const QString& target, const QString& message)
{
    return error(PageLogin, target, message);
}

// Compared character for character, line break included. The name in brackets is the user table of
// passing(), so changing it there means changing it here.
const QString UserIdWarning = QStringLiteral(
    "You have enabled User ID Security but the user table (Users) does not have User ID field selected\nand "
    "therefore it is not protected by User ID Security. Are you sure you want to allow it?");

} // namespace

// Lets Qt's meta-type system carry a Scenario in a test data column; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Scenario)

class TestAdvSecuRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with closeChain() by the _data suffix: it runs first to fill the
    // table, then closeChain() runs once for each row.
    void closeChain_data();
    void closeChain();
    void fortyRowsThirtyNineMembers();
    void fieldCommaTextQuotes();
};

void TestAdvSecuRules::closeChain_data()
{
    QTest::addColumn<Scenario>("scenario");
    // The baseline for all other rows: if the unchanged input were refused, their results would
    // say nothing about the rule they name.
    QTest::newRow("nothing to refuse") << Scenario{[](auto&, auto&) {}, std::nullopt};

    // User ID.
    QTest::newRow("user table without user ID field warns")
        << Scenario{[](CloseCheckInput& i, auto&) { i.userIDField = "UserID"; },
                    CloseStep{CloseStepKind::UserIdWarning, PageUserID, "UserIDGrid", UserIdWarning}};
    // This row and the next two each keep the setting that triggers the warning and add one thing
    // that silences it: the switch, the user's answer, or a field in the grid row.
    QTest::newRow("warning switched off") << Scenario{[](CloseCheckInput& i, auto&) {
                                                          i.userIDField = "UserID";
                                                          i.showUserIdWarning = false;
                                                      },
                                                      std::nullopt};
    QTest::newRow("warning answered Yes") << Scenario{[](CloseCheckInput& i, CloseCheckAnswers& a) {
                                                          i.userIDField = "UserID";
                                                          // The answer travels in a separate object from the
                                                          // settings, which stay as they were; this is the
                                                          // state in which the check is repeated after a Yes.
                                                          a.userIdWarningAccepted = true;
                                                      },
                                                      std::nullopt};
    QTest::newRow("user table row has its field") << Scenario{[](CloseCheckInput& i, auto&) {
                                                                  i.userIDField = "UserID";
                                                                  i.userTableGridUserIDField = "UserID";
                                                              },
                                                              std::nullopt};
    // Only the parent field is set, and userIDField keeps its empty default, which is the
    // combination refused here.
    QTest::newRow("parent without user ID")
        << Scenario{[](CloseCheckInput& i, auto&) { i.parentUserIDField = "ParentID"; },
                    error(PageUserID, "dxBarCbUserIDField",
                          "You have enabled Parent User ID field but the User ID field is disabled.")};

    // Dynamic levels: the first empty combo, blanks counting as empty.
    QTest::newRow("dynamic table missing")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        // Two spaces must count as empty. Position 5 is cleared as well, so the
                        // expected message also proves that the lowest empty position is the one
                        // reported.
                        i.dynamicValues[0] = "  ";
                        i.dynamicValues[5].clear();
                    },
                    error(PageDynamic, "cbUserLevelTable", "Please select User Level Table.")};
    QTest::newRow("dynamic ID field missing")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        i.dynamicValues[1].clear();
                    },
                    error(PageDynamic, "cbUserLevelIDFld", "Please select User Level ID Field.")};
    QTest::newRow("dynamic permission field missing")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        i.dynamicValues[6].clear();
                    },
                    error(PageDynamic, "cbUserLevelPrivFld", "Please select Permission Field.")};
    // Breaks a user ID rule and a dynamic levels rule at once; the expected step belongs to the
    // user ID page, which fixes the order of the two groups.
    QTest::newRow("user ID check comes first")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        i.dynamicValues[1].clear();
                        i.parentUserIDField = "ParentID";
                    },
                    error(PageUserID, "dxBarCbUserIDField",
                          "You have enabled Parent User ID field but the User ID field is disabled.")};

    // The table-name field holds the project id followed by the longest table name (38 + 20 here).
    QTest::newRow("table name field missing")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        // The size is still 80 from dynamicFilled(), so only the missing field can
                        // cause the refusal.
                        i.tableNameFieldExists = false;
                    },
                    error(PageDynamic, "cbTableNameFld",
                          "Table Name Field does not exist in User Level Permission Table.")};
    QTest::newRow("table name field of 39 is too small for the longest name")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        // 39 would hold the 38 characters of the project ID but leave one for the
                        // table name, where 20 are needed.
                        i.tableNameFieldSize = 39;
                    },
                    error(PageDynamic, "cbTableNameFld", "The field size of Table Name Field is too small.")};
    QTest::newRow("table name field of 58 fits") << Scenario{[](CloseCheckInput& i, auto&) {
                                                                 dynamicFilled(i);
                                                                 // Exactly 38 + 20, so the limit itself must be
                                                                 // accepted; a comparison that refused equal sizes
                                                                 // would fail here.
                                                                 i.tableNameFieldSize = 58;
                                                             },
                                                             std::nullopt};
    QTest::newRow("size unknown passes") << Scenario{[](CloseCheckInput& i, auto&) {
                                                         dynamicFilled(i);
                                                         // Zero stands for a size that is not known and must
                                                         // not be compared, since 0 is below 58 and would be
                                                         // refused.
                                                         i.tableNameFieldSize = 0;
                                                     },
                                                     std::nullopt};
    QTest::newRow("size checked with dynamic levels off")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        dynamicFilled(i);
                        // With the levels off, the empty table name at position 0 is not reported,
                        // yet the size of 30 is still checked against 58 and refused.
                        i.dynamicLevels = false;
                        i.dynamicValues[0].clear();
                        i.tableNameFieldSize = 30;
                    },
                    error(PageDynamic, "cbTableNameFld", "The field size of Table Name Field is too small.")};

    // Registration page fields, before any field-existence check.
    QTest::newRow("registration without fields")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        // The list of registration fields is empty by default. The photo field set
                        // next does not exist either, so the expected target shows which check
                        // runs first.
                        tick(i, {"chkRegPage"});
                        set(i, "cbPhotoField", "Nope");
                    },
                    login("edFields", "Please select fields for registration page.")};

    // Fields of the user table, in the order photo, e-mail, activated, profile.
    QTest::newRow("photo and email missing")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        set(i, "cbEmailField", "Nope");
                        set(i, "cbPhotoField", "Gone");
                    },
                    login("cbPhotoField", "Photo field does not exist in user table.")};
    // The photo combo stays empty and is passed over: an empty choice is not a missing field, and
    // the chain goes on to the e-mail field.
    QTest::newRow("email missing") << Scenario{
        [](CloseCheckInput& i, auto&) { set(i, "cbEmailField", "Nope"); },
        login("cbEmailField", "Email field does not exist in user table.")};
    QTest::newRow("activated missing")
        << Scenario{[](CloseCheckInput& i, auto&) { set(i, "cbActivatedField", "Nope"); },
                    login("cbActivatedField", "Activated field does not exist in user table.")};
    QTest::newRow("profile missing") << Scenario{
        [](CloseCheckInput& i, auto&) { set(i, "cbProfileField", "Nope"); },
        login("cbProfileField", "Profile field does not exist in user table.")};
    QTest::newRow("fields not checked without the user table")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        set(i, "cbProfileField", "Nope");
                        // Without the table there is no field list to trust, so the unknown
                        // profile field goes unreported.
                        i.userTableExists = false;
                    },
                    std::nullopt};

    // E-mail features.
    QTest::newRow("recovery page needs email")
        << Scenario{[](CloseCheckInput& i, auto&) { tick(i, {"chkPwdRecoveryPage"}); },
                    login("cbEmailField", "Please select Email Field.")};
    QTest::newRow("change page email needs email")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        // Both ticks are needed: the e-mail option matters only while the change
                        // page is enabled, as the next row shows by ticking it alone.
                        tick(i, {"chkChgPwdPage", "chkChgPwdEmail"});
                    },
                    login("cbEmailField", "Please select Email Field.")};
    QTest::newRow("send email on a disabled change page")
        << Scenario{[](CloseCheckInput& i, auto&) { tick(i, {"chkChgPwdEmail"}); }, std::nullopt};

    // Activation.
    QTest::newRow("activation without field")
        << Scenario{[](CloseCheckInput& i, auto&) { tick(i, {"chkRegPageActivate"}); },
                    login("cbActivatedField", "Please select Activated Field.")};
    QTest::newRow("activated is the parent field") << Scenario{
        [](CloseCheckInput& i, auto&) {
            tick(i, {"chkRegPageActivate"});
            set(i, "cbActivatedField", "Activated");
            // The user ID field and its grid entry are set only to get past the user ID page.
            // Without the first, the parent field would be refused there; without the second, the
            // warning would come up before the activation rule.
            i.userIDField = "UserID";
            i.userTableGridUserIDField = "UserID";
            i.parentUserIDField = "Activated";
        },
        login("cbActivatedField",
              "Activated Field should not be the same as User ID Field or Parent User ID Field.")};
    QTest::newRow("activated is the level field")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        tick(i, {"chkRegPageActivate"});
                        set(i, "cbActivatedField", "Level");
                        // The level field is part of the input itself and not one of the option
                        // rows, so it is assigned directly instead of through set().
                        i.userLevelField = "Level";
                    },
                    login("cbActivatedField", "Activated Field should not be the same as User Level Field.")};
    QTest::newRow("activated is the email field")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        // Activated and e-mail name the same existing field, so both pass the
                        // existence check and only the comparison between them can fail.
                        tick(i, {"chkRegPageActivate"});
                        set(i, "cbActivatedField", "Email");
                        set(i, "cbEmailField", "Email");
                    },
                    login("cbActivatedField", "Activated Field should not be the same as Email Field.")};
    QTest::newRow("activated is the profile field")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        tick(i, {"chkRegPageActivate"});
                        set(i, "cbActivatedField", "Profile");
                        set(i, "cbProfileField", "Profile");
                    },
                    login("cbActivatedField", "Activated Field should not be the same as Profile Field.")};

    // The registration e-mail question.
    const auto registration = [](CloseCheckInput& i) {
        // Shared start of the three rows below. An e-mail field is chosen and the registration
        // list is not empty, which satisfies the earlier rules; the list lacks "Email", which
        // leaves just the question.
        tick(i, {"chkRegPage", "chkRegPageEmail"});
        set(i, "cbEmailField", "Email");
        i.registerFields = QStringList{"UserName", "Password"};
    };
    // The helper is captured by copy because the scenarios run after this function has returned,
    // when a reference to the local lambda would dangle.
    QTest::newRow("email not on the registration page asks") << Scenario{
        [registration](CloseCheckInput& i, auto&) { registration(i); },
        CloseStep{CloseStepKind::RegisterEmailQuestion, PageLogin, "edFields",
                  "You have enabled email sending features but the email field is not included in "
                  "the registration page. Do you want to add it?"}};
    QTest::newRow("answered No closes") << Scenario{[registration](CloseCheckInput& i, CloseCheckAnswers& a) {
                                                        registration(i);
                                                        // The registration list still lacks the e-mail
                                                        // field, so the flag alone ends the matter; without
                                                        // it the same question would come back on every
                                                        // check.
                                                        a.registerEmailAnswered = true;
                                                    },
                                                    std::nullopt};
    QTest::newRow("email already registered") << Scenario{[registration](CloseCheckInput& i, auto&) {
                                                              registration(i);
                                                              // Completes the list with the field chosen in
                                                              // cbEmailField, so there is nothing left to ask.
                                                              i.registerFields.append("Email");
                                                          },
                                                          std::nullopt};

    // Profile field.
    QTest::newRow("two factor needs profile")
        << Scenario{[](CloseCheckInput& i, auto&) { tick(i, {"chkUseTwoFactorAuthentication"}); },
                    login("cbProfileField", "Please select Profile Field.")};
    // This row and the two after it each tick a different option that uses the profile field, and
    // each makes that field collide with another one.
    QTest::newRow("profile is the user ID field")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        tick(i, {"chkCheckLoginRetry"});
                        set(i, "cbProfileField", "UserID");
                        i.userIDField = "UserID";
                        i.userTableGridUserIDField = "UserID";
                    },
                    login("cbProfileField", "Profile Field should not be the same as User ID Field.")};
    QTest::newRow("profile is the parent field")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        tick(i, {"chkPwdExpiry"});
                        set(i, "cbProfileField", "Profile");
                        i.userIDField = "UserID";
                        i.userTableGridUserIDField = "UserID";
                        // The parent field needs a user ID field beside it, hence the two lines
                        // above; "Profile" then differs from the user ID and collides with the
                        // parent only.
                        i.parentUserIDField = "Profile";
                    },
                    login("cbProfileField", "Profile Field should not be the same as Parent User ID Field.")};
    QTest::newRow("profile is the login name")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        // No other field has to be set for the collision, because passing()
                        // already uses "UserName" as the login name field.
                        tick(i, {"chkNoConcurrentLogin"});
                        set(i, "cbProfileField", "UserName");
                    },
                    login("cbProfileField", "Profile Field should not be the same as User Name Field.")};

    // List-page options, the first failing pair in order, the focus on the row that must be ticked.
    QTest::newRow("reset login failed attempts alone")
        << Scenario{[](CloseCheckInput& i, auto&) {
                        // Both options lack their partner, and the next row shows that the second
                        // fails by itself too. Expecting the message of the first therefore pins
                        // the order of the pairs.
                        tick(i, {"ResetLoginRetry", "ResendRegisterEmail"});
                    },
                    login("chkCheckLoginRetry",
                          "You have enabled 'Reset login failed attempts' but 'Track failed attempts' is not "
                          "enabled.")};
    QTest::newRow("resend registration email alone")
        << Scenario{[](CloseCheckInput& i, auto&) { tick(i, {"ResendRegisterEmail"}); },
                    login("chkRegPageEmail",
                          "You have enabled 'Resend registration email' but 'Send registration email' is not "
                          "enabled.")};
}

// Runs one scenario from a fresh input and fresh answers, so no row depends on another. It asks
// for a single step and does not play the dialog through to the end.
void TestAdvSecuRules::closeChain()
{
    QFETCH(Scenario, scenario);
    CloseCheckInput input = passing();
    CloseCheckAnswers answers;
    scenario.change(input, answers);
    const std::optional<CloseStep> step = nextCloseStep(input, answers);
    // Must come before the block below: QCOMPARE leaves the function on a mismatch, so once a step
    // is present the expected one is known to exist and can be dereferenced.
    QCOMPARE(step.has_value(), scenario.expected.has_value());
    if (step) {
        // The message is compared first because it tells most clearly which rule answered when the
        // wrong one did.
        QCOMPARE(step->message, scenario.expected->message);
        QCOMPARE(step->target, scenario.expected->target);
        QCOMPARE(step->page, scenario.expected->page);
        // Cast to int so that a failure can print both values without a string conversion for the
        // enum.
        QCOMPARE(int(step->kind), int(scenario.expected->kind));
    }
}

// Guards the option table against slips when rows are added or renamed. The sets drop duplicates,
// so comparing their sizes with fixed counts exposes a repeated row name or a lost member.
void TestAdvSecuRules::fortyRowsThirtyNineMembers()
{
    QSet<QString> rows;
    QSet<QString> members;
    for (const LoginOptionRow& row : loginOptionRows()) {
        rows.insert(row.row);
        // A row may have no member behind it; counting its empty name would add a false entry to
        // the set.
        if (!row.member.isEmpty())
            members.insert(row.member);
    }
    QCOMPARE(loginOptionRows().size(), 40);
    QCOMPARE(rows.size(), 40);
    QCOMPARE(members.size(), 39);
    // Every member is written once, in one of the two groups.
    const QStringList written = loginOptionWriteOrderFirst() + loginOptionWriteOrderSecond();
    // Equal sets show that no member is left out and no unknown one is written, but a set hides
    // repeats. The length check closes that gap: a member listed twice would make 40 entries.
    QCOMPARE(QSet<QString>(written.begin(), written.end()), members);
    QCOMPARE(written.size(), 39);
}

void TestAdvSecuRules::fieldCommaTextQuotes()
{
    // A plain name stays bare, while a space, a comma or a quote puts the name in quotes. A quote
    // inside is doubled, so Say"x becomes "Say""x", and the parts are joined by commas without
    // spaces.
    QCOMPARE(fieldCommaText({"UserName", "First Name", "a,b", "Say\"x"}),
             QStringLiteral("UserName,\"First Name\",\"a,b\",\"Say\"\"x\""));
}

// The rules work on plain data, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(TestAdvSecuRules)
#include "tst_advsecurules.moc"
