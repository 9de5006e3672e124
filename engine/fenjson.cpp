// The project as JSON for template rendering. What the engine writes:
//   JsonToFile:     {"Project": {...}, "Variables": {...}, "Table": {... , "Fields": [{...}, ...]}}
//                   "Table" is the current table of the project's database with its fields in
//                   sequence order; it is null when no table is current.
//   ProjJsonToFile: {"Project": {...}, "Variables": {...}}
// Each object holds its catalogue settings under their names (Booleans as true/false, numbers as
// numbers, texts as strings) and the free settings it keeps as strings. Sealed settings
// (passwords, keys) are never written. The file is written whole or not at all and is readable by
// its owner only, as it describes the user's project.
#include "fen.h"
#include "fenfield.h"
#include "fenproject.h"
#include "fentable.h"
#include "propertycatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace qelvo {

namespace {

QJsonObject settingsJson(const FENObject& object)
{
    QJsonObject json;
    for (const PropDef& def : PropertyCatalogue::instance().properties(object.kind())) {
        if (def.is(PropFlag::Secret))
            continue;
        const PropValue value = object.value(def.index);
        if (const bool* flag = std::get_if<bool>(&value))
            json.insert(def.name, *flag);
        else if (const qint64* number = std::get_if<qint64>(&value))
            json.insert(def.name, double(*number));
        else if (const QString* text = std::get_if<QString>(&value))
            json.insert(def.name, *text);
        else
            json.insert(def.name, QString());
    }
    for (const auto& [name, text] : object.bag().extras())
        if (!json.contains(name))
            json.insert(name, text);
    return json;
}

bool writeOwnerOnly(const QString& path, const QJsonObject& json)
{
    if (path.trimmed().isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

bool FEN::JsonToFile(const QString& path)
{
    begin();
    QJsonObject json;
    json.insert(QStringLiteral("Project"), settingsJson(*m_project));
    json.insert(QStringLiteral("Variables"), settingsJson(m_project->variables()));
    QJsonValue current = QJsonValue::Null;
    if (const auto database = m_project->DB()) {
        const QString name = database->Tables()->curName();
        if (const auto table = name.isEmpty() ? nullptr : database->Tables()->find(name)) {
            QJsonObject tableJson = settingsJson(*table);
            QJsonArray fields;
            for (const auto& field : table->Fields()->items())
                fields.append(settingsJson(*field));
            tableJson.insert(QStringLiteral("Fields"), fields);
            current = tableJson;
        }
    }
    json.insert(QStringLiteral("Table"), current);
    if (!writeOwnerOnly(path, json))
        return fail(QStringLiteral("The project could not be written to %1.").arg(path));
    return true;
}

bool FEN::ProjJsonToFile(const QString& path)
{
    begin();
    QJsonObject json;
    json.insert(QStringLiteral("Project"), settingsJson(*m_project));
    json.insert(QStringLiteral("Variables"), settingsJson(m_project->variables()));
    if (!writeOwnerOnly(path, json))
        return fail(QStringLiteral("The project settings could not be written to %1.").arg(path));
    return true;
}

} // namespace qelvo
