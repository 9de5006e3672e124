#pragma once
// The project: its settings, its project variables, its database and linked databases,
// relationships, menu, custom scripts, extensions, language phrases, customised locales and the
// entries of its history as last listed.

#include "fencommititem.h"
#include "fencontrolitem.h"
#include "fencustomscript.h"
#include "fendatabase.h"
#include "fenextension.h"
#include "fenlanguage.h"
#include "fenmasterdetail.h"
#include "fenmenu.h"

#include <memory>
#include <vector>

namespace qelvo {

// The project variables: catalogue variables plus free variables under any other name.
class FENProjectVariables : public FENObject
{
public:
    explicit FENProjectVariables(ProjectContextPtr context)
        : FENObject(ObjectKind::ProjectVariable, std::move(context))
    {
    }

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, ProjectVariableProp::name)
#include "catalogue_projectvariable.def"
#undef PROP

protected:
    bool keepsExtras() const override
    {
        return true;
    }
};

class FENProject : public FENObject
{
public:
    FENProject();
    ~FENProject() override;

#define PROP(name, type, def, flags) QELVO_ACCESSOR_##type(name, ProjectProp::name)
#include "catalogue_project.def"
#undef PROP

    FENProjectVariables& variables()
    {
        return *m_variables;
    }
    const FENProjectVariables& variables() const
    {
        return *m_variables;
    }

    // Domain errors of the last working call; the application object mirrors them.
    void setError(const QString& message)
    {
        setProjErr(message);
    }
    void clearError()
    {
        setProjErr(QString());
    }

    bool isDirty() const
    {
        return context()->dirty;
    }
    void markClean()
    {
        context()->dirty = false;
    }

    // Database: null until a schema is loaded (or a fixture builds one).
    std::shared_ptr<FENDatabase> DB() const
    {
        return m_database;
    }
    std::shared_ptr<FENDatabase> createDatabase();
    void removeDatabase();
    std::shared_ptr<FENDatabases> LINKDBS() const
    {
        return m_linkDatabases;
    }
    std::shared_ptr<FENLanguage> Language() const
    {
        return m_language;
    }
    std::shared_ptr<FENExtensions> Extensions() const
    {
        return m_extensions;
    }
    ExtensionAttributes& extensionAttributes()
    {
        return m_extensionAttributes;
    }
    const ExtensionAttributes& extensionAttributes() const
    {
        return m_extensionAttributes;
    }
    std::shared_ptr<FEControlItems> ControlList() const
    {
        return m_controlList;
    }
    // The table of the main database with that name, or null.
    std::shared_ptr<FENTable> table(const QString& name) const;

    // History entries as the last GetProjectCommits listed them; 1-based.
    std::shared_ptr<FENCommitItem> CommitItem(int position) const;
    int commitCount() const
    {
        return int(m_commits.size());
    }
    void setCommits(std::vector<std::shared_ptr<FENCommitItem>> commits)
    {
        m_commits = std::move(commits);
    }

    // Relationships, in ascending Seq.
    int MasterDetailCount() const
    {
        return m_masterDetails.count();
    }
    std::shared_ptr<FENMasterDetail> MasterDetailSeq(int position) const
    {
        return m_masterDetails.at(position);
    }
    std::shared_ptr<FENMasterDetail> MasterDetailItem(const QString& master, const QString& detail) const
    {
        return m_masterDetails.find(master, detail);
    }
    bool AddMasterDetail(const QString& master, const QString& detail);
    bool DeleteMasterDetail(const QString& master, const QString& detail);
    void CheckMasterDetailSequence()
    {
        m_masterDetails.renumber();
    }
    FENMasterDetails& masterDetails()
    {
        return m_masterDetails;
    }
    const FENMasterDetails& masterDetails() const
    {
        return m_masterDetails;
    }

    // Menu.
    int MenuCount() const
    {
        return m_menus->Count();
    }
    std::shared_ptr<FENMenu> MenuItem(int position) const
    {
        return m_menus->Item(position);
    }
    bool MenuHasId(int id) const
    {
        return m_menus->findId(id) != nullptr;
    }
    bool AddMenu(int id, const QString& text, int parentId, bool group, const QString& source,
                 const QString& extUrl, int anonymous, const QString& security, const QString& url,
                 bool customUrl, int level, bool show, int displayOrder, const QString& iconClass,
                 bool navbar);
    bool ChangeMenu(int id, const QString& text, int parentId, bool group, const QString& source,
                    const QString& extUrl, int anonymous, const QString& security, const QString& url,
                    bool customUrl, int level, bool show, int displayOrder, const QString& iconClass,
                    bool navbar);
    std::shared_ptr<FENMenus> menus() const
    {
        return m_menus;
    }

    // Custom scripts by their six keys.
    bool ScriptExist(const ScriptKey& key) const
    {
        return findScript(key) != nullptr;
    }
    std::shared_ptr<FENCustomScript> ScriptItem(const ScriptKey& key) const
    {
        return findScript(key);
    }
    // False when the script exists already.
    bool AddScript(const ScriptKey& key);
    bool DeleteScript(const ScriptKey& key);
    // Adds the script when needed and sets its code.
    void putScript(const ScriptKey& key, const QString& code);
    const std::vector<std::shared_ptr<FENCustomScript>>& scripts() const
    {
        return m_scripts;
    }
    void appendLoadedScript(const std::shared_ptr<FENCustomScript>& script)
    {
        m_scripts.push_back(script);
    }

    // Customised locales: id -> JSON text.
    KeyedStore<QString>& locales()
    {
        return m_locales;
    }
    const KeyedStore<QString>& locales() const
    {
        return m_locales;
    }

    // Called by the collections so that what belongs to an object follows it.
    void objectAdded(const FENTable& table);
    void chartAdded(const FENTable& table, const FENChart& chart);
    void tableRenamed(const QString& oldName, const QString& newName);
    void tableRemoved(const QString& name);
    void fieldRenamed(const QString& table, const QString& oldName, const QString& newName);
    void fieldRemoved(const QString& table, const QString& field);
    void chartRenamed(const QString& table, const QString& oldName, const QString& newName);
    void chartRemoved(const QString& table, const QString& chart);

    // A new identifier in the registry form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
    static QString newProjectId();

protected:
    PropValue computedValue(int index) const override;

private:
    std::shared_ptr<FENCustomScript> findScript(const ScriptKey& key) const;
    void addMenuItem(const QString& text, const QString& url, const QString& type);

    std::shared_ptr<FENProjectVariables> m_variables;
    std::shared_ptr<FENDatabase> m_database;
    std::shared_ptr<FENDatabases> m_linkDatabases;
    std::shared_ptr<FENLanguage> m_language;
    std::shared_ptr<FENExtensions> m_extensions;
    ExtensionAttributes m_extensionAttributes;
    std::shared_ptr<FEControlItems> m_controlList;
    std::vector<std::shared_ptr<FENCommitItem>> m_commits;
    FENMasterDetails m_masterDetails;
    std::shared_ptr<FENMenus> m_menus;
    std::vector<std::shared_ptr<FENCustomScript>> m_scripts;
    KeyedStore<QString> m_locales;
};

} // namespace qelvo
