#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tavrin"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tavrin 2023"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
