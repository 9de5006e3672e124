#pragma once
// A custom script of the project (server event, client script, custom template, chart
// configuration), addressed by six keys: script type, code type, name, control id and two object
// keys (usually a table name and a field or chart name). Keys are compared without regard to case.

#include "fenobject.h"

#include <QStringList>

namespace qelvo {

struct ScriptKey
{
    QString scriptType;
    QString codeType;
    QString name;
    QString ctrlId;
    QString l1Key;
    QString l2Key;

    QStringList parts() const { return {scriptType, codeType, name, ctrlId, l1Key, l2Key}; }
    // The look-up form: the six keys case-folded and joined with a separator no key holds.
    QString folded() const { return parts().join(QChar(0x1f)).toCaseFolded(); }
};

class FENCustomScript : public FENObject
{
public:
    explicit FENCustomScript(ProjectContextPtr context)
        : FENObject(ObjectKind::CustomScript, std::move(context))
    {
    }

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, CustomScriptProp::name)
#include "catalogue_customscript.def"
#undef PROP

    ScriptKey key() const
    {
        return {ScriptType(), CodeType(), Name(), CtrlID(), L1Key(), L2Key()};
    }
    void setKey(const ScriptKey& key)
    {
        setScriptType(key.scriptType);
        setCodeType(key.codeType);
        setName(key.name);
        setCtrlID(key.ctrlId);
        setL1Key(key.l1Key);
        setL2Key(key.l2Key);
    }
};

} // namespace qelvo
