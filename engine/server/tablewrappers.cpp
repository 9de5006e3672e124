// The objects of a database and what each holds: fields, charts, dashboard items.

#include "wrappers.h"

#include "client/objectreading.h"

#include <algorithm>

namespace qelvo20::server {

namespace {

// Gives COM clients the objects of a database and, below them, their fields, charts and dashboard
// items. TablesWrapper hands out table wrappers, and these hand out the collections and items
// beneath them, passing the shared engine state and an anchor down at each step. Calls go through
// get, work or call of the base class, which take the engine lock and check the anchor before the
// model is touched. A collection shares the anchor of the object it belongs to, while a single
// table, field, chart or dashboard item gets its own, chained to its parent's. ReadObjects skips
// the wrappers and copies chosen settings of many objects in one locked call.
QString tableKindName(const QString& type)
{
    if (type.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("view");
    if (type.compare(QLatin1String("CUSTOMVIEW"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("custom view");
    if (type.compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("report");
    if (type.compare(QLatin1String("LINKTABLE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("linked table");
    // A type that matches none of the four, an empty one included, is called a table, so the
    // messages built from this always have a noun.
    return QStringLiteral("table");
}

class FieldWrapper final : public ObjectWrapper<FieldWrapper, IFENField, qelvo::FENField>
{
public:
    using ObjectWrapper::ObjectWrapper;
// Each catalogue line becomes a get_ and put_ pair. A line PROP(X, Integer, d, f) expands to get_X
// and put_X, which call getInteger and putInteger with FieldProp::X; d and f are dropped. The type
// must be String, Integer, Int64 or Boolean, since only those have a macro. PROP is undefined
// afterwards because the classes below define it with another index enum.
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::FieldProp::name)
#include "catalogue_field.def"
#undef PROP
};

// A null field gives a null interface pointer, not an error. Each call makes a new wrapper and
// anchor, so asking twice for one field gives two COM objects over the same model object.
com::ComPtr<IFENField> wrapField(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENField>& field)
{
    com::ComPtr<IFENField> result;
    if (field)
        result = FieldWrapper::create(state, memberAnchor(parent, field, QStringLiteral("field")), field);
    return result;
}

class FieldsWrapper final : public Wrapper<FieldsWrapper, IFENFields>
{
public:
    FieldsWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENFields> fields)
        : Wrapper(std::move(state), std::move(anchor)), m_fields(std::move(fields))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_fields->Count(); });
    }
    HRESULT Seq(std::int32_t Index, IFENField** value) override
    {
        return get(value, [&] { return wrapField(state(), anchor(), m_fields->Seq(Index)); });
    }
    HRESULT Item(VARIANT Index, IFENField** value) override
    {
        // The key is converted inside the body, so a com::ComError thrown on the way comes back as
        // an HRESULT instead of crossing the COM boundary.
        return get(value,
                   [&] { return wrapField(state(), anchor(), m_fields->Item(keyFromComVariant(Index))); });
    }
    HRESULT SetItem(BSTR Name, VARIANT_BOOL* value) override
    {
        // Runs through get, not work: the result is passed on, and the wrapper neither clears nor
        // fills ProjErr.
        return get(value, [&] { return m_fields->SetItem(text(Name)); });
    }
    HRESULT get_curName(BSTR* value) override
    {
        return get(value, [&] { return m_fields->curName(); });
    }
    HRESULT FieldExist(BSTR Name, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_fields->FieldExist(text(Name)); });
    }

private:
    std::shared_ptr<qelvo::FENFields> m_fields;
};

class ChartWrapper final : public ObjectWrapper<ChartWrapper, IFENChart, qelvo::FENChart>
{
public:
    using ObjectWrapper::ObjectWrapper;

    HRESULT get_ControlList(IFEControlItems** value) override
    {
        // The list receives the chart's own anchor, which ties it to this chart and, through the
        // chain, to the table above it.
        return get(value, [&] { return wrapControlItems(state(), anchor(), object().ControlList()); });
    }

#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::ChartProp::name)
#include "catalogue_chart.def"
#undef PROP
};

com::ComPtr<IFENChart> wrapChart(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENChart>& chart)
{
    com::ComPtr<IFENChart> result;
    if (chart)
        result = ChartWrapper::create(state, memberAnchor(parent, chart, QStringLiteral("chart")), chart);
    return result;
}

class ChartsWrapper final : public Wrapper<ChartsWrapper, IFENCharts>
{
public:
    ChartsWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENCharts> charts)
        : Wrapper(std::move(state), std::move(anchor)), m_charts(std::move(charts))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_charts->Count(); });
    }
    HRESULT Seq(std::int32_t Index, IFENChart** value) override
    {
        return get(value, [&] { return wrapChart(state(), anchor(), m_charts->Seq(Index)); });
    }
    HRESULT Item(VARIANT Index, IFENChart** value) override
    {
        return get(value,
                   [&] { return wrapChart(state(), anchor(), m_charts->Item(keyFromComVariant(Index))); });
    }
    HRESULT get_curName(BSTR* value) override
    {
        return get(value, [&] { return m_charts->curName(); });
    }
    HRESULT Delete(BSTR TableName, BSTR ChartName, VARIANT_BOOL* value) override
    {
        // When the model refuses, the caller still gets S_OK, with VARIANT_FALSE as the result and
        // the reason in ProjErr. The text given here is used only if the model left ProjErr empty.
        return work(value, QStringLiteral("The chart \"%1\" cannot be deleted.").arg(text(ChartName)),
                    [&] { return m_charts->Delete(text(TableName), text(ChartName)); });
    }
    HRESULT Change(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* value) override
    {
        // Both names go into one arg call, which fills the two places in a single pass. With
        // chained calls, an old name of "%2" would itself be replaced by the new name.
        return work(
            value,
            QStringLiteral("The chart \"%1\" cannot be renamed to \"%2\".").arg(text(OldName), text(NewName)),
            [&] { return m_charts->Change(text(TableName), text(OldName), text(NewName)); });
    }
    HRESULT ChartExist(BSTR Name, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_charts->ChartExist(text(Name)); });
    }

private:
    std::shared_ptr<qelvo::FENCharts> m_charts;
};

class DashboardWrapper final : public ObjectWrapper<DashboardWrapper, IFENDashboard, qelvo::FENDashboard>
{
public:
    using ObjectWrapper::ObjectWrapper;
#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::DashboardProp::name)
#include "catalogue_dashboard.def"
#undef PROP
};

class TableWrapper final : public ObjectWrapper<TableWrapper, IFENTable, qelvo::FENTable>
{
public:
    using ObjectWrapper::ObjectWrapper;

    HRESULT get_Fields(IFENFields** value) override
    {
        // The collection takes the table's anchor unchanged: it works as long as the table is
        // attached and fails together with it.
        return get(value, [&] { return FieldsWrapper::create(state(), anchor(), object().Fields()); });
    }
    HRESULT get_Charts(IFENCharts** value) override
    {
        return get(value, [&] { return ChartsWrapper::create(state(), anchor(), object().Charts()); });
    }
    HRESULT get_ControlList(IFEControlItems** value) override
    {
        return get(value, [&] { return wrapControlItems(state(), anchor(), object().ControlList()); });
    }
    HRESULT get_DashboardCount(std::int32_t* value) override
    {
        return get(value, [&] { return object().DashboardCount(); });
    }
    HRESULT DashboardItem(std::int32_t Index, IFENDashboard** value) override
    {
        return get(value, [&] {
            // Declared before the null test so that both returns have the same type, which the
            // lambda's deduced return type requires.
            com::ComPtr<IFENDashboard> result;
            const auto item = object().DashboardItem(Index);
            if (!item)
                return result;
            // A copy of the shared pointer, so the check below keeps the table model alive by
            // itself. A client may release this table wrapper and go on using the item, and a
            // captured this would then dangle.
            const auto table = objectPointer();
            auto itemAnchor = std::make_shared<const Anchor>(
                anchor(),
                [table, item] {
                    // Attachment is tested by looking for this very item in the table's current
                    // list, not by its owner as for fields and charts. Neither its position nor
                    // its name matters: if the item before it is removed, its index shifts but its
                    // wrapper stays usable.
                    const auto& items = table->dashboards();
                    return std::find(items.begin(), items.end(), item) != items.end();
                },
                [item] { return QStringLiteral("dashboard item \"%1\"").arg(item->Name()); });
            result = DashboardWrapper::create(state(), std::move(itemAnchor), item);
            return result;
        });
    }
    HRESULT AddDashboard(BSTR Name, BSTR Type, BSTR TableName, BSTR ChartName, std::int32_t Width,
                         std::int32_t Height, VARIANT_BOOL* value) override
    {
        return work(value, QStringLiteral("The dashboard item \"%1\" cannot be added.").arg(text(Name)), [&] {
            return object().AddDashboard(text(Name), text(Type), text(TableName), text(ChartName), Width,
                                         Height);
        });
    }
    HRESULT DeleteDashboard(std::int32_t Index, VARIANT_BOOL* value) override
    {
        return work(value, QStringLiteral("There is no dashboard item %1.").arg(Index),
                    [&] { return object().DeleteDashboard(Index); });
    }

#define PROP(name, type, def, flags) QELVO20_CATALOGUE_##type(name, qelvo::TableProp::name)
#include "catalogue_table.def"
#undef PROP
};

// Chosen settings of an object kind, each found in the catalogue once: a catalogue setting is read by
// its index, any other name through GetV (a free setting, or nothing), so that every value is what
// GetV by that name gives.
class SettingReader
{
public:
    // Settings keep the order of names, duplicates included, so values can be matched to names by
    // position. Reading 10 settings from 200 objects costs 10 catalogue lookups instead of 2000.
    SettingReader(qelvo::ObjectKind kind, const QStringList& names)
    {
        m_settings.reserve(names.size());
        for (const QString& name : names)
            m_settings.append({name, qelvo::PropertyCatalogue::instance().find(kind, name)});
    }

    // The object must be of the kind given to the constructor, because the stored indexes count
    // within that kind. One value is appended per setting, even for a missing one, or later values
    // would move to the wrong name.
    QVariantList read(const qelvo::FENObject& object) const
    {
        QVariantList values;
        values.reserve(m_settings.size());
        for (const Setting& setting : m_settings)
            values.append(setting.def ? carried(setting.def->type, object.value(setting.def->index))
                                      : carriedValue(object.GetV(setting.name)));
        return values;
    }

private:
    // carriedValue(valueToVariant(type, value)), the text taken over rather than copied.
    static QVariant carried(qelvo::PropType type, qelvo::PropValue value)
    {
        if (const auto* flag = std::get_if<bool>(&value))
            return QVariant(*flag);
        // Integer and Int64 settings are both stored as qint64, so the declared type decides what
        // the caller sees: 5 becomes an int for Integer and a qlonglong for Int64 before
        // carriedValue gets it.
        if (const auto* number = std::get_if<qint64>(&value))
            return carriedValue(type == qelvo::PropType::Integer ? QVariant(int(*number))
                                                                 : QVariant(qlonglong(*number)));
        if (auto* text = std::get_if<QString>(&value))
            return text->isEmpty() ? QVariant(carriedText(*text)) : QVariant(std::move(*text));
        // Reached when the value holds no flag, number or text. A String setting then reads as
        // empty text, and other types give an invalid QVariant.
        return type == qelvo::PropType::String ? QVariant(carriedText(QString())) : QVariant();
    }

    struct Setting
    {
        QString name;
        // Null for a name the catalogue does not know, which sends read through GetV. Otherwise
        // borrowed from the catalogue instance and not owned here.
        const qelvo::PropDef* def;
    };
    QList<Setting> m_settings;
};

class TablesWrapper final : public Wrapper<TablesWrapper, IFENTables, IFENObjectReading>
{
public:
    TablesWrapper(EngineStatePtr state, AnchorPtr anchor, std::shared_ptr<qelvo::FENTables> tables)
        : Wrapper(std::move(state), std::move(anchor)), m_tables(std::move(tables))
    {
    }

    HRESULT get_Count(std::int32_t* value) override
    {
        return get(value, [&] { return m_tables->Count(); });
    }
    HRESULT Seq(std::int32_t Index, IFENTable** value) override
    {
        return get(value, [&] { return wrapTable(state(), anchor(), m_tables->Seq(Index)); });
    }
    HRESULT Item(VARIANT Index, IFENTable** value) override
    {
        return get(value,
                   [&] { return wrapTable(state(), anchor(), m_tables->Item(keyFromComVariant(Index))); });
    }
    HRESULT SetItem(BSTR Name, VARIANT_BOOL* value) override
    {
        return get(value, [&] { return m_tables->SetItem(text(Name)); });
    }
    HRESULT get_curName(BSTR* value) override
    {
        return get(value, [&] { return m_tables->curName(); });
    }
    HRESULT Change(BSTR OldName, BSTR NewName, VARIANT_BOOL* value) override
    {
        return work(
            value,
            QStringLiteral("\"%1\" cannot be renamed to \"%2\": it does not exist, or the new name is "
                           "empty or taken.")
                .arg(text(OldName), text(NewName)),
            [&] { return m_tables->Change(text(OldName), text(NewName)); });
    }
    HRESULT Delete(BSTR Name, VARIANT_BOOL* value) override
    {
        return work(value, QStringLiteral("\"%1\" is not an object of the project.").arg(text(Name)),
                    [&] { return m_tables->Delete(text(Name)); });
    }

    // Fills one reading per requested object, with its name, settings and fields. The signature
    // carries Qt types, so a caller must live in the same process and use a compatible Qt.
    HRESULT ReadObjects(const qelvo20::ObjectReadingRequest* request,
                        QList<qelvo20::ObjectReading>* objects) override
    {
        if (!request || !objects)
            return E_POINTER;
        // One call covers the whole read, so the lock is held throughout and no other wrapper call
        // can change the model between two objects.
        return call([&] {
            const SettingReader tableSettings(qelvo::ObjectKind::Table, request->objectSettings);
            const SettingReader fieldSettings(qelvo::ObjectKind::Field, request->fieldSettings);
            const auto readOne = [&](const std::shared_ptr<qelvo::FENTable>& table) {
                qelvo20::ObjectReading reading;
                // An object that is not there still yields a reading, without found being set to
                // true. Asking for A, X and B where X is missing gives three readings, so B stays
                // third.
                if (!table)
                    return reading;
                reading.found = true;
                reading.name = carriedText(table->keyText());
                reading.values = tableSettings.read(*table);
                const std::shared_ptr<qelvo::FENFields> fields = table->Fields();
                const int count = fields ? fields->Count() : 0;
                reading.fields.reserve(count);
                // Positions run from 1 to count inclusive. Unlike a missing object, a missing
                // field is left out, so fields must be matched by their name and not by position.
                for (int position = 1; position <= count; ++position)
                    if (const auto field = fields->Seq(position))
                        reading.fields.append({carriedText(field->keyText()), fieldSettings.read(*field)});
                return reading;
            };
            // Collected in a local list and moved out at the end, so if anything throws on the way
            // the caller's list keeps its former content.
            QList<qelvo20::ObjectReading> result;
            // An empty request means every object in the order of the collection, not none.
            if (request->objects.isEmpty()) {
                const int count = m_tables->Count();
                result.reserve(count);
                for (int position = 1; position <= count; ++position)
                    result.append(readOne(m_tables->Seq(position)));
            } else {
                result.reserve(request->objects.size());
                for (const QString& name : request->objects)
                    result.append(readOne(m_tables->Item(QVariant(name))));
            }
            *objects = std::move(result);
        });
    }

private:
    std::shared_ptr<qelvo::FENTables> m_tables;
};

} // namespace

// Passes the parent's anchor on as it is, since the collection is a part of the parent and not a
// member that can be deleted alone.
com::ComPtr<IFENTables> wrapTables(const EngineStatePtr& state, const AnchorPtr& parent,
                                   const std::shared_ptr<qelvo::FENTables>& tables)
{
    com::ComPtr<IFENTables> result;
    if (tables)
        result = TablesWrapper::create(state, parent, tables);
    return result;
}

com::ComPtr<IFENTable> wrapTable(const EngineStatePtr& state, const AnchorPtr& parent,
                                 const std::shared_ptr<qelvo::FENTable>& table)
{
    com::ComPtr<IFENTable> result;
    if (!table)
        return result;
    // Deleting an object takes it out of its collection (no owner any more).
    auto tableAnchor = std::make_shared<const Anchor>(
        parent, [table] { return table->owner() != nullptr; },
        [table] {
            // Worked out only when a message needs it, from the table's type and name at that
            // moment. A detached REPORT named Sales gives: The report "Sales" is no longer part of
            // the engine's current project.
            return QStringLiteral("%1 \"%2\"").arg(tableKindName(table->TblType()), table->TblName());
        });
    return TableWrapper::create(state, std::move(tableAnchor), table);
}

} // namespace qelvo20::server
