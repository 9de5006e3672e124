#pragma once
// The labels of a multi-page form's pages: one row per page, its number and its editable caption.

#include <QDialog>
#include <QStringList>

class QTreeWidget;

namespace tavrin {

class TMainForm;

class TfrmMultiPage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMultiPage(TMainForm& form);

    QTreeWidget* tlCaption() const { return m_list; }
    // One row per page from 1, captioned as given.
    void setCaptions(const QStringList& captions);
    // The "Caption" of every row, in order.
    QStringList captions() const;
    // Runs the dialog; true when the user pressed OK.
    bool Execute();

private:
    TMainForm& m_form;
    QTreeWidget* m_list;
};

} // namespace tavrin
