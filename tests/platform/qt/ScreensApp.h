#pragma once
// The one QApplication of a widget test executable on offscreen screens of given DPIs, side by side
// (3000 x 2000 each, from x 0), and no Qt scale variable: how an X11 desktop passes its scale
// (Xft.dpi), so a window moved onto a screen of 192 DPI paints at a device pixel ratio of 2.

#include "tests/platform/qt/QtTestApp.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <initializer_list>

struct OffscreenScreen {
    const char *name;
    int dpi;
};

// The first call makes the application with these screens (`prepare`, if any, runs just before);
// later calls return it as it is.
inline QApplication &ScreensApp(std::initializer_list<OffscreenScreen> screens, void (*prepare)() = nullptr)
{
    static QApplication *app = [&] {
        // The platform reads its screens when the application is made; the file may go after.
        const QTemporaryDir dir;
        QByteArray json = R"({"screens": [)";
        int x = 0;
        for (const OffscreenScreen &s : screens) {
            if (x)
                json += ',';
            json += QByteArray(R"({"name": ")") + s.name + R"(", "x": )" + QByteArray::number(x) +
                    R"(, "y": 0, "width": 3000, "height": 2000, "logicalDpi": )" + QByteArray::number(s.dpi) +
                    R"(, "logicalBaseDpi": 96, "dpr": 1})";
            x += 3000;
        }
        json += "]}";
        QFile config(dir.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly))
            config.write(json);
        config.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
        for (const char *v : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                              "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QT_FONT_DPI"})
            qunsetenv(v);
        if (prepare)
            prepare();
        return &QtTestApp();
    }();
    return *app;
}
