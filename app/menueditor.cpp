// The menu editor command of the main window and the multi-language property
// editor's entry point.

#include "frmcaptions.h"
#include "frmdbtree.h"
#include "guards.h"
#include "mainform.h"
#include "menumodel.h"
#include "optionsarea.h"
#include "utilities.h"

#include "database/pane/databasepane.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace tavrin {

namespace {

const QString generalSection = QStringLiteral("Settings\\General");
const QString filterSetting = QStringLiteral("FilterMenuItems");
constexpr int menuTextGroup = 9;

} // namespace

// The menu is edited in a local TblMenu: it is filled from the engine, handed to the dialog, and
// written back only after the dialog reports acceptance.
void TMainForm::dxBarBtnMenuEditorClick()
{
    DatabasePane& pane = DatabasePane::of(*this);
    ObjectTreeEngine* engine = pane.engine();
    // Without an engine, or with a DBCnt of zero, the command ends silently before anything is
    // loaded or shown.
    if (!engine || engine->DBCnt() == 0)
        return;

    TblMenu tblMenu;
    {
        // The inner block ends the cursor override before the dialog opens, so the hourglass does
        // not stay over it.
        const OverrideCursorScope hourglass;
        BookmarkScope bookmark(state().bookmarks, pane.selection());
        tblMenu.load(*engine);
        bookmark.restore();
    }

    // Declared after tblMenu, so the dialog is destroyed first and the model it was given outlives
    // it.
    TfrmDbTree dialog(tblMenu, this);
    dialog.setWindowTitle(tr("Menu Editor"));
    // The bindings are field names, matched as text by MenuRow::value and MenuRow::setValue. A
    // name those two do not know reads as an invalid QVariant and is not written.
    dialog.KeyField = menuField::Id;
    dialog.ParentField = menuField::ParentId;
    dialog.ListField = menuField::Text;
    dialog.ListFieldCaption = tr("Menu Item");
    dialog.TextField = menuField::Url;
    dialog.TextFieldCaption = tr("URL");
    dialog.TextEditableField = menuField::CustomUrl;
    dialog.SeqField = menuField::DisplayOrder;
    dialog.LevelField = menuField::Level;
    dialog.BoolField = menuField::Show;
    dialog.BoolField2 = menuField::Anonymous;
    dialog.BoolField2Caption = tr("Allow Anonymous User");
    dialog.BoolField3 = menuField::Group;
    dialog.BoolField3Caption = tr("Group Title");
    dialog.IconClassField = menuField::IconClass;
    dialog.IconClassFieldCaption = tr("Icon Class Name");
    dialog.NavbarField = menuField::Navbar;
    dialog.NavbarFieldCaption = tr("Navbar Item");
    dialog.ItemDescription = QStringLiteral("Menu Item");
    dialog.ShowCheckBox = true;
    dialog.ShowCancelButton = true;
    dialog.DefaultImageIndex = 2;
    dialog.resize(800, 600);
    dialog.runDialog = [this](QDialog& shown) { return runDialog(shown); };
    dialog.readFilterSetting = [this] {
        return TextToBool(readSetting(generalSection, filterSetting, QStringLiteral("False")));
    };
    dialog.writeFilterSetting = [this](bool down) {
        writeSetting(generalSection, filterSetting, BoolToText(down));
    };
    dialog.showWarning = [this](const QString& text) { prompter().warning(text); };
    dialog.showMultiLanguage = [this] { guarded([this] { ShowPropertyEditor(menuTextGroup); }); };
    // Called once all bindings and callbacks above are assigned; a new binding belongs before this
    // call.
    dialog.setUp();

    // When Execute returns false, the edited rows vanish with tblMenu and the engine's menu stays
    // as it was.
    if (!dialog.Execute())
        return;

    QStringList errors;
    {
        const OverrideCursorScope hourglass;
        BookmarkScope bookmark(state().bookmarks, pane.selection());
        errors = tblMenu.SaveMenuItems(*engine);
        bookmark.restore();
    }
    // Every refusal of the engine is shown once, after the whole menu is written.
    if (!errors.isEmpty())
        prompter().error(errors.join(QStringLiteral("\n")));
}

void TMainForm::ShowPropertyEditor(int group)
{
    ObjectTreeEngine* engine = DatabasePane::of(*this).engine();
    // A missing engine counts as not enabled, so both cases lead to the same message and the same
    // options page.
    const bool multiLanguage =
        engine && TextToBool(engine->projectValue(QStringLiteral("MultiLanguage")).toString());
    if (!multiLanguage) {
        prompter().error(tr("Multi-Language is not enabled. It must be enabled if you want to use "
                            "Multi-Language Property Editor to set the properties."));
        // Show the user where the option is: the general page of the ASP.NET options.
        m_pcMain->setCurrentWidget(m_tsSettings);
        m_pageControl2->setCurrentWidget(m_options->TabASP());
        // The page is looked up by its object name; if none is found, the options keep their
        // current page.
        if (auto* general =
                m_options->pcOptions()->findChild<QWidget*>(QStringLiteral("TabASPGeneralOptions")))
            m_options->pcOptions()->setCurrentWidget(general);
        // A disabled widget does not take the focus, so the option must both exist and be enabled.
        if (auto* option = m_options->TabASP()->findChild<QWidget*>(QStringLiteral("chkMultiLang"));
            option && option->isEnabled())
            option->setFocus();
        return;
    }
    TfrmCaptions editor(*this, this);
    editor.selectProperty(group);
    // Only the field caption groups are tied to a field. Without a current table the editor opens
    // unpositioned; with a table but no current field, an empty field name is passed.
    if (isFieldCaptionProperty(group))
        if (const qelvo20::client::EngineTable table = GetCurrentTable()) {
            const qelvo20::client::EngineField field = GetCurrentField();
            editor.locateField(table.TblName(), field ? field.FldName() : QString());
        }
    editor.Execute();
}

} // namespace tavrin
