#include "platform/qt/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kStep = 1.0 / 96;

bool IsOne(double factor) { return std::abs(factor - 1) < 1e-6; }

// The variable names screens by name=factor pairs separated by ';'.
bool IsNameable(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('='));
}

}  // namespace

double CScreenFit::FittingRatio(QSize window, QSize available, double desktopRatio)
{
    const auto fits = [&](double ratio) {
        return std::ceil(window.width() * ratio - 1e-6) <= available.width() &&
               std::ceil(window.height() * ratio - 1e-6) <= available.height();
    };
    if (desktopRatio <= 1 || fits(desktopRatio))
        return desktopRatio;
    const double largest =
        std::min(double(available.width()) / window.width(), double(available.height()) / window.height());
    double ratio = std::floor(largest * 96 + 1e-6) / 96;
    while (ratio > 1 && !fits(ratio))
        ratio -= kStep;
    return std::max(1.0, ratio);
}

// The ratio to give a screen whose platform has a ratio of its own beneath Qt's factor. Qt rounds
// a window's size to whole pixels of the platform and back: below a factor of 1 that can lose a
// pixel of the window (1204 at 0.932 is 1122, which is 1203.5 back), so the ratio steps down until
// the window's size comes back whole.
CScreenFit::Fit CScreenFit::Settle(double ratio, double platform) const
{
    const auto keeps = [](int size, double factor) { return qRound(qRound(size * factor) / factor) == size; };
    const auto whole = [&](double wanted) {
        return keeps(m_window.width(), wanted / platform) && keeps(m_window.height(), wanted / platform);
    };
    double wanted = ratio;
    while (wanted - kStep >= 1 && !whole(wanted))
        wanted -= kStep;
    if (!whole(wanted))
        wanted = ratio;  // none below: the one asked for
    return {wanted, wanted / platform};
}

CScreenFit::Environment CScreenFit::Next(const std::vector<Screen> &screens)
{
    bool changed = false;
    for (const Screen &screen : screens) {
        if (!IsNameable(screen.name))
            continue;
        if (const auto fit = m_fits.find(screen.name); fit != m_fits.end()) {
            if (std::abs(screen.ratio - fit->second.ratio) > 1e-3) {
                fit->second = Settle(fit->second.ratio, screen.ratio / fit->second.factor);
                changed = true;
            }
            continue;
        }
        const double target = FittingRatio(m_window, screen.available, screen.ratio);
        if (std::abs(target - screen.ratio) > 1e-3) {
            m_fits[screen.name] = Settle(target, m_platformScales ? screen.ratio : 1);
            changed = true;
        }
    }
    if (!changed)
        return {};
    for (const auto &[name, fit] : m_fits)
        m_env.dpiScalingOff = m_env.dpiScalingOff || IsOne(fit.factor);
    if (m_env.dpiScalingOff)
        for (const Screen &screen : screens)
            if (IsNameable(screen.name))
                m_fits.try_emplace(screen.name, Fit{screen.ratio, m_platformScales ? 1 : screen.ratio});
    m_env.screenFactors.clear();
    for (const auto &[name, fit] : m_fits) {
        if (IsOne(fit.factor))
            continue;  // what Qt gives with its scaling off
        if (!m_env.screenFactors.isEmpty())
            m_env.screenFactors += ';';
        m_env.screenFactors += name.toUtf8() + '=' + QByteArray::number(fit.factor, 'g', 10);
    }
    return m_env;
}

std::vector<CScreenFit::Screen> CScreenFit::CurrentScreens()
{
    std::vector<Screen> screens;
    for (QScreen *screen : QGuiApplication::screens()) {
        const double ratio = screen->devicePixelRatio();
        const QSizeF area = QSizeF(screen->availableGeometry().size()) * ratio;
        screens.push_back({screen->name(), QSize(int(area.width() + 0.5), int(area.height() + 0.5)), ratio});
    }
    return screens;
}

bool CScreenFit::PlatformScales()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
