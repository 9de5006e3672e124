#pragma once
// A combo box whose list is filled when it drops down. The handler runs before
// the list opens and says whether to open it now; a handler that fetches the
// list in the background answers false and opens it with showPopupNow() once
// the items are in.

#include <QComboBox>

#include <functional>

namespace tavrin {

class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DropDownComboBox(QWidget* parent = nullptr);

    void setDropDownHandler(std::function<bool()> handler) { m_handler = std::move(handler); }
    void showPopup() override;
    void showPopupNow();

private:
    std::function<bool()> m_handler;
};

} // namespace tavrin
