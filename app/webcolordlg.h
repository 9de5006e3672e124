#pragma once
// A small pop-up picker for web colours: three palettes of swatches, an
// editable colour text ("#rrggbb"), a preview, the name of a named colour and
// an eyedropper that picks any pixel on the screen. It returns the colour as text.

#include <QColor>
#include <QDialog>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTabBar;
class QTimer;

namespace tavrin {

class Prompter;

// "#" and red, green, blue as two lower-case hexadecimal digits each.
QString colourToText(const QColor& colour);
// Skips the first character and reads characters 2-3, 4-5 and 6-7 as red,
// green and blue (missing ones are absent, so "red" reads "ed" as its red
// part); nullopt when the text does not read.
std::optional<QColor> colourFromText(const QString& text);

struct NamedColour
{
    const char* name;
    QRgb value;
};
// The 140 named colours in the order the "Named" palette shows them.
const QList<NamedColour>& namedColours();
// The first named colour with exactly this value; empty when none.
QString colourName(const QColor& colour);

// One swatch: 10 × 10, solid pen; the pen turns white while the mouse is over it.
class TNewShape : public QWidget
{
    Q_OBJECT
public:
    explicit TNewShape(QWidget* parent = nullptr);
    QColor brushColour() const { return m_brush; }
    void setColour(const QColor& colour);
    QColor penColour() const { return m_pen; }

signals:
    void hovered(TNewShape* shape);
    void picked(TNewShape* shape);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_brush{Qt::black};
    QColor m_pen{Qt::black};
};

class TWebColorForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int SwatchCount = 270;
    static constexpr int ClientWidth = 207;

    TWebColorForm(QWidget* parent, Prompter* prompter);
    ~TWebColorForm() override;

    int ScreenLeft = 0;
    int ScreenTop = 0;
    int OffsetY = 0;
    QString RegPath;

    QColor currentColour() const { return m_current; }
    void setCurrentColour(const QColor& colour);

    // Fills the swatches for a palette (0 "Browser", 1 "Named", 2 "Grayscale")
    // and lays the form out for it.
    void setPalette(int type);
    int paletteType() const;
    static int rowsFor(int type);

    const QList<TNewShape*>& ColorList() const { return m_swatches; }
    QLineEdit* Edit1() const { return m_edit; }
    QLabel* Label1() const { return m_label; }
    QWidget* Shape1() const { return m_preview; }
    QTabBar* cxTabControl1() const { return m_tabs; }
    QTimer* Timer1() const { return m_timer; }

    // The colour the preview shows.
    QColor previewColour() const;
    // The eyedropper's step (Timer1): outside the form, the pixel under the
    // cursor goes into the text and the preview.
    void eyedropperTick();
    // Reads the screen pixel under the cursor; tests hand in their own.
    void setPixelReader(std::function<QColor()> reader) { m_pixelReader = std::move(reader); }

    // Reads the last palette and shows the current colour; run by showing.
    void prepareShow();
    // Stores the palette shown; run when the form closes.
    void storePalette();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void swatchHovered(TNewShape* shape);
    void swatchPicked(TNewShape* shape);
    void editChanged(const QString& text);
    QColor pixelUnderCursor() const;
    void placeOnScreen();
    void showColour(const QColor& colour);

    Prompter* m_prompter;
    QColor m_current{Qt::black};
    QList<TNewShape*> m_swatches;
    QWidget* m_preview;
    QLineEdit* m_edit;
    QLabel* m_label;
    QWidget* m_panel;
    QTabBar* m_tabs;
    QTimer* m_timer;
    bool m_capturing = false;
    bool m_settingText = false;
    std::function<QColor()> m_pixelReader;
};

// The picker as the main window uses it: set the position, then Execute.
class TWebColordlg : public QObject
{
    Q_OBJECT
public:
    explicit TWebColordlg(QObject* owner = nullptr);

    int ScreenLeft = 0;
    int ScreenTop = 0;
    int OffsetY = 0;
    QString RegPath; // settings path; the last palette is kept below it
    Prompter* prompter = nullptr;

    // The text of the colour box when the picker closes with OK, the initial
    // text otherwise. An initial text that does not read throws.
    QString Execute(const QString& initial);
    // Execute with the picker placed at a screen point below a row of that height.
    QString ExecuteAt(QPoint screen, int offsetY, const QString& initial);

    static int WebColorFormWidth() { return TWebColorForm::ClientWidth; }

    // Builds the form Execute would run, for tests.
    TWebColorForm* createForm(const QString& initial, QWidget* parent = nullptr);
};

} // namespace tavrin
