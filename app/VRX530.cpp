#include "app/VRX530.h"

#include "app/CaptionView.h"
#include "app/ChildFrm.h"
#include "app/MainFrm.h"
#include "app/SplashWnd.h"
#include "app/Termination.h"
#include "app/VRX530Doc.h"
#include "app/VRX530View.h"
#include "controls/ConsoleStyle.h"
#include "controls/DialogPlacement.h"
#include "controls/MessageBox.h"
#include "controls/SpeakerTypeMenu.h"
#include "link/LinkState.h"
#include "model/DeviceImage.h"
#include "model/InitGlobalData.h"
#include "model/LinkGroups.h"
#include "platform/GlobalData.h"
#include "platform/Settings.h"
#include "platform/qt/Language.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/StartupProbe.h"
#include "res/ProgramIcon.h"

#include <QApplication>
#include <QScreen>
#include <QThreadPool>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kFillThreads = 2;

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string JoinCommandLine(int argc, char **argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            line.push_back(' ');
        line += argv[i] != nullptr ? argv[i] : "";
    }
    return line;
}

// The user's own choice of Qt's scale: the program then takes the ratios Qt gives as they are.
bool UserSetsQtScale()
{
    for (const char *var : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING",
                            "QT_USE_PHYSICAL_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        if (qEnvironmentVariableIsSet(var))
            return true;
    return false;
}

// Qt fixes each screen's ratio when the application object is made (from the desktop's scale and
// QT_SCREEN_SCALE_FACTORS) and never reads the variable again. So the program makes its
// application, looks at every screen, and where the main window at the screen's ratio does not
// fit the screen's available area it makes the application again with a factor of Qt's own for
// that screen (by name) that gives the largest ratio that fits. Qt's factor is the whole ratio on
// X11; where the platform has a ratio of its own beneath it (Wayland's output scale), the ratio
// that results shows it, and the next pass takes it out. Qt ignores a factor of exactly 1, so a
// screen brought down to 1 is left to Qt with its scaling off, and every other screen keeps its
// ratio by a factor of its own.
class CScreenFit {
public:
    struct Environment {
        QByteArray screenFactors;  // QT_SCREEN_SCALE_FACTORS
        bool dpiScalingOff = false;  // QT_ENABLE_HIGHDPI_SCALING=0
    };

    // What Qt is to be told for the screens of the application now made; no factors when every
    // screen has its fitting ratio.
    Environment Next()
    {
        const bool platformScales = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        bool changed = false;
        for (QScreen *screen : Nameable()) {
            const qreal ratio = screen->devicePixelRatio();
            if (const auto fit = m_fits.find(screen->name()); fit != m_fits.end()) {
                if (std::abs(ratio - fit->second.ratio) > 1e-3) {
                    fit->second = Settle(fit->second.ratio, ratio / fit->second.factor);
                    changed = true;
                }
                continue;
            }
            const QSizeF area = QSizeF(screen->availableGeometry().size()) * ratio;
            const qreal target =
                CMainFrame::FittingRatio(QSize(int(area.width() + 0.5), int(area.height() + 0.5)), ratio);
            if (std::abs(target - ratio) > 1e-3) {
                m_fits[screen->name()] = Settle(target, platformScales ? ratio : 1);
                changed = true;
            }
        }
        if (!changed)
            return {};
        for (const auto &[name, fit] : m_fits)
            m_env.dpiScalingOff = m_env.dpiScalingOff || IsOne(fit.factor);
        if (m_env.dpiScalingOff)
            for (QScreen *screen : Nameable())
                m_fits.try_emplace(screen->name(), Fit{screen->devicePixelRatio(),
                                                       platformScales ? 1 : screen->devicePixelRatio()});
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

private:
    struct Fit {
        qreal ratio;   // the ratio the screen is to have
        qreal factor;  // Qt's own factor that gives it
    };

    static bool IsOne(qreal factor) { return std::abs(factor - 1) < 1e-6; }

    // The ratio to give a screen whose platform has a ratio of its own beneath Qt's factor. Qt
    // rounds a window's size to whole pixels of the platform and back: below a factor of 1 that
    // can lose a pixel of the window (1204 at 0.932 is 1122, which is 1203.5 back), so the ratio
    // steps down until the window's size comes back whole.
    static Fit Settle(qreal ratio, qreal platform)
    {
        const auto keeps = [](int size, qreal factor) { return qRound(qRound(size * factor) / factor) == size; };
        constexpr qreal kStep = 1.0 / 96;
        qreal wanted = ratio;
        while (wanted - kStep >= 1 &&
               !(keeps(CMainFrame::kWidth, wanted / platform) && keeps(CMainFrame::kHeight, wanted / platform)))
            wanted -= kStep;
        if (!(keeps(CMainFrame::kWidth, wanted / platform) && keeps(CMainFrame::kHeight, wanted / platform)))
            wanted = ratio;  // none below: the one asked for
        return {wanted, wanted / platform};
    }

    // The screens the variable can name.
    static std::vector<QScreen *> Nameable()
    {
        std::vector<QScreen *> screens;
        for (QScreen *screen : QGuiApplication::screens()) {
            const QString name = screen->name();
            if (!name.isEmpty() && !name.contains(QLatin1Char(';')) && !name.contains(QLatin1Char('=')))
                screens.push_back(screen);
        }
        return screens;
    }

    std::map<QString, Fit> m_fits;
    Environment m_env;
};

}  // namespace

CVRX530App::CVRX530App() = default;

CVRX530App::~CVRX530App() = default;

bool CVRX530App::IsRegistrationSwitch(std::string_view commandLine)
{
    // Every "-" or "/" starts a candidate; only the text from it to the very end is compared, so
    // the switch counts only as the last text of the line.
    for (std::size_t at = commandLine.find_first_of("-/"); at != std::string_view::npos;
         at = commandLine.find_first_of("-/", at + 1)) {
        const std::string_view rest = commandLine.substr(at + 1);
        if (EqualsNoCase(rest, "UnregServer") || EqualsNoCase(rest, "RegServer"))
            return true;
    }
    return false;
}

bool CVRX530App::IsChinesePrcLocale(std::string_view name)
{
    // language[_territory][.codeset][@modifier]; the BCP 47 form zh-CN is taken too.
    const std::size_t end = name.find_first_of(".@");
    const std::string_view tag = name.substr(0, end);
    return EqualsNoCase(tag, "zh_CN") || EqualsNoCase(tag, "zh-CN") || EqualsNoCase(tag, "zh_Hans_CN");
}

std::string CVRX530App::SessionLocale()
{
    for (const char *var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char *value = std::getenv(var); value != nullptr && value[0] != '\0')
            return value;
    return {};
}

int CVRX530App::FindFreeSlot()
{
    return ::FindFreeSlot();
}

int CVRX530App::DoMessageBox(const std::string &prompt, unsigned type, int helpId)
{
    CMessageBox box(prompt, type, g_strProductName, helpId);
    return box.DoModal();
}

QWidget *CVRX530App::CreateMainView(QWidget *parent)
{
    if (!m_doc) {
        m_doc = std::make_unique<CVRX530Doc>();
        m_doc->OnNewDocument();
    }
    m_view = new CVRX530View(m_doc->GetData(), m_hid, parent);
    QObject::connect(m_view, &QObject::destroyed, [this, view = m_view] {
        if (m_view == view)
            m_view = nullptr;
    });
    // The view's initial update runs before the window shows.
    m_view->OnInitialUpdate();
    return m_view;
}

bool CVRX530App::InitInstance()
{
    // A peer that closes its connection must not end the program through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Numbers are written and read in the C locale whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app) {
        ApplyConsolePalette(*app);  // dialogs left to the system look take the console's palette
        app->setWindowIcon(ProgramIcon());
        app->setDesktopFileName(QStringLiteral("zk470"));
    }
    // Qt's raster engine spreads large fills over the global thread pool, which starts one thread
    // per core at the first such fill (some 3 ms of the start on eight cores). The console's fills
    // gain nothing from more than two helpers, and nothing else of the program uses the pool.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::min(pool->maxThreadCount(), kFillThreads));
    // Every message box of the program, the model's and the link's included, is the skinned one.
    InstallMessageBoxService();
    // Every dialog stands centred on the window it belongs to.
    InstallDialogPlacement();

    // The link-group tables start empty, then the parameter state takes its defaults.
    for (std::size_t i = 0; i < 8; ++i) {
        g_ChannelModified[i] = 0;
        g_LinkGroupUsed[i] = 0;
        g_BtlPair[i] = 0;
        g_LinkGroupCount[i] = 0;
        g_LinkGroupMask[i] = 0;
    }
    InitGlobalData();
    ResetLinkState();
    m_fontconfig.Wait();  // the first font comes next
    InitQtGlobals();  // the shared fonts and the dialog brush
    g_menuSpeakerType.LoadMenu(CSpeakerTypeMenu::IDR_CHINESE);  // the page reloads it in its language

    // The language of the session's locale; the view's initial update puts a saved choice over it.
    g_bChinese = IsChinesePrcLocale(SessionLocale()) ? 1 : 0;
    ApplyQtTranslations();  // Qt's own texts (edit menus, standard buttons) in that language
    LoadNetworkSettings(AppSettings());

    m_frame = new CMainFrame;
    m_frame->SetViewFactories([this](QWidget *parent) { return CreateMainView(parent); },
                              [](QWidget *parent) { return new CCaptionView(parent); });
    m_frame->OnCreate();
    // The view is made inside its frame: made alone and moved in, its 500 controls would take
    // their fonts and palettes twice.
    CChildFrame *child = m_frame->OpenChild(nullptr);
    child->SetView(CreateMainView(child));

    // SIGTERM, SIGINT, the end of the session and a close by the window system stop the link and
    // end the program, whatever window is up (the transfer popup refuses to close during a transfer).
    m_termination = std::make_unique<CTerminationHandler>([this] {
        if (m_view)
            m_view->Shutdown();
    });
    m_frame->SetCloseHandler([this] {
        if (m_view)
            m_view->Shutdown();
    });

    m_frame->show();
    InstallStartupProbe(m_frame);  // measuring hooks, off unless asked for (bench/bench_startup.cpp)
    return true;
}

int CVRX530App::ExitInstance(int code)
{
    if (m_view)
        m_view->Shutdown();
    m_termination.reset();
    delete m_frame;  // the child frame and the view with it
    m_frame = nullptr;
    m_view = nullptr;
    m_doc.reset();
    g_menuSpeakerType.DestroyMenu();
    return code;
}

int CVRX530App::Run(int argc, char **argv)
{
    if (IsRegistrationSwitch(JoinCommandLine(argc, argv)))
        return 0;
    // Layouts and skins are in pixels: no high-DPI scaling (set before the application exists).
    PrepareUiEnvironment();
    // Fontconfig's configuration is read beside the making of the application object.
    m_fontconfig.Start();
    // Each application object takes Qt's own options out of the list it is given.
    std::vector<char *> args;
    int count = 0;
    const auto arguments = [&] {
        args.assign(argv, argv + argc);
        args.push_back(nullptr);
        count = argc;
        return args.data();
    };
    auto app = std::make_unique<QApplication>(count, arguments());
    // A screen too small for the window at the desktop's scale gets the largest ratio that fits.
    if (!UserSetsQtScale()) {
        CScreenFit fit;
        for (int pass = 0; pass < 2; ++pass) {
            const CScreenFit::Environment env = fit.Next();
            if (env.screenFactors.isEmpty() && !env.dpiScalingOff)
                break;
            m_fontconfig.Wait();
            app.reset();
            qputenv("QT_SCREEN_SCALE_FACTORS", env.screenFactors);
            if (env.dpiScalingOff)
                qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
            app = std::make_unique<QApplication>(count, arguments());
            // Read now; what the program starts keeps the desktop's own scale.
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
            qunsetenv("QT_ENABLE_HIGHDPI_SCALING");
        }
    }
    app->setApplicationName(QString::fromStdString(g_strProductName));
    // The show-splash wish of the command line is only stored: no splash is shown.
    CSplashWnd::EnableSplashScreen(false);
    if (!InitInstance())
        return ExitInstance(1);
    return ExitInstance(app->exec());
}
