#include "app/VRX530Doc.h"

#include "model/InitGlobalData.h"
#include "platform/GlobalData.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(VRX530Doc, SavesAndLoadsEveryFileKindThroughTheTree)
{
    InitGlobalData();
    CVRX530Doc doc;
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "");
    EXPECT_EQ(doc.GetKTVData(), &doc.GetData());

    const auto dir = ScratchDir("vrx530_doc");
    struct Case { CVRX530Doc::FileKind kind; const char *file; std::uintmax_t size; };
    const Case cases[] = {
        {CVRX530Doc::FileKind::Preset, "a.qxds", 4409},
        {CVRX530Doc::FileKind::AllPresets, "a.qxda", 30787},
        {CVRX530Doc::FileKind::OutputMap, "a.lygc", 84},
        {CVRX530Doc::FileKind::Mode, "a.mode", 27},
    };
    doc.GetData().GetOut(1)->SetDelay(480);
    for (const auto &c : cases) {
        const auto path = (dir / c.file).string();
        ASSERT_TRUE(doc.SaveFile(c.kind, path)) << c.file;
        EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.file;
    }

    doc.GetData().GetOut(1)->SetDelay(0);
    ASSERT_TRUE(doc.LoadFile(CVRX530Doc::FileKind::Preset, (dir / "a.qxds").string()));
    EXPECT_EQ(doc.GetData().GetOut(1)->GetDelay(), 480);
    for (const auto &c : cases)
        EXPECT_TRUE(doc.LoadFile(c.kind, (dir / c.file).string())) << c.file;
}

TEST(VRX530Doc, ShortOrMissingFilesAreRefusedAndChangeNothing)
{
    InitGlobalData();
    CVRX530Doc doc;
    const auto dir = ScratchDir("vrx530_doc");
    const auto good = (dir / "good.qxds").string();
    doc.GetData().GetOut(0)->SetGain(100);
    ASSERT_TRUE(doc.SaveFile(CVRX530Doc::FileKind::Preset, good));

    // The same file cut after 1,000 bytes.
    const auto cut = (dir / "cut.qxds").string();
    {
        std::ifstream in(good, std::ios::binary);
        std::vector<char> bytes(1000);
        in.read(bytes.data(), bytes.size());
        std::ofstream(cut, std::ios::binary).write(bytes.data(), bytes.size());
    }
    doc.GetData().GetOut(0)->SetGain(555);
    std::vector<std::uint8_t> before;
    {
        std::lock_guard lock(g_csImage);
        before.assign(g_CurImage.bytes.begin(), g_CurImage.bytes.end());
    }
    EXPECT_FALSE(doc.LoadFile(CVRX530Doc::FileKind::Preset, cut));
    EXPECT_FALSE(doc.LoadFile(CVRX530Doc::FileKind::Preset, (dir / "none.qxds").string()));
    // An all-presets load of a one-preset file is a wrong magic.
    EXPECT_FALSE(doc.LoadFile(CVRX530Doc::FileKind::AllPresets, good));
    // A FIFO is refused at once, never waited on; so is the kernel log, whose reads wait for
    // messages (readable by root only).
    const auto fifo = dir / "fifo.qxds";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(doc.LoadFile(CVRX530Doc::FileKind::Preset, fifo.string()));
    if (::access("/proc/kmsg", R_OK) == 0) {
        EXPECT_FALSE(doc.LoadFile(CVRX530Doc::FileKind::Preset, "/proc/kmsg"));
    }
    EXPECT_EQ(doc.GetData().GetOut(0)->GetGain(), 555);
    {
        std::lock_guard lock(g_csImage);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), g_CurImage.bytes.begin()));
    }
    // A save into a folder that does not exist fails and leaves nothing behind.
    EXPECT_FALSE(doc.SaveFile(CVRX530Doc::FileKind::Preset, (dir / "missing" / "x.qxds").string()));
    // The link lock is free again after every refusal (asked from another thread, since it is
    // re-entrant).
    const bool free = std::async(std::launch::async, [] {
                          if (!g_csLink.try_lock())
                              return false;
                          g_csLink.unlock();
                          return true;
                      }).get();
    EXPECT_TRUE(free);
}

// A file longer than its format loads and its extra bytes are ignored, whatever their number:
// only the format's bytes are read, so even a 1 GiB file (sparse here) neither is refused nor
// costs its size in memory. A file one byte short is refused and changes nothing.
TEST(VRX530Doc, FilesLongerThanTheirFormatLoadAndShorterOnesAreRefused)
{
    InitGlobalData();
    CVRX530Doc doc;
    const auto dir = ScratchDir("vrx530_doc") / "lengths";
    std::filesystem::create_directories(dir);
    const struct {
        CVRX530Doc::FileKind kind;
        const char *file;
        std::uintmax_t size;
    } kinds[] = {
        {CVRX530Doc::FileKind::Preset, "p.qxds", kPresetFileBytes},
        {CVRX530Doc::FileKind::AllPresets, "p.qxda", kAllPresetsFileBytes},
        {CVRX530Doc::FileKind::OutputMap, "p.lygc", kOutputMapFileBytes},
        {CVRX530Doc::FileKind::Mode, "p.mode", kModeFileBytes},
    };
    constexpr std::uintmax_t kGiB = 1ull << 30;
    const struct {
        const char *name;
        std::intmax_t extra;  // bytes after the format; negative: cut short
        bool sparse;  // the file made 1 GiB long with a hole
    } lengths[] = {
        {"exact", 0, false},        {"+100", 100, false},        {"+64 KiB + 1", 65537, false},
        {"+8 MiB", 8 << 20, false}, {"1 GiB, sparse", 0, true}, {"one byte short", -1, false},
    };
    for (const auto &k : kinds) {
        const auto good = (dir / k.file).string();
        doc.GetData().GetOut(1)->SetDelay(480);
        ASSERT_TRUE(doc.SaveFile(k.kind, good)) << k.file;
        for (const auto &l : lengths) {
            const auto path = (dir / (std::string("x") + k.file)).string();
            std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
            if (l.sparse) {
                std::filesystem::resize_file(path, kGiB);
            } else if (l.extra < 0) {
                std::filesystem::resize_file(path, k.size - 1);
            } else {
                std::ofstream(path, std::ios::binary | std::ios::app)
                    << std::string(static_cast<std::size_t>(l.extra), '\xA5');
            }
            const bool loads = l.extra >= 0;
            doc.GetData().GetOut(1)->SetDelay(7);
            rusage before {};
            ::getrusage(RUSAGE_SELF, &before);
            EXPECT_EQ(doc.LoadFile(k.kind, path), loads) << k.file << " " << l.name;
            rusage after {};
            ::getrusage(RUSAGE_SELF, &after);
            EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << k.file << " " << l.name << ": peak KiB";
            // The one-preset and all-presets files carry the outputs; a refused file changes nothing.
            const bool carriesOutputs =
                k.kind == CVRX530Doc::FileKind::Preset || k.kind == CVRX530Doc::FileKind::AllPresets;
            EXPECT_EQ(doc.GetData().GetOut(1)->GetDelay(), loads && carriesOutputs ? 480 : 7)
                << k.file << " " << l.name;
            std::filesystem::remove(path);
        }
    }
}

}  // namespace
