#pragma once
// Phrases of the project in further languages (captions, titles, menu texts ...), per language id,
// object and attribute. Get gives the empty text when there is none; setting the empty text removes
// the phrase. Has*Phrase and Reset* look at every object and every language for the attribute.

#include "keyedstore.h"

#include <QString>

#include <memory>

namespace qelvo {

struct ProjectContext;

enum class PhraseKind
{
    Table,
    Field,
    Chart,
    Menu,
    Project
};

class FENLanguage
{
public:
    explicit FENLanguage(std::shared_ptr<ProjectContext> context);

    QString GetTablePhrase(const QString& lang, const QString& table, const QString& attribute) const;
    void SetTablePhrase(const QString& lang, const QString& table, const QString& attribute,
                        const QString& phrase);
    QString GetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                           const QString& attribute) const;
    void SetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                        const QString& attribute, const QString& phrase);
    QString GetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                           const QString& attribute) const;
    void SetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                        const QString& attribute, const QString& phrase);
    QString GetMenuPhrase(const QString& lang, int menuId, const QString& attribute) const;
    void SetMenuPhrase(const QString& lang, int menuId, const QString& attribute, const QString& phrase);
    QString GetProjectPhrase(const QString& lang, const QString& attribute) const;
    void SetProjectPhrase(const QString& lang, const QString& attribute, const QString& phrase);

    bool HasTablePhrase(const QString& attribute) const { return has(PhraseKind::Table, attribute); }
    bool HasFieldPhrase(const QString& attribute) const { return has(PhraseKind::Field, attribute); }
    bool HasChartPhrase(const QString& attribute) const { return has(PhraseKind::Chart, attribute); }
    bool HasMenuPhrase(const QString& attribute) const { return has(PhraseKind::Menu, attribute); }
    bool HasProjectPhrase(const QString& attribute) const { return has(PhraseKind::Project, attribute); }
    void ResetTablePhrase(const QString& attribute) { reset(PhraseKind::Table, attribute); }
    void ResetFieldPhrase(const QString& attribute) { reset(PhraseKind::Field, attribute); }
    void ResetChartPhrase(const QString& attribute) { reset(PhraseKind::Chart, attribute); }
    void ResetMenuPhrase(const QString& attribute) { reset(PhraseKind::Menu, attribute); }
    void ResetProjectPhrase(const QString& attribute) { reset(PhraseKind::Project, attribute); }

    void renameTable(const QString& oldName, const QString& newName);
    void renameObject(PhraseKind kind, const QString& table, const QString& oldName, const QString& newName);
    void removeTable(const QString& table);
    void removeObject(PhraseKind kind, const QString& table, const QString& object);
    void removeMenu(int menuId);
    void copyObject(PhraseKind kind, const QString& fromTable, const QString& fromObject,
                    const QString& toTable, const QString& toObject);
    // The phrases bound to a table of another project (the table's own, its fields' and charts'),
    // under the table's name here.
    void copyTableFrom(const FENLanguage& other, const QString& fromTable, const QString& toTable);

    // The phrases as a document of their own (export and import of the captions editor).
    bool saveToFile(const QString& path, QString* error) const;
    bool loadFromFile(const QString& path, QString* error);

    static QString kindName(PhraseKind kind);
    static bool kindFromName(const QString& name, PhraseKind* kind);

    // Key: kind, language, table, object, attribute.
    const KeyedStore<QString>& store() const { return m_store; }
    void setLoaded(const QStringList& key, const QString& phrase) { m_store.set(key, phrase); }
    void clear() { m_store.clear(); }

private:
    QString get(PhraseKind kind, const QString& lang, const QString& table, const QString& object,
                const QString& attribute) const;
    void set(PhraseKind kind, const QString& lang, const QString& table, const QString& object,
             const QString& attribute, const QString& phrase);
    bool has(PhraseKind kind, const QString& attribute) const;
    void reset(PhraseKind kind, const QString& attribute);
    void changed();

    std::shared_ptr<ProjectContext> m_context;
    KeyedStore<QString> m_store;
};

} // namespace qelvo
