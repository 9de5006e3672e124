#pragma once
// Keeps one screenshot of a widget when TAVRIN_SCREENSHOT_DIR names a folder (run the test under
// xvfb-run for real pixels); does nothing otherwise.

#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtTest/QTest>

inline void keepScreenshot(QWidget& widget, const QString& name, int settleMs = 50)
{
    const QString folder = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    widget.show();
    QTest::qWait(settleMs);
    widget.grab().save(QDir(folder).filePath(name));
}
