#pragma once
// The object tree's "Add Linked Tables" command: runs the linked-tables dialog, adds the ticked
// tables of the chosen linked database to the project, and shows them in the pane.

namespace tavrin {

class TMainForm;
class TfrmLinkTable;

void dxBarBtnAddLinkTableClick(TMainForm& form);
// The dialog while the command runs it; null otherwise.
TfrmLinkTable* frmLinkTable();

} // namespace tavrin
