#include "platform/qt/ScreenFit.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QtGlobal>
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr double kStep = 1.0 / 96;

bool Same(double a, double b) { return std::abs(a - b) < 1e-6; }

// The variable names screens by name=factor pairs separated by ';'; an entry without a name is
// the screen at its place in the list.
bool IsNameable(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('='));
}

QByteArray Number(double v) { return QByteArray::number(v, 'g', 12); }

// The user's Qt scale variables as they were before the program set any.
struct UserScale {
    bool read = false;
    bool roundingPolicy = false;     // QT_SCALE_FACTOR_ROUNDING_POLICY
    bool dpiScaling = true;          // QT_ENABLE_HIGHDPI_SCALING is not 0
    double global = 1;               // QT_SCALE_FACTOR
    std::vector<std::pair<QString, double>> screens;  // QT_SCREEN_SCALE_FACTORS, as Qt parses it
    bool screensSet = false;         // one of them is not 1 (else Qt ignores them all)
};

UserScale &User()
{
    static UserScale user;
    return user;
}

double &MadeGlobal()
{
    static double factor = 0;
    return factor;
}

// Whether Qt takes the screen factors it has been given: once any was not 1.
bool &FactorsInEffect()
{
    static bool inEffect = false;
    return inEffect;
}

// The user's own factor for a screen, by name or by its place in the list.
std::optional<double> UserScreenFactor(const QString &name, int index)
{
    const UserScale &user = User();
    if (!user.screensSet)
        return std::nullopt;
    for (std::size_t i = 0; i < user.screens.size(); ++i) {
        const auto &[entryName, factor] = user.screens[i];
        if (entryName.isNull() ? int(i) == index : entryName == name)
            return factor;
    }
    return std::nullopt;
}

#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
// The ratio the user's settings give a screen now: Qt's own arithmetic over the platform's
// current DPI and ratio, without the program's factors.
double UserRatio(QScreen *screen, int index)
{
    const QPlatformScreen *platform = screen->handle();
    const UserScale &user = User();
    double factor = 1;
    if (const std::optional<double> own = UserScreenFactor(screen->name(), index))
        factor = *own;
    else if (user.dpiScaling)
        factor = double(QPlatformScreen::overrideDpi(platform->logicalDpi()).first) / platform->logicalBaseDpi().first;
    return user.global * factor * platform->devicePixelRatio();
}
#endif

// The platform's own ratio beneath Qt's factors where Qt's platform headers cannot be used: 1 on
// X11 and offscreen, and on Wayland the output's whole scale that is left of the screen's ratio
// once the user's factors are taken out (the factors Qt has before the program sets any).
double PlatformRatioWithoutHeaders(QScreen *screen, int index)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return 1;
    double factor = 1;
    if (const std::optional<double> own = UserScreenFactor(screen->name(), index)) {
        factor = *own;
    } else if (User().dpiScaling) {
        bool ok = false;
        const int dpi = qEnvironmentVariableIntValue("QT_FONT_DPI", &ok);
        if (ok && dpi > 0)
            factor = dpi / 96.0;
    }
    const double qtFactor = User().global * factor;
    return qtFactor > 0 ? std::max(1.0, double(qRound(screen->devicePixelRatio() / qtFactor))) : 1.0;
}

}  // namespace

double CScreenFit::FittingRatio(QSize window, QSize available, double wanted)
{
    const auto fits = [&](double ratio) {
        return std::ceil(window.width() * ratio - 1e-6) <= available.width() &&
               std::ceil(window.height() * ratio - 1e-6) <= available.height();
    };
    if (wanted < kLeastRatio + 1e-6)
        return kLeastRatio;
    if (fits(wanted))
        return wanted;
    const double largest =
        std::min(double(available.width()) / window.width(), double(available.height()) / window.height());
    double ratio = std::min(wanted, std::floor(largest * 96 + 1e-6) / 96);
    while (ratio > kLeastRatio && !fits(ratio))
        ratio -= kStep;
    return std::max(kLeastRatio, ratio);
}

namespace {

// A ratio below the least is said once on stderr: the user asked for it and gets another.
void SayWhereTooSmall(double wanted)
{
    static bool said = false;
    if (said || wanted >= CScreenFit::kLeastRatio - 1e-6)
        return;
    said = true;
    std::fprintf(stderr, "zk470: a scale of %g is too small to read the window's words; it is drawn at %g\n", wanted,
                 CScreenFit::kLeastRatio);
}

}  // namespace

// Qt rounds a window's size to whole pixels of the platform and back: with the platform's own
// ratio beneath Qt's factor that can lose a pixel of the window, so the ratio steps down until the
// window's size comes back whole.
double CScreenFit::Settle(QSize window, double ratio, double platform)
{
    if (platform <= 1 || Same(ratio, platform))
        return ratio;
    const auto keeps = [](int size, double factor) { return qRound(qRound(size * factor) / factor) == size; };
    const auto whole = [&](double r) { return keeps(window.width(), r / platform) && keeps(window.height(), r / platform); };
    double settled = ratio;
    const double least = ratio < 1 ? kLeastRatio : 1;  // a window that fits at 1 is not made smaller
    while (settled - kStep >= least && !whole(settled))
        settled -= kStep;
    return whole(settled) ? settled : ratio;
}

QRect CScreenFit::Resized(const QRect &before, QSize after, QPoint anchor, const QRect &area)
{
    const auto axis = [](int start, int length, int newLength, int at, int begin, int end) {
        const double into = length > 0 ? double(at - start) / length : 0;
        const int place = std::min(at - int(std::lround(into * newLength)), end - newLength);
        return std::max(place, begin);
    };
    return QRect(axis(before.left(), before.width(), after.width(), anchor.x(), area.left(), area.right() + 1),
                 axis(before.top(), before.height(), after.height(), anchor.y(), area.top(), area.bottom() + 1), after.width(),
                 after.height());
}

CScreenFit::Environment CScreenFit::Plan(QSize window, const std::vector<Screen> &screens, double global)
{
    std::vector<double> ratios;
    bool change = false;
    for (const Screen &screen : screens) {
        SayWhereTooSmall(screen.ratio);
        double ratio = FittingRatio(window, screen.available, screen.ratio);
        if (!Same(ratio, screen.ratio))
            ratio = Settle(window, ratio, screen.platform);
        change = change || !Same(ratio, screen.ratio);
        ratios.push_back(ratio);
    }
    if (!change || global <= 0)
        return {};
    // Every screen gets a factor of its own: Qt ignores the desktop's DPI for the screens it
    // names, and a screen left out would keep it while the others did not.
    std::vector<double> factors;
    for (std::size_t i = 0; i < screens.size(); ++i)
        factors.push_back(ratios[i] / (global * screens[i].platform));
    double made = global;
    if (std::all_of(factors.begin(), factors.end(), [](double f) { return Same(f, 1); })) {
        made = global / 2;
        for (double &f : factors)
            f *= 2;
    }
    Environment env;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (i > 0)
            env.screenFactors += ';';
        if (IsNameable(screens[i].name))
            env.screenFactors += screens[i].name.toUtf8() + '=';
        env.screenFactors += Number(factors[i]);
    }
    env.scaleFactor = Number(made);
    return env;
}

bool CScreenFit::CanSetScreenFactors()
{
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
    // Qt's private classes keep no promise between versions: only the Qt the program was built
    // against is asked.
    static const bool same = std::strcmp(qVersion(), QT_VERSION_STR) == 0;
    return same;
#else
    return false;
#endif
}

std::vector<CScreenFit::Screen> CScreenFit::CurrentScreens()
{
    std::vector<Screen> screens;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (int i = 0; i < all.size(); ++i) {
        QScreen *screen = all[i];
        const double ratio = screen->devicePixelRatio();
        const QSizeF area = QSizeF(screen->availableGeometry().size()) * ratio;
        double platform = 1;
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
        if (CanSetScreenFactors())
            platform = screen->handle() ? screen->handle()->devicePixelRatio() : 1.0;
        else
#endif
            platform = PlatformRatioWithoutHeaders(screen, i);
        screens.push_back({screen->name(), QSize(int(area.width() + 0.5), int(area.height() + 0.5)), ratio, platform});
    }
    return screens;
}

void CScreenFit::RememberUserScale()
{
    UserScale &user = User();
    if (user.read)
        return;
    user.read = true;
    user.roundingPolicy = qEnvironmentVariableIsSet("QT_SCALE_FACTOR_ROUNDING_POLICY");
    bool ok = false;
    const int enable = qEnvironmentVariableIntValue("QT_ENABLE_HIGHDPI_SCALING", &ok);
    user.dpiScaling = !ok || enable > 0;
    const double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    user.global = ok ? global : 1;
    // name=factor or factor, separated by ';'; an entry that is no number is skipped, as Qt does.
    const QString spec = qEnvironmentVariable("QT_SCREEN_SCALE_FACTORS");
    for (const QString &entry : spec.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        const double factor = entry.mid(eq + 1).toDouble(&ok);
        if (!ok)
            continue;
        user.screens.emplace_back(eq < 0 ? QString() : entry.left(eq), factor);
        user.screensSet = user.screensSet || !Same(factor, 1);
    }
    FactorsInEffect() = user.screensSet;
    MadeGlobal() = user.global;
}

bool CScreenFit::MayFit()
{
    return !User().roundingPolicy && User().global > 0;
}

double CScreenFit::UserGlobalFactor()
{
    return User().global;
}

void CScreenFit::SetMadeGlobalFactor(double factor)
{
    MadeGlobal() = factor;
    FactorsInEffect() = true;  // the making named every screen, one factor at least not 1
}

namespace {

// Whether `Refit` sets Qt's factors while the program runs.
bool RefitsWhileRunning()
{
    return CScreenFit::CanSetScreenFactors() && User().read && CScreenFit::MayFit() && MadeGlobal() > 0;
}

}  // namespace

double CScreenFit::DesktopRatio(QScreen *screen)
{
#ifdef ZK_HAVE_QT_PRIVATE_HEADERS
    if (RefitsWhileRunning() && screen->handle())
        return UserRatio(screen, int(QGuiApplication::screens().indexOf(screen)));
#endif
    return screen->devicePixelRatio();  // no factor of the program's changes while it runs
}

bool CScreenFit::Refit(QSize window)
{
#ifndef ZK_HAVE_QT_PRIVATE_HEADERS
    Q_UNUSED(window);
    return false;
#else
    if (!RefitsWhileRunning())
        return false;
    bool changed = false;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen *screen = screens[i];
        const QPlatformScreen *platform = screen->handle();
        if (!platform)
            continue;
        const double platformRatio = platform->devicePixelRatio();
        const QSizeF available = QSizeF(platform->availableGeometry().size()) * platformRatio;
        const double wanted = UserRatio(screen, i);
        SayWhereTooSmall(wanted);
        const double ratio = Settle(window, FittingRatio(window, available.toSize(), wanted), platformRatio);
        if (std::abs(ratio - screen->devicePixelRatio()) < 1e-3)
            continue;
        const double factor = ratio / (MadeGlobal() * platformRatio);
        // Qt takes a factor of 1 only once some factor was not 1.
        if (Same(factor, 1) && !FactorsInEffect())
            QHighDpiScaling::setScreenFactor(screen, 2);
        QHighDpiScaling::setScreenFactor(screen, factor);
        FactorsInEffect() = FactorsInEffect() || !Same(factor, 1);
        changed = true;
    }
    return changed;
#endif
}
