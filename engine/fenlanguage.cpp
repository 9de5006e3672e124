/*
 * Keeps translated phrases in one keyed store, where each key is a list of five texts: kind,
 * language, table, object and attribute. The public getters and setters fill the slots that their
 * kind doesn't use with empty text and pass through get and set. Renaming, removing and copying
 * work on the slots of stored keys, so they reach the phrases of every language at once. Edits
 * that alter the store end in changed(), which marks the project context. Saving writes the
 * entries as XML, and loading merges such a document into the phrases already held.
 */
#include "fenlanguage.h"

#include "fenobject.h"
#include "lumformat.h"

#include <QFile>
#include <QXmlStreamReader>

namespace qelvo {

namespace {

// Compares names without regard to case, so "Orders" and "ORDERS" count as one table when entries
// are matched for renaming, removing or copying.
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Written as the root element by saveToFile and demanded by loadFromFile, so changing it makes
// documents saved earlier unreadable.
const QString phrasesRoot = QStringLiteral("vy-phrases");

} // namespace

FENLanguage::FENLanguage(std::shared_ptr<ProjectContext> context) : m_context(std::move(context)) {}

// The returned text is the first slot of each key and also the Kind attribute in saved documents,
// so these words must stay stable. A value outside the enumeration gives empty text.
QString FENLanguage::kindName(PhraseKind kind)
{
    switch (kind) {
    case PhraseKind::Table:
        return QStringLiteral("Table");
    case PhraseKind::Field:
        return QStringLiteral("Field");
    case PhraseKind::Chart:
        return QStringLiteral("Chart");
    case PhraseKind::Menu:
        return QStringLiteral("Menu");
    case PhraseKind::Project:
        return QStringLiteral("Project");
    }
    return {};
}

// Tries each kind against kindName, so the two directions can't disagree, but a new kind must be
// added to this list too. The match is exact: "Menu" is found, "menu" is not. On failure *kind is
// left untouched.
bool FENLanguage::kindFromName(const QString& name, PhraseKind* kind)
{
    for (const auto candidate :
         {PhraseKind::Table, PhraseKind::Field, PhraseKind::Chart, PhraseKind::Menu, PhraseKind::Project}) {
        if (name == kindName(candidate)) {
            *kind = candidate;
            return true;
        }
    }
    return false;
}

QString FENLanguage::get(PhraseKind kind, const QString& lang, const QString& table, const QString& object,
                         const QString& attribute) const
{
    const QString* phrase = m_store.find({kindName(kind), lang, table, object, attribute});
    return phrase ? *phrase : QString();
}

// Empty text removes the entry instead of storing it, which keeps a missing phrase and an empty
// one the same to callers. The project is marked only if the store reports a real change.
void FENLanguage::set(PhraseKind kind, const QString& lang, const QString& table, const QString& object,
                      const QString& attribute, const QString& phrase)
{
    const QStringList key{kindName(kind), lang, table, object, attribute};
    const bool changedNow = phrase.isEmpty() ? m_store.remove(key) : m_store.set(key, phrase);
    if (changedNow)
        changed();
}

// Looks at kind and attribute alone, so one phrase in any language, for any object, is enough.
bool FENLanguage::has(PhraseKind kind, const QString& attribute) const
{
    return m_store.anyOf(
        [&](const auto& entry) { return entry.key[0] == kindName(kind) && same(entry.key[4], attribute); });
}

void FENLanguage::reset(PhraseKind kind, const QString& attribute)
{
    if (m_store.removeIf([&](const auto& entry) {
            return entry.key[0] == kindName(kind) && same(entry.key[4], attribute);
        }))
        changed();
}

// The context may be null, in which case edits still work but nothing is marked.
void FENLanguage::changed()
{
    if (m_context)
        m_context->markChanged();
}

QString FENLanguage::GetTablePhrase(const QString& lang, const QString& table, const QString& attribute) const
{
    return get(PhraseKind::Table, lang, table, {}, attribute);
}

void FENLanguage::SetTablePhrase(const QString& lang, const QString& table, const QString& attribute,
                                 const QString& phrase)
{
    set(PhraseKind::Table, lang, table, {}, attribute, phrase);
}

QString FENLanguage::GetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                                    const QString& attribute) const
{
    return get(PhraseKind::Field, lang, table, field, attribute);
}

void FENLanguage::SetFieldPhrase(const QString& lang, const QString& table, const QString& field,
                                 const QString& attribute, const QString& phrase)
{
    set(PhraseKind::Field, lang, table, field, attribute, phrase);
}

QString FENLanguage::GetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                                    const QString& attribute) const
{
    return get(PhraseKind::Chart, lang, table, chart, attribute);
}

void FENLanguage::SetChartPhrase(const QString& lang, const QString& table, const QString& chart,
                                 const QString& attribute, const QString& phrase)
{
    set(PhraseKind::Chart, lang, table, chart, attribute, phrase);
}

// A menu entry has no table, and its id is kept as decimal text in the object slot: id 12 becomes
// "12". removeMenu depends on the same form.
QString FENLanguage::GetMenuPhrase(const QString& lang, int menuId, const QString& attribute) const
{
    return get(PhraseKind::Menu, lang, {}, QString::number(menuId), attribute);
}

void FENLanguage::SetMenuPhrase(const QString& lang, int menuId, const QString& attribute,
                                const QString& phrase)
{
    set(PhraseKind::Menu, lang, {}, QString::number(menuId), attribute, phrase);
}

QString FENLanguage::GetProjectPhrase(const QString& lang, const QString& attribute) const
{
    return get(PhraseKind::Project, lang, {}, {}, attribute);
}

void FENLanguage::SetProjectPhrase(const QString& lang, const QString& attribute, const QString& phrase)
{
    set(PhraseKind::Project, lang, {}, {}, attribute, phrase);
}

// Changes the table slot in place and leaves the others alone. Renaming "orders" to "Sales" turns
// Field, en, Orders, Id, Caption into Field, en, Sales, Id, Caption. The table's own phrases and
// those of its fields and charts all follow.
void FENLanguage::renameTable(const QString& oldName, const QString& newName)
{
    if (m_store.rewriteKeys([&](QStringList& key) {
            // Menu and project phrases have an empty table slot, so they are excluded by kind;
            // otherwise an empty oldName would match them.
            const bool tableBound =
                key[0] != kindName(PhraseKind::Menu) && key[0] != kindName(PhraseKind::Project);
            if (!tableBound || !same(key[2], oldName))
                return false;
            key[2] = newName;
            return true;
        }))
        changed();
}

void FENLanguage::renameObject(PhraseKind kind, const QString& table, const QString& oldName,
                               const QString& newName)
{
    // Kind and table must match as well as the object, since a field and a chart, or fields of two
    // tables, may share a name.
    if (m_store.rewriteKeys([&](QStringList& key) {
            if (key[0] != kindName(kind) || !same(key[2], table) || !same(key[3], oldName))
                return false;
            key[3] = newName;
            return true;
        }))
        changed();
}

void FENLanguage::removeTable(const QString& table)
{
    if (m_store.removeIf([&](const auto& entry) {
            const bool tableBound =
                entry.key[0] != kindName(PhraseKind::Menu) && entry.key[0] != kindName(PhraseKind::Project);
            return tableBound && same(entry.key[2], table);
        }))
        changed();
}

void FENLanguage::removeObject(PhraseKind kind, const QString& table, const QString& object)
{
    if (m_store.removeIf([&](const auto& entry) {
            return entry.key[0] == kindName(kind) && same(entry.key[2], table) && same(entry.key[3], object);
        }))
        changed();
}

void FENLanguage::removeMenu(int menuId)
{
    if (m_store.removeIf([&](const auto& entry) {
            return entry.key[0] == kindName(PhraseKind::Menu) && entry.key[3] == QString::number(menuId);
        }))
        changed();
}

void FENLanguage::copyObject(PhraseKind kind, const QString& fromTable, const QString& fromObject,
                             const QString& toTable, const QString& toObject)
{
    // Copies are gathered first and stored afterwards, so the store isn't written to while its
    // entries are being walked.
    std::vector<KeyedStore<QString>::Entry> copies;
    for (const auto& entry : m_store.entries()) {
        if (entry.key[0] == kindName(kind) && same(entry.key[2], fromTable) &&
            same(entry.key[3], fromObject)) {
            QStringList key = entry.key;
            key[2] = toTable;
            key[3] = toObject;
            copies.push_back({key, entry.value});
        }
    }
    bool changedNow = false;
    // The call to set stands before the ||. The other way round, the first change would
    // short-circuit the expression and the remaining copies would never be stored.
    for (const auto& copy : copies)
        changedNow = m_store.set(copy.key, copy.value) || changedNow;
    if (changedNow)
        changed();
}

// Writes here while walking the entries of other, so other must be a different object. Phrases
// already present under the same key are replaced; the rest of this store stays.
void FENLanguage::copyTableFrom(const FENLanguage& other, const QString& fromTable, const QString& toTable)
{
    bool changedNow = false;
    for (const auto& entry : other.m_store.entries()) {
        const bool tableBound =
            entry.key[0] != kindName(PhraseKind::Menu) && entry.key[0] != kindName(PhraseKind::Project);
        if (!tableBound || !same(entry.key[2], fromTable))
            continue;
        QStringList key = entry.key;
        key[2] = toTable;
        changedNow = m_store.set(key, entry.value) || changedNow;
    }
    if (changedNow)
        changed();
}

// The whole document is built in memory before the file is touched, and a write failure is
// reported through error.
bool FENLanguage::saveToFile(const QString& path, QString* error) const
{
    LumXmlWriter writer;
    writer.startDocument(phrasesRoot);
    writer.attribute(QStringLiteral("FormatVersion"), QString::number(lumFormatVersion));
    for (const auto& entry : m_store.entries()) {
        writer.startElement(QStringLiteral("Phrase"));
        writer.attribute(QStringLiteral("Kind"), entry.key[0]);
        writer.attribute(QStringLiteral("Lang"), entry.key[1]);
        writer.attribute(QStringLiteral("Table"), entry.key[2]);
        writer.attribute(QStringLiteral("Object"), entry.key[3]);
        writer.attribute(QStringLiteral("Attribute"), entry.key[4]);
        writer.attribute(QStringLiteral("Text"), entry.value);
        writer.endElement();
    }
    writer.endDocument();
    return writeFileAtomically(path, writer.data(), error);
}

// Merges the document into the present phrases: equal keys are overwritten and others are kept. On
// failure it returns false with a reason in *error, so error must not be null.
bool FENLanguage::loadFromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return false;
    }
    QXmlStreamReader reader(&file);
    // Phrases are collected here first, so a document that fails halfway leaves the store
    // unchanged.
    KeyedStore<QString> loaded;
    auto fail = [&](const QString& reason) {
        *error = QStringLiteral("%1, line %2: %3").arg(path).arg(reader.lineNumber()).arg(reason);
        return false;
    };
    if (!reader.readNextStartElement())
        return fail(reader.errorString().isEmpty() ? QStringLiteral("empty document") : reader.errorString());
    if (reader.name() != phrasesRoot)
        return fail(QStringLiteral("the document is not a phrase list (root element %1)").arg(reader.name()));
    while (reader.readNextStartElement()) {
        if (reader.name() != u"Phrase")
            return fail(QStringLiteral("unexpected element %1").arg(reader.name()));
        const auto attributes = reader.attributes();
        PhraseKind kind;
        if (!kindFromName(attributes.value(QStringLiteral("Kind")).toString(), &kind))
            return fail(
                QStringLiteral("unknown phrase kind '%1'").arg(attributes.value(QStringLiteral("Kind"))));
        const QString text = attributes.value(QStringLiteral("Text")).toString();
        // An entry without text is skipped, so it does not remove a phrase already held under that
        // key.
        if (!text.isEmpty()) {
            loaded.set({kindName(kind), attributes.value(QStringLiteral("Lang")).toString(),
                        attributes.value(QStringLiteral("Table")).toString(),
                        attributes.value(QStringLiteral("Object")).toString(),
                        attributes.value(QStringLiteral("Attribute")).toString()},
                       text);
        }
        // Moves past the end of this Phrase. Without it, the next readNextStartElement would meet
        // that end tag and return false, and the loop would stop after the first phrase.
        reader.skipCurrentElement();
    }
    // The loop ends in the same way at the closing root tag and on malformed XML, so only this
    // check tells them apart.
    if (reader.hasError())
        return fail(reader.errorString());
    for (const auto& entry : loaded.entries())
        m_store.set(entry.key, entry.value);
    // Marks the project whenever the document held at least one phrase, even if all of them equal
    // those already stored.
    if (!loaded.entries().empty())
        changed();
    return true;
}

} // namespace qelvo
