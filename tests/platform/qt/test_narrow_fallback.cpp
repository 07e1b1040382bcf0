// The band rows' font on a system without a narrow Latin cut (Liberation 2.x without its narrow
// package): every installed font but the narrow ones, through a fontconfig set-up of this process.

#include "platform/qt/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include "tests/platform/qt/QtTestApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Links every system font file but the narrow cuts into a folder of the private home and points
// fontconfig there, before the application (and with it fontconfig) starts. The system's own
// configuration still applies, with its aliases.
QApplication &appWithoutNarrowFaces()
{
    static const bool ready = [] {
        const char *home = std::getenv("HOME");
        const fs::path root = fs::path(home ? home : "/tmp") / "no-narrow-fonts";
        fs::create_directories(root / "fonts");
        std::error_code ec;
        int n = 0;
        for (auto it = fs::recursive_directory_iterator("/usr/share/fonts", fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!it->is_regular_file() || name.find("Narrow") != std::string::npos)
                continue;
            fs::create_symlink(it->path(), root / "fonts" / (std::to_string(n++) + "-" + name), ec);
        }
        std::ofstream conf(root / "fonts.conf");
        conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
             << "  <dir>" << (root / "fonts").string() << "</dir>\n"
             << "  <cachedir>" << (root / "cache").string() << "</cachedir>\n"
             << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
        conf.close();
        return setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1) == 0;
    }();
    EXPECT_TRUE(ready);
    return QtTestApp();
}

}  // namespace

TEST(NarrowFallback, BandDigitsTakeTheCondensedLatinFaceNotTheChineseOne)
{
    appWithoutNarrowFaces();
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.contains(QStringLiteral("Liberation Sans Narrow")));
    ASSERT_TRUE(families.contains(QStringLiteral("Liberation Sans")));
    ASSERT_TRUE(families.contains(QStringLiteral("WenQuanYi Micro Hei")));

    // The band rows' font, as the output page makes it.
    const QFont band = MakeFont(QStringLiteral("Arial Narrow"), 12);
    EXPECT_EQ(QFontInfo(band).family().toStdString(), "Liberation Sans");
    EXPECT_EQ(MapFontFace(QStringLiteral("Arial Narrow")).toStdString(), "Liberation Sans");
    EXPECT_EQ(band.families().back().toStdString(), "WenQuanYi Micro Hei");
    // Five digits fit the band edit's 26 pixels, as in the narrow cut.
    EXPECT_LE(QFontMetricsF(band).horizontalAdvance(QStringLiteral("20000")), 26.0) << band.pixelSize() << " px";

    // A font named by face alone (no width) still gets a Latin face for its digits.
    RegisterFontSubstitutions();
    QFont named(QStringLiteral("Arial Narrow"));
    named.setPixelSize(band.pixelSize());
    EXPECT_EQ(QFontInfo(named).family().toStdString(), "Liberation Sans");
}
