#pragma once
// A bulk read between the project engine and its own client library only, both built from this source
// tree: the tables collection answers chosen settings of its objects and of their fields in one call,
// each value as GetV of that object would give it through the interfaces (same value, same type), so
// that a client showing a whole project need not make one call per object, field and setting. No
// other client knows this interface; the automation interfaces stay as they are.

#include "platform/com/interfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qelvo20 {

struct ObjectReadingRequest
{
    // By name, found as Item finds them; empty: every object from Seq 1 to Count.
    QStringList objects;
    QStringList objectSettings;
    QStringList fieldSettings;
};

struct FieldReading
{
    QString name; // FldName
    QVariantList values; // fieldSettings, in their order
};

struct ObjectReading
{
    bool found = false;  // false: nil (no such object, or none at that position)
    QString name;        // TblName
    QVariantList values; // objectSettings, in their order
    QList<FieldReading> fields; // Fields.Seq from 1 to Count (nil positions left out)
};

} // namespace qelvo20

struct IFENObjectReading : IUnknown
{
    // The layout of the structures above is part of the contract: a change to it needs a new id.
    static constexpr IID iid = com::guid("{796B21F1-FD24-4BAA-B44A-6644DB3809C8}");
    // One entry per asked name, or per position when none is asked.
    virtual HRESULT ReadObjects(const qelvo20::ObjectReadingRequest* request,
                                QList<qelvo20::ObjectReading>* objects) = 0;
};
