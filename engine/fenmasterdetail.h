#pragma once
// Master/detail relationships between project objects: master and detail object, pairs of master
// and detail fields, three flags and a sequence number. The project keeps them in ascending Seq.

#include "fenobject.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace qelvo {

class FENMasterDetail : public FENObject
{
public:
    explicit FENMasterDetail(ProjectContextPtr context)
        : FENObject(ObjectKind::MasterDetail, std::move(context))
    {
    }

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, MasterDetailProp::name)
#include "catalogue_masterdetail.def"
#undef PROP

    // Adds a field pair; false for an empty name or a pair the relationship already has.
    bool AddRelation(const QString& masterField, const QString& detailField);
    int FieldCount() const
    {
        return int(m_masterFields.size());
    }
    // 1-based; empty outside 1..FieldCount.
    QString MasterField(int position) const;
    QString DetailField(int position) const;

    const QStringList& masterFields() const
    {
        return m_masterFields;
    }
    const QStringList& detailFields() const
    {
        return m_detailFields;
    }
    void renameField(bool master, const QString& oldName, const QString& newName);
    void renameTable(const QString& oldName, const QString& newName);
    bool refersTo(const QString& table) const;

private:
    QStringList m_masterFields;
    QStringList m_detailFields;
};

class FENMasterDetails : public MemberOwner
{
public:
    explicit FENMasterDetails(ProjectContextPtr context) : m_context(std::move(context)) {}
    ~FENMasterDetails();
    FENMasterDetails(const FENMasterDetails&) = delete;
    FENMasterDetails& operator=(const FENMasterDetails&) = delete;

    int count() const { return int(m_items.size()); }
    std::shared_ptr<FENMasterDetail> at(int position) const; // 1-based
    std::shared_ptr<FENMasterDetail> find(const QString& master, const QString& detail) const;
    // New relationships get the next Seq number; false when the pair exists or a name is empty.
    std::shared_ptr<FENMasterDetail> add(const QString& master, const QString& detail);
    void appendUnsorted(const std::shared_ptr<FENMasterDetail>& relationship);
    bool remove(const QString& master, const QString& detail);
    void removeReferencesTo(const QString& table);
    // Numbers the relationships 1, 2, 3 ... in their present order.
    void renumber();
    void sort();
    void clear();
    const std::vector<std::shared_ptr<FENMasterDetail>>& items() const { return m_items; }

    bool renameMember(FENObject&, const QString&) override { return false; }
    void memberOrderChanged() override { sort(); }

private:
    ProjectContextPtr m_context;
    std::vector<std::shared_ptr<FENMasterDetail>> m_items;
};

} // namespace qelvo
