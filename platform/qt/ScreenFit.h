#pragma once
// Which ratio each screen gives the main window. Qt fixes each screen's device pixel ratio when
// the application object is made (from the desktop's scale and QT_SCREEN_SCALE_FACTORS) and never
// reads the variable again. So the program makes its application, describes every screen, and
// where the window at the screen's ratio does not fit the screen's available area it makes the
// application again with a factor of Qt's own for that screen (by name) that gives the largest
// ratio that fits. Qt's factor is the whole ratio on X11; where the platform has a ratio of its own
// beneath it (Wayland's output scale), the ratio that results shows it, and the next pass takes it
// out. Qt ignores a factor of exactly 1, so a screen brought down to 1 is left to Qt with its
// scaling off, and every other screen keeps its ratio by a factor of its own.
//
// The choice is a function of the screens described and of what earlier passes chose; it reads
// nothing of Qt's state. CurrentScreens() describes the screens of the application now made.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <map>
#include <vector>

class CScreenFit {
public:
    struct Screen {
        QString name;
        QSize available;  // the available area in device pixels
        double ratio;     // the device pixel ratio Qt gives it
    };

    struct Environment {
        QByteArray screenFactors;    // QT_SCREEN_SCALE_FACTORS
        bool dpiScalingOff = false;  // QT_ENABLE_HIGHDPI_SCALING=0
        bool Empty() const { return screenFactors.isEmpty() && !dpiScalingOff; }
    };

    // A window of `window` logical pixels; `platformScales` where the platform has a ratio of its
    // own beneath Qt's factor (Wayland).
    CScreenFit(QSize window, bool platformScales) : m_window(window), m_platformScales(platformScales) {}

    // What Qt is to be told for the screens of the application now made; empty when every screen
    // has its fitting ratio.
    Environment Next(const std::vector<Screen> &screens);

    // The ratio at which a window of `window` logical pixels fits an area of `available` device
    // pixels when the desktop's ratio is `desktopRatio`: that ratio where the window fits, else the
    // largest one that fits in steps of 1/96 (a dot per inch of the desktop's setting), never
    // below 1.
    static double FittingRatio(QSize window, QSize available, double desktopRatio);

    // The screens of the running application, and whether its platform scales beneath Qt.
    static std::vector<Screen> CurrentScreens();
    static bool PlatformScales();

private:
    struct Fit {
        double ratio;   // the ratio the screen is to have
        double factor;  // Qt's own factor that gives it
    };

    Fit Settle(double ratio, double platform) const;

    QSize m_window;
    bool m_platformScales;
    std::map<QString, Fit> m_fits;
    Environment m_env;
};
