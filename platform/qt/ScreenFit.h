#pragma once
// Which ratio each screen gives the main window. The user's own setting (the desktop's scale,
// Xft.dpi, QT_FONT_DPI, QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS, Wayland's output scale) says how
// big they want things; the window takes the largest ratio at or below that one that fits the
// screen's available area, in steps of 1/96, never below `kLeastRatio` (a smaller wanted ratio is
// said once on stderr and gives that one).
//
// Qt's ratio for a screen is the global factor (QT_SCALE_FACTOR) times the screen's factor (its
// entry in QT_SCREEN_SCALE_FACTORS, else the logical DPI over 96, QT_FONT_DPI or Xft.dpi) times the
// platform's own ratio beneath Qt (Wayland's output scale, 1 on X11). Qt reads the variables when
// the application object is made, QT_FONT_DPI only once in a process. So the program makes its
// application once and, before any window exists, sets Qt's own factor of every screen at which
// the window does not fit (`Refit`, through Qt's private QHighDpiScaling::setScreenFactor). Built
// without Qt's private headers, or run on another Qt than the one it was built against, it cannot
// set a factor while the application exists: it describes every screen and, where a window at a
// screen's ratio does not fit, makes the application again with a factor for every screen (`Plan`):
// the fitting ratio for the screens that need one, the ratio they have for the others. Qt ignores
// the screen factors when all of them are 1; then the global factor is halved and each screen
// factor doubled. It then fits the screens as they are at the start: a window moved to another
// screen takes the factor that screen got then.
//
// While the program runs, a screen whose scale or size changes, or a screen that the window is
// moved to, is fitted again through Qt's per-screen factor (`Refit`).

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class QScreen;

class CScreenFit {
public:
    // The least ratio the window is drawn at: its smallest words, 12 logical pixels, are 9 device
    // pixels there (Chinese is not read at 6, as at 0.5).
    static constexpr double kLeastRatio = 0.75;

    struct Screen {
        QString name;
        QSize available;      // the available area in device pixels
        double ratio;         // the device pixel ratio the user's settings give it
        double platform = 1;  // the platform's own ratio beneath Qt's factors (Wayland's output scale)
    };

    // What Qt is to be told for one making; empty when nothing is to change.
    struct Environment {
        QByteArray screenFactors;  // QT_SCREEN_SCALE_FACTORS
        QByteArray scaleFactor;    // QT_SCALE_FACTOR
        bool Empty() const { return screenFactors.isEmpty(); }
    };

    // The variables that give every screen the largest ratio at or below its own at which a
    // window of `window` logical pixels fits, with `global` the global factor Qt had for `screens`
    // (the user's QT_SCALE_FACTOR, else 1); empty when every screen fits at its own ratio. A screen
    // is named by its name, or by its place in the list where its name cannot be written.
    static Environment Plan(QSize window, const std::vector<Screen> &screens, double global);

    // The ratio at which a window of `window` logical pixels fits an area of `available` device
    // pixels when the user's ratio is `wanted`: that ratio where the window fits, else the largest
    // one that fits in steps of 1/96 (a dot per inch of the desktop's setting), never below
    // kLeastRatio (nor is a wanted ratio below it kept).
    static double FittingRatio(QSize window, QSize available, double wanted);

    // `ratio`, or a step or more lower where the window's size would not come back whole through
    // Qt's factor over the platform's pixels (`platform` > 1: 1204 at 0.932 is 1122, 1203.5 back).
    static double Settle(QSize window, double ratio, double platform);

    // Where a window that stood at `before` goes when its size becomes `after` (both in device
    // pixels): the point of it at `anchor` keeps its place in the window (the press point under
    // the pointer, or the top left corner), and the whole window stands on `area`, moved the
    // least; where it is larger than the area, its top left corner stands on it.
    static QRect Resized(const QRect &before, QSize after, QPoint anchor, const QRect &area);

    // Whether Qt's factor of a screen can be set while the application exists: the program was
    // built with Qt's private headers and runs on the Qt it was built against (qVersion() is
    // QT_VERSION_STR). Else `Refit` does nothing and the start makes the application again.
    static bool CanSetScreenFactors();

    // The screens of the running application as the user's settings give them (before the
    // program's own factors) and the global factor that gives them, both read from Qt.
    static std::vector<Screen> CurrentScreens();

    // The user's own Qt scale variables, read before the program sets any (called once, before
    // the application is first made). Whether the program may fit the window: not where the user
    // asks Qt to round scale factors (QT_SCALE_FACTOR_ROUNDING_POLICY) or gives a global factor
    // that is no positive number.
    static void RememberUserScale();
    static bool MayFit();
    static double UserGlobalFactor();
    // The making's own global factor (the variable the program set, else the user's), kept for
    // refits while the program runs.
    static void SetMadeGlobalFactor(double factor);

    // Fits every screen of the running application for a window of `window` logical pixels (at the
    // start before any window exists, and after a change of a screen's scale or size, or a new
    // screen): Qt's factor of each screen that does not have its fitting ratio is set anew. True
    // when a factor changed; false without `CanSetScreenFactors`.
    static bool Refit(QSize window);
    // The ratio the desktop gives `screen` now (its scale, DPI and the user's variables), without
    // the factors `Refit` set: it changes with the desktop's scale, never with the program's fit.
    static double DesktopRatio(QScreen *screen);
};
