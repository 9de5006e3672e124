#pragma once
// The parsed form of a type library (format: typelib.h). Internal to the COM
// runtime: clients see it through ITypeLib and ITypeInfo.

#include "description.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace com::detail {

struct ParamModel
{
    QString name; // empty for a put's value
    VARTYPE type = VT_EMPTY;
    bool optional = false;
};

struct MemberModel
{
    QString name;
    DISPID dispid = 0;
    MemberKind kind = MemberKind::Method;
    std::uint16_t flags = 0;
    VARTYPE resultType = VT_EMPTY;
    QList<ParamModel> params; // in-parameters; the result is not among them
    QString help;
};

struct TypeModel
{
    TYPEKIND kind = TKIND_INTERFACE;
    QString name;
    GUID guid;
    Version version;
    std::uint16_t flags = 0;
    QString help;
    QList<MemberModel> members; // interfaces
    QString progId;             // coclasses
    int defaultInterface = -1;  // coclasses: index of the implemented interface in the library
};

struct TypeLibModel
{
    QString name;
    GUID libid;
    Version version;
    LCID lcid = 0;
    QString help;
    QList<TypeModel> types;

    int indexOf(const GUID& guid) const;
};

// False with a message (naming the line) when the text is not a type library.
bool parseTypeLib(const QByteArray& text, TypeLibModel* model, QString* error);

QString variantTypeText(VARTYPE type);
bool variantTypeFromText(QStringView text, VARTYPE* type);

} // namespace com::detail
