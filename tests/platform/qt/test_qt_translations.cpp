// Qt's own texts (an edit's standard menu, the standard dialog buttons) follow the interface
// language: Chinese with Qt's Chinese translation, English without it or when it is missing.

#include "platform/qt/Language.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/platform/qt/QtTranslationsSeam.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures: the texts as UTF-8.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

struct LanguageGuard {
    LanguageGuard()
    {
        QtTestApp();
        g_bChinese.store(0);
        ApplyQtTranslations();
    }
    ~LanguageGuard()
    {
        SetQtTranslationsFolder(QString());
        g_bChinese.store(0);
        ApplyQtTranslations();
    }
};

// The texts of a line edit's standard menu, without their shortcuts.
QStringList editMenuTexts()
{
    QLineEdit edit(QStringLiteral("20000"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *a : menu->actions()) {
        if (!a->isSeparator())
            texts << a->text().section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

QStringList buttonTexts(const QDialogButtonBox &box)
{
    return {box.button(QDialogButtonBox::Ok)->text(), box.button(QDialogButtonBox::Cancel)->text()};
}

// Counts the language notices a window hears.
class CountingWidget : public QWidget {
public:
    int notices = 0;

protected:
    void changeEvent(QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            ++notices;
        QWidget::changeEvent(e);
    }
};

const QStringList kEnglishMenu = {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"};

}  // namespace

TEST(QtTranslations, EditMenuAndStandardButtonsFollowTheLanguage)
{
    LanguageGuard guard;
    CountingWidget window;
    auto *openBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &window);
    window.show();
    EXPECT_EQ(editMenuTexts(), kEnglishMenu);
    EXPECT_EQ(buttonTexts(*openBox), QStringList({"OK", "Cancel"}));

    ASSERT_TRUE(SetUiLanguage(true));
    const QStringList chineseMenu = {"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"};
    EXPECT_EQ(editMenuTexts(), chineseMenu);
    // A box open across the switch re-reads its buttons; a new one is made in Chinese.
    EXPECT_EQ(buttonTexts(*openBox), QStringList({"确定", "取消"}));
    const QDialogButtonBox newBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttonTexts(newBox), QStringList({"确定", "取消"}));
    QMessageBox question(QMessageBox::Question, QString(), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(question.button(QMessageBox::Yes)->text(), QStringLiteral("是(&Y)"));
    EXPECT_EQ(question.button(QMessageBox::No)->text(), QStringLiteral("否(&N)"));

    ASSERT_TRUE(SetUiLanguage(false));
    EXPECT_EQ(editMenuTexts(), kEnglishMenu);
    EXPECT_EQ(buttonTexts(*openBox), QStringList({"OK", "Cancel"}));

    // Each switch reached the window once: changing Qt's translation adds no notice of its own.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.notices, 2);
}

TEST(QtTranslations, StartUpInChineseTranslatesQtTexts)
{
    LanguageGuard guard;
    // The session's language is set before any window; the start-up applies it to Qt's texts.
    g_bChinese.store(1);
    EXPECT_TRUE(ApplyQtTranslations());
    EXPECT_EQ(editMenuTexts().value(0), QStringLiteral("撤消(&U)"));
    EXPECT_FALSE(ApplyQtTranslations());  // already in step
}

TEST(QtTranslations, MissingTranslationLeavesQtTextsEnglish)
{
    LanguageGuard guard;
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    SetQtTranslationsFolder(empty.path());
    CountingWidget window;

    ASSERT_TRUE(SetUiLanguage(true));
    EXPECT_EQ(QTr(StrId::Prompt), QStringLiteral("提示"));  // the program's own texts switch
    EXPECT_EQ(window.notices, 1);
    EXPECT_EQ(editMenuTexts(), kEnglishMenu);
    EXPECT_EQ(buttonTexts(QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)),
              QStringList({"OK", "Cancel"}));
    ASSERT_TRUE(SetUiLanguage(false));
    EXPECT_EQ(window.notices, 2);
}
