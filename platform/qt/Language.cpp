#include "platform/qt/Language.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

QString &translationsFolder()
{
    static QString folder;
    return folder;
}

// Qt's Chinese translation while it is installed; it goes with the application object.
QPointer<QTranslator> &installedTranslator()
{
    static QPointer<QTranslator> translator;
    return translator;
}

// Installing or removing a translator makes the application post a language notice to every
// top-level window, dialogs with a parent included. Our own notice reaches each window once, in
// the order of the switch, so the application's is held back while the translator changes.
class CHoldLanguageNotice : public QObject {
public:
    CHoldLanguageNotice() { QCoreApplication::instance()->installEventFilter(this); }
    ~CHoldLanguageNotice() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        return watched == QCoreApplication::instance() && e->type() == QEvent::LanguageChange;
    }
};

// The locale Qt formats what it shows of itself in: file types from the MIME database, the file
// dialogs' dates and sizes. The interface's language, in the user's own region where the system's
// locale is of that language (the program's Chinese is simplified). The program's own numbers
// never go through a locale: they are formatted in the C locale by the program itself.
QLocale InterfaceLocale(bool chinese)
{
    const QLocale system = QLocale::system();
    if (chinese) {
        const bool simplified = system.language() == QLocale::Chinese && system.script() == QLocale::SimplifiedHanScript;
        return simplified ? system : QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    }
    const bool english = system.language() == QLocale::English || system.language() == QLocale::C;
    return english ? system : QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace

bool SetUiLanguage(bool chinese)
{
    if ((g_bChinese.exchange(chinese ? 1 : 0) != 0) == chinese)
        return false;
    ApplyQtTranslations();
    AnnounceLanguageChange();
    return true;
}

// Declared for tests only (tests/platform/qt/QtTranslationsSeam.h): they read Qt's translation
// from a folder of their own, to see the program without it.
void SetQtTranslationsFolder(const QString &folder) { translationsFolder() = folder; }

bool ApplyQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    QPointer<QTranslator> &installed = installedTranslator();
    const bool chinese = g_bChinese.load() != 0;
    // Set while no thread of Qt's formats anything: the switch comes from the interface thread
    // with no file dialog open (their listing threads end with them).
    const QLocale locale = InterfaceLocale(chinese);
    if (QLocale() != locale)
        QLocale::setDefault(locale);
    if (chinese == !installed.isNull())
        return false;
    const CHoldLanguageNotice hold;
    if (!chinese) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
        return true;
    }
    auto translator = std::make_unique<QTranslator>(app);
    const QString folder = translationsFolder().isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                                          : translationsFolder();
    // Tried again at every switch to Chinese: a missing file leaves Qt's texts English.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}

void AnnounceLanguageChange()
{
    // Windows with a parent (dialogs, popups) hear it from their parent, which passes the event to
    // all its children; sending it to them as well would make them re-read twice. A handler may
    // close or create windows, so the list is taken first and each entry checked before use.
    std::vector<QPointer<QWidget>> roots;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            roots.emplace_back(w);
    }
    for (const QPointer<QWidget> &w : roots) {
        if (w) {
            QEvent e(QEvent::LanguageChange);
            QCoreApplication::sendEvent(w, &e);
        }
    }
}
