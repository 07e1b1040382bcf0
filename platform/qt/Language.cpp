#include "platform/qt/Language.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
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

}  // namespace

bool SetUiLanguage(bool chinese)
{
    if ((g_bChinese.exchange(chinese ? 1 : 0) != 0) == chinese)
        return false;
    ApplyQtTranslations();
    AnnounceLanguageChange();
    return true;
}

void SetQtTranslationsFolder(const QString &folder) { translationsFolder() = folder; }

bool ApplyQtTranslations()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    QPointer<QTranslator> &installed = installedTranslator();
    const bool chinese = g_bChinese.load() != 0;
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
