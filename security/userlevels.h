#pragma once
// The user levels of the generated site and what they may do per table: the permission bits, the three
// fixed levels, the level-list text kept in TblSecurity and SecDefault, and the rules that keep the lists
// in step with the level tree. Everything here is a value: a read gives names and numbers, never an
// object that a later read would invalidate.

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrin::security {

// One right per bit; no right has 16.
enum Permission : int
{
    PermAdd = 1,
    PermDelete = 2,
    PermEdit = 4,
    PermList = 8,
    PermView = 32,
    PermSearch = 64,
    PermImport = 128,
    PermLookup = 256,
    PermPush = 512,
    PermExport = 1024,
};
constexpr int AllPermissions = PermAdd | PermDelete | PermEdit | PermList | PermView | PermSearch |
                               PermImport | PermLookup | PermPush | PermExport;

// The fixed levels and their identifiers; user levels follow "Default" with 1, 2, ...
inline const QString AnonymousLevel = QStringLiteral("Anonymous");
inline const QString AdministratorLevel = QStringLiteral("Administrator");
inline const QString DefaultLevel = QStringLiteral("Default");
constexpr int AnonymousLevelId = -2;
constexpr int AdministratorLevelId = -1;
constexpr int DefaultLevelId = 0;

// Whether the name is one of the three fixed levels (letter case ignored).
bool isReservedLevelName(const QString& name);

struct UserLevel
{
    QString name;
    int permit = 0;
    bool operator==(const UserLevel&) const = default;
};
using LevelList = QList<UserLevel>;

// Position of the level (letter case ignored) from `from` on; -1 when absent.
int indexOfLevel(const LevelList& levels, const QString& name, int from = 0);
QStringList levelNames(const LevelList& levels);

struct LevelListRead
{
    LevelList levels;
    // Entries with fewer than three items or a permission that is no whole number; they are left out.
    int skipped = 0;
};

// Reads "0,"Default",8;1,"Sales",13": entries split at ";" and items at ",", outside quoted stretches
// (double quote or apostrophe, up to the same character); blanks and line breaks before an entry are
// skipped and a line break ends one; empty entries are dropped. The first item is not read: the
// position in the text is the identifier.
LevelListRead readLevelList(const QString& text);
// The text of a list, entries renumbered from 0; empty for an empty list.
QString writeLevelList(const LevelList& levels);
// What a stored list stands for: the empty text is "Default" without rights.
QString levelListText(const QString& stored);

// One table's (or the default) level list as its text, read and written whole.
class TTableSecurity
{
public:
    TTableSecurity() = default;
    explicit TTableSecurity(const QString& text) { setText(text); }
    QString Text() const { return m_text; }
    // The empty text stores "Default" without rights.
    void setText(const QString& text) { m_text = levelListText(text); }
    LevelListRead read() const { return readLevelList(m_text); }
    LevelList StringList() const { return read().levels; }
    void setStringList(const LevelList& levels) { m_text = writeLevelList(levels); }

private:
    QString m_text;
};

// The levels the level tree shows from "Default" on: "Administrator" and "Anonymous" (they are not kept
// in lists) are removed, and "Default" comes first under exactly that name, added with no rights when
// missing.
LevelList normalizeDefaultLevels(LevelList levels);

// The list brought in line with the tree's levels from "Default" on (treeNames): each name at its
// tree position with the list's permission for it, or 0 when the list lacks it; the fixed levels and
// the names the tree no longer has are dropped.
LevelList alignLevels(const LevelList& levels, const QStringList& treeNames);

// The lines of a user-level field's values list: "<id>","<name>" per level from Anonymous on, quotes
// doubled, each line ended by CR LF.
QString levelValuesList(const QStringList& levelsFromAnonymous);

// The permission as the name dialog gives it back: the rights it has boxes for from the answer,
// the others (Import, Push, Export) as the level had them.
int mergeNameDialogPermit(int previous, int ticked);
constexpr int NameDialogBits =
    PermAdd | PermDelete | PermEdit | PermList | PermSearch | PermView | PermLookup;

} // namespace tavrin::security
