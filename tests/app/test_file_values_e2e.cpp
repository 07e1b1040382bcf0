// Values a preset file or the device brings beyond what a page's controls can set (a band gain of
// -20 dB where the band rows take +-12 dB, a mix level above 100, an input level above 0 dB): the
// program accepts them as they are, the device gets them unchanged, and the screen shows what the
// device has, its sliders at their ends, without a message box. Values beyond the program's own
// ranges (a gain above 0 dB, a delay above 20 ms, frequencies beyond 20..20000 Hz) stay on the
// device through edits of other fields; a file's are limited to the ranges when it is loaded.
#include "tests/app/ConnectedViewFixture.h"
#include "tests/support/WhenModal.h"

#include "app/MixInPutCom.h"
#include "app/ProgramDlg.h"
#include "app/ViewMenus.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/PresetFiles.h"
#include "model/SpeakerType.h"
#include "panels/level/LevelDelayDlg.h"
#include "panels/level/LevelPageTables.h"
#include "panels/output/CFStatic.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"
#include "panels/output/ReMap_Dlg.h"
#include "tests/support/Deadline.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t OutAt(int c, int item)
{
    return DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize + std::size_t(item) * DeviceImage::kItemSize;
}

constexpr int kMusicBasicItem = 31;  // a music input's switch, polarity, delay and gain

constexpr std::size_t MusicAt(int c, int item)
{
    return DeviceImage::kMusicOffset + std::size_t(c) * DeviceImage::kMusicSize + std::size_t(item) * DeviceImage::kItemSize;
}

void Put16(std::uint8_t *p, int v)
{
    p[0] = std::uint8_t(v & 0xFF);
    p[1] = std::uint8_t((v >> 8) & 0xFF);
}

// Every band of every output at gain code `code`, in an image.
template <class Image>
void SetAllOutputBandGains(Image &img, int code)
{
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < CKTV_OutData::kBands; ++i)
            Put16(&img[OutAt(c, i) + 2], code + 400);
}

struct FileValuesE2E : ConnectedView {
    fs::path dir;

    void SetUp() override
    {
        ConnectedView::SetUp();
        const char *home = std::getenv("HOME");  // the test's own empty folder
        dir = fs::path(home ? home : "/tmp") / "files";
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        ConnectedView::TearDown();
        ResetSpeakerTypeStates();  // files bring speaker types
    }

    // The image the program holds now, as a file would carry it.
    static FileImage CurrentImage()
    {
        std::lock_guard lock(g_csImage);
        FileImage img{};
        std::copy(g_CurImage.bytes.begin(), g_CurImage.bytes.end(), img.begin());
        return img;
    }
    void Write(const std::string &name, const std::vector<std::uint8_t> &bytes) const
    {
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The Data menu's load command, the file chosen in its dialog as a user does.
    void Load(int command, const std::string &name)
    {
        WhenModal<QFileDialog> pick([&](QFileDialog *d) {
            d->setDirectory(QString::fromStdString(dir.string()));
            if (auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                edit->setText(QString::fromStdString(name));
            // Accepted with the typed name; the dialog's own check would wait for its listing.
            static_cast<QDialog *>(d)->done(QDialog::Accepted);
        });
        dev.ClearRequests();
        view->OnViewCommand(command);
    }
    // Connect is clicked twice: the link closes, opens again and the device is read.
    void Reconnect()
    {
        view->Controller().OnConnectButton();
        ASSERT_TRUE(WaitUntil([] { return !g_bDeviceOnline.load(); }, kTestDeadlineMs));
        view->Controller().OnConnectButton();
        ASSERT_NO_FATAL_FAILURE(WaitForConnectionRead());
    }
    // The device holds the outputs as the program's image has them and nothing is left to send.
    bool DeviceHasTheOutputs()
    {
        return WaitForDevice([&](const zksim::Device &d) {
            const zksim::Image img = d.CurrentImage();
            std::lock_guard link(g_csLink);
            std::lock_guard lock(g_csImage);
            return !g_bTransferring.load() && view->Command().GetCount() <= 1 &&
                   std::equal(img.begin() + DeviceImage::kOutOffset, img.end(),
                              g_CurImage.bytes.begin() + DeviceImage::kOutOffset);
        });
    }
    COutputDlg &Page() { return *view->OutputPage(); }
};

// An all-presets file whose presets are all `current`, with the system values a load accepts.
AllPresetsFileData AllPresetsOf(const FileImage &current)
{
    AllPresetsFileData all;
    all.current = current;
    for (auto &p : all.presets)
        p = current;
    all.sys.masterVolume = 40;
    all.sys.masterOn = 1;
    all.sys.inputSource = all.sys.inputSourceAgain = std::uint8_t(g_nInputSource.load());
    all.sys.noiseParamSec = kFileMinNoiseSeconds;
    return all;
}

// The gain code of band i of output c as the device holds it (a neutral band's word is 0 dB).
int DeviceGainCode(const zksim::Image &img, int c, int i)
{
    return EqBandPacket::FromBytes(&img[OutAt(c, i)]).GainWord() - 400;
}

TEST_F(FileValuesE2E, BandGainsBeyondTheBandRowsShowAsTheDeviceHasThemWithoutAMessage)
{
    struct Case {
        const char *what;
        std::function<void()> bring;
        bool fileBytesOnDevice;  // every output byte the device holds is the file's
        std::vector<std::uint8_t> file;
    };
    std::vector<Case> cases;
    {
        FileImage img = CurrentImage();
        SetAllOutputBandGains(img, 0);  // -20 dB: in the model's range, below the rows' -12 dB
        cases.push_back({"a one-preset file at -20 dB", [&] { Load(ViewCmd::LoadPresetFile, "low.qxds"); }, true,
                         EncodePresetFile(img)});
        Write("low.qxds", cases.back().file);
    }
    {
        FileImage img = CurrentImage();
        SetAllOutputBandGains(img, 400);  // +20 dB
        AllPresetsFileData all = AllPresetsOf(img);
        for (int o = 0; o < 8; ++o)  // the speaker types the outputs hold, which the load restores
            all.sys.speakerTypes[std::size_t(o)] = all.current[OutAt(o, CKTV_OutData::kBasicItem) + 7];
        cases.push_back({"an all-presets file at +20 dB", [&] { Load(ViewCmd::LoadAllPresets, "high.qxda"); }, true,
                         EncodeAllPresetsFile(all)});
        Write("high.qxda", cases.back().file);
    }
    {
        // The right magic, then random bytes.
        std::vector<std::uint8_t> bytes = EncodePresetFile(FileImage{});
        std::mt19937 random(33);
        for (std::size_t k = 1 + kPresetFileMagic.size(); k < bytes.size(); ++k)
            bytes[k] = std::uint8_t(random());
        Write("damaged.qxds", bytes);
        cases.push_back({"a damaged file", [&] { Load(ViewCmd::LoadPresetFile, "damaged.qxds"); }, false, {}});
    }
    {
        // The right magic, then a gibibyte of zeros that takes no room on disk.
        std::vector<std::uint8_t> magic;
        AppendArchiveString(magic, kPresetFileMagic);
        Write("zeros.qxds", magic);
        fs::resize_file(dir / "zeros.qxds", std::uintmax_t(1) << 30);
        cases.push_back({"a 1 GiB file of zeros", [&] { Load(ViewCmd::LoadPresetFile, "zeros.qxds"); }, false, {}});
    }
    cases.push_back({"a connection read of a device at -20 dB",
                     [&] {
                         zksim::Image img = dev.CurrentImage();
                         SetAllOutputBandGains(img, 0);
                         dev.SetCurrentImage(img);
                         Reconnect();
                     },
                     false, {}});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        c.bring();
        ASSERT_TRUE(DeviceHasTheOutputs());
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
        const zksim::Image device = dev.CurrentImage();
        if (c.fileBytesOnDevice) {
            // The current image ends the one-preset file and comes before the 23 system bytes of
            // the all-presets file.
            const std::size_t current = c.file.size() - kFileImageBytes - (c.file.size() == kPresetFileBytes ? 0 : 23);
            EXPECT_TRUE(std::equal(device.begin() + DeviceImage::kOutOffset, device.end(),
                                   c.file.begin() + std::ptrdiff_t(current + DeviceImage::kOutOffset)))
                << "the device holds the file's outputs byte for byte";
        }
        // The selected output's band rows read what the device plays; beyond +-12 dB the slider
        // stands at its end and still gives the band's own gain back.
        const int sel = g_nSelOutput.load();
        for (int i = 0; i < CKTV_OutData::kBands; ++i) {
            const int code = DeviceGainCode(device, sel, i);
            EXPECT_EQ(Page().GainEdit(i)->text(), QString::asprintf("%0.1f", code * 0.1 - 20.0)) << "band " << i;
            EXPECT_EQ(Page().BandSlider(i)->ThumbPos(), std::clamp(320 - code, 0, 240)) << "band " << i;
            EXPECT_EQ(Page().BandSlider(i)->GetInvertedPos(), code) << "band " << i;
        }
    }

    // A click on a slider at its end and on the gain edit change nothing: the device keeps -20 dB.
    const int sel = g_nSelOutput.load();
    ASSERT_EQ(DeviceGainCode(dev.CurrentImage(), sel, 4), 0);
    CBitmapSlider *slider = Page().BandSlider(4);
    const QPoint end(slider->width() / 2, slider->Track().PosToPixel(240));
    QTest::mouseClick(slider, Qt::LeftButton, {}, end);
    QTest::mouseClick(Page().GainEdit(4), Qt::LeftButton);
    QTest::keyClick(Page().GainEdit(4), Qt::Key_Down);  // the arrow further out keeps the value too
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->GetOut(sel)->GetBand(4)->GetGainCode(), 0);
    EXPECT_EQ(Page().GainEdit(4)->text(), QStringLiteral("-20.0"));
    // The arrow into the range steps to the row's end, and the device follows.
    QTest::keyClick(Page().GainEdit(4), Qt::Key_Up);
    EXPECT_EQ(Page().GainEdit(4)->text(), QStringLiteral("-12.0"));
    EXPECT_TRUE(WaitForDevice([&](const zksim::Device &d) { return DeviceGainCode(d.CurrentImage(), sel, 4) == 80; }));
    EXPECT_TRUE(boxes.Shown().empty());
}

// The level page and the mixer after an all-presets file whose input level and mix level are
// beyond their controls (a file's inputs stay in the program; its outputs go to the device), and
// a master volume the device reports beyond the master faders.
TEST_F(FileValuesE2E, LevelsBeyondTheFadersShowAsTheyAreWithoutAMessage)
{
    using namespace levelpage;
    FileImage img = CurrentImage();
    Put16(&img[MusicAt(0, kMusicBasicItem) + 6], 1000);  // +40 dB
    img[OutAt(0, CKTV_OutData::kGroup33Item) + 0] = 150;  // LINE1 of output 1
    const AllPresetsFileData all = AllPresetsOf(img);
    Write("levels.qxda", EncodeAllPresetsFile(all));
    Load(ViewCmd::LoadAllPresets, "levels.qxda");
    // The device gets the file's outputs, the mix level included; the inputs stay the program's.
    ASSERT_TRUE(WaitForDevice([&](const zksim::Device &d) { return d.CurrentImage()[OutAt(0, CKTV_OutData::kGroup33Item)] == 150; }));
    ASSERT_EQ(doc->GetMusicIn(0)->GetGain(), 1000);

    // The device comes to report a master volume of 200 (+140 dB), which no fader reaches.
    std::array<std::uint8_t, 8> volume = dev.SysBlock(5);
    volume[0] = 200;
    volume[1] = 0;
    dev.SetSysBlock(5, volume);
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    ASSERT_EQ(int(g_nMasterVolume), 200);
    EXPECT_EQ(Page().MasterStrip()->VolumeEdit()->text(), QStringLiteral("140.0dB"));
    EXPECT_EQ(Page().MasterStrip()->Fader()->ThumbPos(), 0);

    auto *button = qobject_cast<QAbstractButton *>(Page().Control(COutputDlg::IDC_VOLUME_PAGE));
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_TRUE(WaitUntil([&] { return view->LevelPage() && view->LevelPage()->isVisible(); }, kTestDeadlineMs));
    CLevel_Delay_Dlg &level = *view->LevelPage();
    const struct {
        const char *what;
        int edit, fader;
        const char *text;
        int thumb, value;
    } rows[] = {
        {"master", IDC_MASTER_EDIT, IDC_MASTER_FADER, "140dB", 0, 200},
        {"input 1", IDC_INPUT_EDIT, IDC_INPUT_FADER, "40.0dB", 0, 1000},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(level.Edit(r.edit)->text(), QString::fromUtf8(r.text)) << r.what;
        EXPECT_EQ(level.Fader(r.fader)->ThumbPos(), r.thumb) << r.what;
        EXPECT_EQ(level.Fader(r.fader)->GetInvertedPos(), r.value) << r.what;
    }
    // A click on the master fader's thumb at its end leaves the volume as it is.
    CBitmapSlider *master = level.Fader(IDC_MASTER_FADER);
    QTest::mouseClick(master, Qt::LeftButton, {}, QPoint(master->width() / 2, master->Track().PosToPixel(0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(int(g_nMasterVolume), 200);

    bool seen = false;
    WhenModal<CMixInPutCom> mixer([&](CMixInPutCom *m) {
        CReMap_Dlg *panel = m->Panel(0);
        EXPECT_EQ(panel->Edit(1)->text(), QStringLiteral("150"));
        EXPECT_EQ(panel->Slider(1)->ThumbPos(), 100);
        EXPECT_EQ(panel->Slider(1)->GetPos(), 150);
        seen = true;
        m->close();
    });
    QTest::mouseClick(static_cast<QAbstractButton *>(view->Control(CVRX530View::IDC_MIXER)), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return seen && view->Mixer() && !view->Mixer()->isVisible(); }, kTestDeadlineMs));
    EXPECT_EQ(doc->GetOut(0)->GetGroup33Byte(0), 150);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

using Item = std::array<std::uint8_t, 8>;

// Item `item` of output c in an image.
template <class Image>
Item ItemOf(const Image &img, int c, int item)
{
    Item out{};
    std::copy_n(img.begin() + std::ptrdiff_t(OutAt(c, item)), out.size(), out.begin());
    return out;
}

// Values beyond the program's own ranges, as a device may hold them: CH2 at +10 dB (gain code
// 700), CH3 at 25 ms (delay 1200), CH4's crossovers at 10 Hz and 25 kHz, and two bands of CH1: one
// at 10 Hz and -30 dB, one at 25 kHz and +30 dB with a bandwidth beyond the Q table.
constexpr int kLowBand = 2, kHighBand = 28;

template <class Image>
void PutValuesBeyondTheRanges(Image &img)
{
    Put16(&img[OutAt(1, CKTV_OutData::kBasicItem) + 2], 700);
    Put16(&img[OutAt(2, CKTV_OutData::kBasicItem) + 4], 1200);
    Put16(&img[OutAt(3, CKTV_OutData::kCrossoverItem)], 10);
    Put16(&img[OutAt(3, CKTV_OutData::kCrossoverItem) + 4], 25000);
    Put16(&img[OutAt(0, kLowBand)], 10);
    Put16(&img[OutAt(0, kLowBand) + 2], 300);
    Put16(&img[OutAt(0, kHighBand)], 25000);
    Put16(&img[OutAt(0, kHighBand) + 2], 900);
    Put16(&img[OutAt(0, kHighBand) + 4], 400);
}

struct BeyondTheRangesE2E : FileValuesE2E {
    static std::string Text(const CNumEdit *edit) { return edit->text().toStdString(); }
    Item DeviceItem(int c, int item) const { return ItemOf(dev.CurrentImage(), c, item); }
    // A click on output c's channel button, as a user selects an output.
    void Select(int c)
    {
        QTest::mouseClick(Page().Strip(c)->ChannelButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return g_nSelOutput.load() == c; }, kTestDeadlineMs));
        QCoreApplication::processEvents();
    }
    // No change of output c is left for the scheduler to take (a frequency may go out in several
    // frames, one octave at a time).
    bool NothingPending(int c)
    {
        const CKTV_OutData &o = *doc->GetOut(c);
        for (int i = 0; i < o.GetCount(); ++i)
            if (o.GetBand(i)->GetChanged())
                return false;
        return !o.GetBasicChanged() && !o.GetLimitChanged();
    }
    // Runs a user's edit of bytes [first, last) of item `item` of output c and waits until the
    // device has all of it. Every write of that item the device received meanwhile carries the
    // other bytes as the device held them.
    void EditOnly(int c, int item, int first, int last, const std::function<void()> &edit)
    {
        const Item before = DeviceItem(c, item);
        const std::size_t from = dev.RequestCount();
        edit();
        ASSERT_TRUE(WaitForDevice([&](const zksim::Device &d) {
            return !std::equal(before.begin() + first, before.begin() + last, ItemOf(d.CurrentImage(), c, item).begin() + first) &&
                   NothingPending(c);
        }));
        ASSERT_TRUE(DeviceHasTheOutputs());
        const std::vector<zksim::Frame> frames = dev.Requests();
        int writes = 0;
        for (std::size_t k = from; k < frames.size(); ++k) {
            const zksim::Frame &f = frames[k];
            if (f.cmd != CMD_WRITE || f.type != OBJ_OUTPUT || f.channel != c || f.param != item)
                continue;
            ++writes;
            ASSERT_EQ(f.payload.size(), before.size());
            for (int b = 0; b < int(before.size()); ++b) {
                if (b < first || b >= last) {
                    EXPECT_EQ(int(f.payload[std::size_t(b)]), int(before[std::size_t(b)]))
                        << "byte " << b << " of write " << writes;
                }
            }
        }
        EXPECT_GT(writes, 0);
    }
};

// The device's values beyond the ranges, read at connection or recalled with a machine preset,
// show as they are and survive every edit of another field; a file's are limited to the ranges
// when it loads, so the screen and the device agree, at both ends of each range.
TEST_F(BeyondTheRangesE2E, ValuesBeyondTheRangesStayOnTheDeviceThroughEditsOfOtherFields)
{
    constexpr int kPreset = 4;
    const struct {
        const char *what;
        bool limited;  // a file: the device and the screen get the values limited to the ranges
        std::function<void(const zksim::Image &)> bring;
    } cases[] = {
        {"a connection read", false,
         [&](const zksim::Image &img) {
             dev.SetCurrentImage(img);
             Reconnect();
         }},
        {"a machine preset recalled", false,
         [&](const zksim::Image &img) {
             dev.SetPresetImage(kPreset, img);
             WhenModal<CProgramDlg> dialog([&](CProgramDlg *d) {
                 d->Grid().SetFocusCell(kPreset, 1);
                 d->ActionButton()->click();
                 // The transfer popup keeps the dialog disabled until the preset is read.
                 EXPECT_TRUE(WaitUntil([&] { return dev.CurrentPreset() == kPreset && !g_bTransferring.load() && d->isEnabled(); }, kTestDeadlineMs));
                 d->CancelButton()->click();
             });
             view->OnViewCommand(ViewCmd::LoadMachinePreset);
             WaitForConnectionRead();
         }},
        {"a one-preset file", true,
         [&](const zksim::Image &img) {
             FileImage file{};
             std::copy(img.begin(), img.end(), file.begin());
             Write("beyond.qxds", EncodePresetFile(file));
             Load(ViewCmd::LoadPresetFile, "beyond.qxds");
             WaitForConnectionRead();  // the push to the device ends as a read does
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        zksim::Image img = dev.CurrentImage();
        PutValuesBeyondTheRanges(img);
        c.bring(img);
        ASSERT_TRUE(DeviceHasTheOutputs());
        FileImage held{};
        std::copy(img.begin(), img.end(), held.begin());
        if (c.limited)
            ClampImageValues(held);
        const zksim::Image device = dev.CurrentImage();
        EXPECT_TRUE(std::equal(device.begin() + DeviceImage::kOutOffset, device.end(), held.begin() + DeviceImage::kOutOffset))
            << "the device keeps its values (or holds the file's, limited)";
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;

        const bool lim = c.limited;
        ASSERT_NO_FATAL_FAILURE(Select(0));
        EXPECT_EQ(Text(Page().Strip(1)->GainEdit()), lim ? "0.0dB" : "10.0dB");
        EXPECT_EQ(Text(Page().Strip(2)->DelayEdit()), lim ? "20.000" : "25.000");
        EXPECT_EQ(Text(Page().FreqEdit(kLowBand)), lim ? "20" : "10");
        EXPECT_EQ(Text(Page().GainEdit(kLowBand)), lim ? "-20.0" : "-30.0");
        EXPECT_EQ(Text(Page().FreqEdit(kHighBand)), lim ? "20000" : "25000");
        EXPECT_EQ(Text(Page().GainEdit(kHighBand)), lim ? "20.0" : "30.0");
        EXPECT_EQ(Text(Page().QEdit(kHighBand)), lim ? "0.404" : "0.261");  // 3 and 4.05 octaves

        // A band's Q: the band's frequency and gain go back as the device has them.
        for (int band : {kLowBand, kHighBand}) {
            const QString q = doc->GetOut(0)->GetBand(band)->GetBandwidthIndex() == 95 ? "2.515" : "1.414";
            ASSERT_NO_FATAL_FAILURE(EditOnly(0, band, 4, 6, [&] { TypeInto(Page().QEdit(band), q); }));
        }
        // Clicks into the strip's gain and delay edits (each tells the page), then on its polarity
        // button: the gain and the delay of the item go back unchanged.
        for (int o : {1, 2})
            ASSERT_NO_FATAL_FAILURE(EditOnly(o, CKTV_OutData::kBasicItem, 1, 2, [&] {
                QTest::mouseClick(Page().Strip(o)->GainEdit(), Qt::LeftButton);
                QTest::mouseClick(Page().Strip(o)->DelayEdit(), Qt::LeftButton);
                QTest::mouseClick(Page().Strip(o)->PhaseButton(), Qt::LeftButton);
            }));

        ASSERT_NO_FATAL_FAILURE(Select(3));
        EXPECT_EQ(Text(Page().HpfFreqEdit()), lim ? "20Hz" : "10Hz");
        EXPECT_EQ(Text(Page().LpfFreqEdit()), lim ? "20000Hz" : "25000Hz");
        // A new high-pass slope, then the low-pass marker dragged to the left on the graph: the
        // other frequency goes back as the device has it.
        const int slope = (DeviceItem(3, CKTV_OutData::kCrossoverItem)[3] + 1) % CFilter::kSlopeOff;
        ASSERT_NO_FATAL_FAILURE(EditOnly(3, CKTV_OutData::kCrossoverItem, 3, 4, [&] { PickFromList(Page().HpfSlopeList(), slope); }));
        ASSERT_NO_FATAL_FAILURE(EditOnly(3, CKTV_OutData::kCrossoverItem, 4, 6, [&] {
            CCFStatic &graph = *Page().Graph();
            const CRect r = doc->GetOut(3)->GetLpf()->GetMarkerRect();
            const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2), to = from + QPoint(-80, 0);
            QTest::mouseMove(&graph, from);
            QTest::mousePress(&graph, Qt::LeftButton, {}, from);
            for (int k = 1; k <= 5; ++k)
                QTest::mouseMove(&graph, from + (to - from) * k / 5);
            QTest::mouseRelease(&graph, Qt::LeftButton, {}, to);
        }));
        EXPECT_EQ(Text(Page().HpfFreqEdit()), lim ? "20Hz" : "10Hz");
        EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
    }
}

// A high-pass typed above a low-pass the device holds below 20 Hz stops at the low-pass, as it
// stops at any low-pass, without a range message; the low-pass goes back as the device has it.
TEST_F(BeyondTheRangesE2E, ATypedHighPassStopsAtALowPassBelowTheRange)
{
    zksim::Image img = dev.CurrentImage();
    Put16(&img[OutAt(4, CKTV_OutData::kCrossoverItem)], 5);
    Put16(&img[OutAt(4, CKTV_OutData::kCrossoverItem) + 4], 10);
    dev.SetCurrentImage(img);
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    ASSERT_NO_FATAL_FAILURE(Select(4));
    ASSERT_EQ(Text(Page().LpfFreqEdit()), "10Hz");
    ASSERT_NO_FATAL_FAILURE(EditOnly(4, CKTV_OutData::kCrossoverItem, 0, 2, [&] { TypeInto(Page().HpfFreqEdit(), "1000"); }));
    EXPECT_EQ(CrossoverRecord::FromBytes(DeviceItem(4, CKTV_OutData::kCrossoverItem).data()).highFreq, 10);
    EXPECT_EQ(Text(Page().HpfFreqEdit()), "10Hz");
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

}  // namespace
