#pragma once
// The base of every engine object: a property bag over the catalogue of its kind, name-based access
// (GetV/SetV) and the change tracking shared by all objects of one project.

#include "propertybag.h"
#include "propertyvalue.h"

#include <QVariant>

#include <memory>

namespace qelvo {

class FENProject;
class FENObject;

// Shared by all objects of one project. Objects may outlive their project (a caller may still hold
// one), so they reach the project only through this context, which the project clears on its way out.
struct ProjectContext
{
    bool dirty = false;
    bool loading = false; // while a project file is read: no change marks, no generated menu items
    FENProject* project = nullptr;

    void markChanged()
    {
        if (!loading)
            dirty = true;
    }
};
using ProjectContextPtr = std::shared_ptr<ProjectContext>;

// A collection that holds an object: renames go through it (so that names stay unique and the
// look-up stays right) and a change of the ordering property re-sorts it.
class MemberOwner
{
public:
    virtual bool renameMember(FENObject& member, const QString& newName) = 0;
    virtual void memberOrderChanged() = 0;

protected:
    ~MemberOwner() = default;
};

class FENObject
{
public:
    FENObject(ObjectKind kind, ProjectContextPtr context);
    virtual ~FENObject();
    FENObject(const FENObject&) = delete;
    FENObject& operator=(const FENObject&) = delete;

    ObjectKind kind() const { return m_bag.kind(); }

    // By name. An unknown name reads as an empty variant and never fails; SetV returns false when
    // the value does not suit the property's type, when the property is computed, or when the name
    // is unknown and the object keeps no free settings.
    QVariant GetV(const QString& name) const;
    bool SetV(const QString& name, const QVariant& value);

    // By catalogue index (the typed accessors use these).
    PropValue value(int index) const;
    QString text(int index) const;
    qint64 number(int index) const;
    bool flag(int index) const;
    bool isSet(int index) const;
    bool setValue(int index, PropValue value);
    void setText(int index, const QString& text) { setValue(index, PropValue(text)); }
    void setNumber(int index, qint64 number) { setValue(index, PropValue(number)); }
    void setFlag(int index, bool flag) { setValue(index, PropValue(flag)); }

    PropertyBag& bag() { return m_bag; }
    const PropertyBag& bag() const { return m_bag; }
    const ProjectContextPtr& context() const { return m_context; }
    void setContext(ProjectContextPtr context) { m_context = std::move(context); }

    // Set by the collection that holds the object.
    void setOwner(MemberOwner* owner, int orderIndex);
    MemberOwner* owner() const { return m_owner; }
    // Writes the name without asking the owner; for the owner's own use.
    void storeKey(const QString& name);
    QString keyText() const;
    int keyIndex() const { return m_keyIndex; }

protected:
    virtual PropValue computedValue(int index) const;
    // Whether names outside the catalogue are kept (SetV) instead of refused.
    virtual bool keepsExtras() const { return false; }
    // After a property took a new value through setValue, for objects whose holder keeps figures
    // over them.
    virtual void valueChanged(int index) { Q_UNUSED(index); }
    void markChanged() const;

private:
    PropertyBag m_bag;
    ProjectContextPtr m_context;
    MemberOwner* m_owner = nullptr;
    int m_keyIndex = -1;
    int m_orderIndex = -1;
};

// Typed accessors from the catalogue lines: "QString TblCaption() const" and
// "void setTblCaption(const QString&)", and so on for each type.
#define QELVO_ACCESSOR_String(name, index)                                                                   \
    QString name() const                                                                                     \
    {                                                                                                        \
        return text(index);                                                                                  \
    }                                                                                                        \
    void set##name(const QString& value)                                                                     \
    {                                                                                                        \
        setText(index, value);                                                                               \
    }
#define QELVO_ACCESSOR_Integer(name, index)                                                                  \
    int name() const                                                                                         \
    {                                                                                                        \
        return int(number(index));                                                                           \
    }                                                                                                        \
    void set##name(int value)                                                                                \
    {                                                                                                        \
        setNumber(index, value);                                                                             \
    }
#define QELVO_ACCESSOR_Int64(name, index)                                                                    \
    qint64 name() const                                                                                      \
    {                                                                                                        \
        return number(index);                                                                                \
    }                                                                                                        \
    void set##name(qint64 value)                                                                             \
    {                                                                                                        \
        setNumber(index, value);                                                                             \
    }
#define QELVO_ACCESSOR_Boolean(name, index)                                                                  \
    bool name() const                                                                                        \
    {                                                                                                        \
        return flag(index);                                                                                  \
    }                                                                                                        \
    void set##name(bool value)                                                                               \
    {                                                                                                        \
        setFlag(index, value);                                                                               \
    }

} // namespace qelvo
