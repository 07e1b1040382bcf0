// Every numeric edit that writes to the device, as a user meets it on a device that holds values
// beyond the program's own ranges (gains above 0 dB, delays beyond 20 ms, crossovers below 20 Hz
// on tweeter and other outputs, a bandwidth beyond the Q table, levels above the faders' ends):
// the edit shows what the device holds, a click into it and Escape write nothing, and a click,
// a typed value and Return write exactly that value. The frames the simulated device receives
// are the test's evidence.
#include "tests/app/ConnectedViewFixture.h"

#include "app/InputPageDlg.h"
#include "app/MixInPutCom.h"
#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/ListCtrlCl.h"
#include "controls/NumEdit.h"
#include "model/DataDefine.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerType.h"
#include "panels/input/Adv_Seting.h"
#include "panels/input/CurSYSDlg.h"
#include "panels/input/HiLevelMixing.h"
#include "panels/input/InPutDlg.h"
#include "panels/input/InputNoise.h"
#include "panels/level/LevelDelayDlg.h"
#include "panels/level/LevelPageTables.h"
#include "panels/output/GainDlg.h"
#include "panels/output/OutRoute_Dlg.h"
#include "panels/output/OutputDlg.h"
#include "panels/output/ReMap_Dlg.h"
#include "tests/support/Deadline.h"

#include <QAbstractButton>
#include <QTimer>
#include <QWheelEvent>

#include <functional>
#include <optional>
#include <string>

namespace {

using Item = std::array<std::uint8_t, 8>;

constexpr int kMusicBasicItem = 31;  // a music input's switch, polarity, delay and gain
constexpr int kMusicGateItem = 33;   // music input 0's noise gate

std::size_t ItemAt(int type, int c, int item)
{
    const std::size_t base = type == OBJ_OUTPUT ? DeviceImage::kOutOffset + std::size_t(c) * DeviceImage::kOutSize
                                                : DeviceImage::kMusicOffset + std::size_t(c) * DeviceImage::kMusicSize;
    return base + std::size_t(item) * DeviceImage::kItemSize;
}

template <class Image>
void Put16(Image &img, int type, int c, int item, int k, int v)
{
    img[ItemAt(type, c, item) + std::size_t(k)] = std::uint8_t(v & 0xFF);
    img[ItemAt(type, c, item) + std::size_t(k) + 1] = std::uint8_t((v >> 8) & 0xFF);
}

// Where a field travels: an output or music-input item (type, channel, item), or a system block
// (OBJ_SYSTEM, block id); the field is `width` bytes from byte `at`, little-endian. A width of 0:
// the value is kept by no record (the dynamics dialog's compressor), the item carries nothing of it.
// `also`: another byte that takes the same value (the noise threshold's bytes 3 and 7 of the volume
// block), or -1.
struct Field {
    int type, channel, item;
    int at, width;
    int also = -1;
};

// Where each edit lives. The output page is the view's first page, the level page its second;
// the others are modal dialogs the view runs (the dynamics and Hi.Level dialogs by the hidden
// button and command that still run them, the advanced settings by the view's call).
enum class Surface { OutputPage, LevelPage, Mixer, InputPage, Dynamics, HiLevel, Advanced };

// The edit a case is about, on the surface it lives on.
using EditOf = std::function<CNumEdit *(QWidget *surface)>;

struct EditCase {
    const char *what;
    Surface surface;
    int select;  // the output the output page shows, or -1
    bool fresh;  // the device holds its values beyond the ranges again, read anew
    EditOf edit;
    const char *shown;  // the text of the device's value
    Field field;
    const char *typed;
    int sent;  // the field's value once the typed text is committed
};

// The device's values beyond the ranges. CH1 is a front-left tweeter (type 1), CH3 a woofer
// (type 3), CH7 a front-right tweeter (type 7); every output has a place on the level page.
constexpr int kQBand = 5, kFreqBand = 2, kGainBand = 8;

void PutDeviceValues(zksim::Device &dev)
{
    zksim::Image img = dev.CurrentImage();
    const int out = OBJ_OUTPUT;
    Put16(img, out, 0, CKTV_OutData::kBasicItem, 2, 1023);        // CH1 +42.3 dB
    Put16(img, out, 1, CKTV_OutData::kBasicItem, 4, 1200);        // CH2 25 ms
    Put16(img, out, 5, CKTV_OutData::kBasicItem, 2, 65535);       // CH6 the largest gain word
    Put16(img, out, 0, CKTV_OutData::kCrossoverItem, 0, 15);      // CH1 high-pass 15 Hz
    Put16(img, out, 2, CKTV_OutData::kCrossoverItem, 0, 10);      // CH3 high-pass 10 Hz
    Put16(img, out, 6, CKTV_OutData::kCrossoverItem, 0, 10);      // CH7 high-pass 10 Hz
    Put16(img, out, 3, CKTV_OutData::kCrossoverItem, 4, 25000);   // CH4 low-pass 25 kHz
    Put16(img, out, 0, kFreqBand, 0, 10);                         // CH1 band 3 at 10 Hz
    Put16(img, out, 0, kQBand, 4, 400);                           // CH1 band 6 at 4.05 octaves
    Put16(img, out, 0, kGainBand, 2, 900);                        // CH1 band 9 at +30 dB
    Put16(img, out, 4, CKTV_OutData::kLimitItem, 0, 500);         // CH5 limiter +20 dBu
    Put16(img, out, 4, CKTV_OutData::kLimitItem, 2, 300);         //   attack 294 ms
    Put16(img, out, 4, CKTV_OutData::kLimitItem, 4, 6000);        //   release 6050 ms
    img[ItemAt(out, 7, CKTV_OutData::kGroup33Item)] = 150;        // CH8 LINE1 at 150
    dev.SetCurrentImage(img);

    std::array<std::uint8_t, 8> volume = dev.SysBlock(5);
    volume[0] = 200;  // master +140 dB
    volume[1] = 0;
    volume[2] = 150;  // music group delay 1.50 s
    volume[3] = 110;  // noise threshold -10 dBu, in bytes 3 and 7
    volume[6] = 1;
    volume[7] = 110;
    dev.SetSysBlock(5, volume);
    std::array<std::uint8_t, 8> input = dev.SysBlock(2);
    input[5] = 200;  // Hi.Level threshold +80 dBu
    input[6] = 200;  // attenuation -80 dB
    input[7] = 100;  // release 100 s
    dev.SetSysBlock(2, input);
    dev.SetSysBlock(6, {1, 14, 3, 17, 20, 22, 7, 23});  // each on a delay position of its own
}

struct EditWritesE2E : ConnectedView {
    void SetUp() override
    {
        ConnectedView::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(ReadDeviceValues());
    }
    // The device holds its values beyond the ranges; Connect is clicked twice: the link closes,
    // opens again and the device is read.
    void ReadDeviceValues()
    {
        PutDeviceValues(dev);
        view->Controller().OnConnectButton();
        ASSERT_TRUE(WaitUntil([] { return !g_bDeviceOnline.load(); }, kTestDeadlineMs));
        view->Controller().OnConnectButton();
        ASSERT_NO_FATAL_FAILURE(WaitForConnectionRead());
    }
    void TearDown() override
    {
        ConnectedView::TearDown();
        ResetSpeakerTypeStates();
    }

    COutputDlg &Page() { return *view->OutputPage(); }
    // A click on output c's channel button, as a user selects an output; the page shows it once
    // the button has reported the click (a moment after the press). The shown output stays.
    void Select(int c)
    {
        if (g_nSelOutput.load() == c)
            return;
        QTest::mouseClick(Page().Strip(c)->ChannelButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return g_nSelOutput.load() == c; }, kTestDeadlineMs));
        QCoreApplication::processEvents();
    }

    Item DeviceItem(const Field &f) const
    {
        if (f.type == OBJ_SYSTEM)
            return dev.SysBlock(f.channel);
        const zksim::Image img = dev.CurrentImage();
        Item out{};
        std::copy_n(img.begin() + std::ptrdiff_t(ItemAt(f.type, f.channel, f.item)), out.size(), out.begin());
        return out;
    }
    static int Value(const Item &item, const Field &f)
    {
        return f.width == 1 ? item[std::size_t(f.at)] : item[std::size_t(f.at)] | item[std::size_t(f.at) + 1] << 8;
    }
    // The writes the device received from request `from` on.
    std::vector<zksim::Frame> WritesSince(std::size_t from) const
    {
        const std::vector<zksim::Frame> frames = dev.Requests();
        std::vector<zksim::Frame> writes;
        for (std::size_t k = from; k < frames.size(); ++k)
            if (frames[k].cmd == CMD_WRITE)
                writes.push_back(frames[k]);
        return writes;
    }
    // The writes from request `from` on, each of which must carry the field's item (a frequency
    // goes out in octave steps and once more at its end); the preset's new name "Custom", which
    // the first change brings, aside.
    int WritesOnlyTo(std::size_t from, const Field &field) const
    {
        int writes = 0;
        for (const zksim::Frame &f : WritesSince(from)) {
            if (f.type == OBJ_SYSTEM && f.channel == SYS_NAME)
                continue;
            ++writes;
            EXPECT_TRUE(f.type == field.type && f.channel == field.channel && (f.type == OBJ_SYSTEM || f.param == field.item))
                << "a write of type " << int(f.type) << " channel " << int(f.channel) << " item " << int(f.param);
        }
        return writes;
    }
    // Waits until the device has answered `n` status polls after request `from`. The link's worker
    // sends every change still marked before it polls, so a change the user's action made has
    // gone out by then.
    bool PolledSince(std::size_t from, int n)
    {
        return WaitUntil([&] {
            const std::vector<zksim::Frame> frames = dev.Requests();
            int polls = 0;
            for (std::size_t k = from; k < frames.size(); ++k)
                polls += frames[k].type == OBJ_SYSTEM && frames[k].channel == SYS_STATUS;
            return polls >= n;
        }, kTestDeadlineMs);
    }

    // Runs `act` with the surface an edit lives on, shown as the user brings it up.
    void Within(Surface s, const std::function<void(QWidget *)> &act)
    {
        switch (s) {
        case Surface::OutputPage:
            if (!Page().isVisible())
                view->ShowPage(1, 1);
            act(&Page());
            return;
        case Surface::LevelPage: {
            if (!view->LevelPage() || !view->LevelPage()->isVisible()) {
                auto *button = qobject_cast<QAbstractButton *>(Page().Control(COutputDlg::IDC_VOLUME_PAGE));
                ASSERT_NE(button, nullptr);
                button->click();
                ASSERT_TRUE(WaitUntil([&] { return view->LevelPage() && view->LevelPage()->isVisible(); }, kTestDeadlineMs));
            }
            act(view->LevelPage());
            return;
        }
        default: break;
        }
        // A modal dialog: the user works in it from inside its own loop, then closes it.
        bool ran = false;
        QTimer::singleShot(0, view.get(), [&] {
            QWidget *dlg = s == Surface::HiLevel ? g_pInputNoiseDlg : QApplication::activeModalWidget();
            ASSERT_NE(dlg, nullptr);
            dlg->activateWindow();
            ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == dlg; }, kTestDeadlineMs));
            act(dlg);
            ran = true;
            dlg->close();
        });
        switch (s) {
        case Surface::Mixer: view->OnViewCommand(CVRX530View::IDC_MIXER); break;
        case Surface::InputPage: view->OnViewCommand(CVRX530View::IDC_INPUT_PAGE); break;
        case Surface::Dynamics: view->OnViewCommand(CVRX530View::IDC_SYSTEM); break;
        case Surface::HiLevel: view->OnViewCommand(728); break;
        case Surface::Advanced: view->RunAdvancedSettings(); break;
        default: break;
        }
        ASSERT_TRUE(ran);
    }
};

template <class T>
T *As(QWidget *w)
{
    return dynamic_cast<T *>(w);
}

EditOf OutputBand(CNumEdit *(COutputDlg::*edit)(int) const, int band)
{
    return [edit, band](QWidget *w) { return (As<COutputDlg>(w)->*edit)(band); };
}
EditOf InputBand(CNumEdit *(CInPutDlg::*edit)(int) const)
{
    return [edit](QWidget *w) { return (As<CInputPageDlg>(w)->Page()->*edit)(3); };
}
EditOf Dynamics(CCurSYSDlg::Value v)  // CH5's
{
    return [v](QWidget *w) { return As<CCurSYSDlg>(w)->Edit(4, v); };
}
EditOf HiLevel(hilevel::FieldIndex k)
{
    return [k](QWidget *w) { return As<CInputNoise>(w)->Edit(k); };
}
EditOf Advanced(int id)
{
    return [id](QWidget *w) { return As<CAdv_Seting>(w)->Edit(id); };
}
// A field of CH5's limiter in the advanced settings: CH5 is picked in the list first, as the
// user does.
EditOf AdvancedLimiter(int id)
{
    return [id](QWidget *w) {
        CListCtrlCl *list = As<CAdv_Seting>(w)->List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(4, 0)).center());
        EXPECT_EQ(As<CAdv_Seting>(w)->SelectedRow(), 4);
        return As<CAdv_Seting>(w)->Edit(id);
    };
}
// CH5's compressor, which no record keeps: a click and a typed value change nothing on the device.
constexpr Field kCompressor{OBJ_OUTPUT, 4, CKTV_OutData::kGroup34Item, 0, 0};

const EditCase kCases[] = {
    // ---- the level and delay page ----
    {"level page master", Surface::LevelPage, -1, false,
     [](QWidget *w) { return As<CLevel_Delay_Dlg>(w)->Edit(levelpage::IDC_MASTER_EDIT); }, "140dB",
     {OBJ_SYSTEM, SYS_VOLUME, 0, 0, 1}, "-20", 40},
    {"level page CH1 gain", Surface::LevelPage, -1, false,
     [](QWidget *w) { return As<CLevel_Delay_Dlg>(w)->Edit(levelpage::IDC_OUT_EDIT + 0); }, "42.3dB",
     {OBJ_OUTPUT, 0, CKTV_OutData::kBasicItem, 2, 2}, "-12", 480},
    {"level page CH2 delay", Surface::LevelPage, -1, false, [](QWidget *w) { return As<CLevel_Delay_Dlg>(w)->DelayEditOf(1); },
     "25.000", {OBJ_OUTPUT, 1, CKTV_OutData::kBasicItem, 4, 2}, "5", 240},
    {"level page input 2", Surface::LevelPage, -1, false,
     [](QWidget *w) { return As<CLevel_Delay_Dlg>(w)->Edit(levelpage::IDC_INPUT_EDIT + 1); }, nullptr,
     {OBJ_MUSIC, 1, kMusicBasicItem, 6, 2}, "-5", 550},
    // ---- the output page ----
    {"master volume", Surface::OutputPage, -1, true,
     [](QWidget *w) { return As<COutputDlg>(w)->MasterStrip()->VolumeEdit(); }, "140.0dB",
     {OBJ_SYSTEM, SYS_VOLUME, 0, 0, 1}, "-10", 50},
    {"CH1 strip gain", Surface::OutputPage, -1, false, [](QWidget *w) { return As<COutputDlg>(w)->Strip(0)->GainEdit(); },
     "42.3dB", {OBJ_OUTPUT, 0, CKTV_OutData::kBasicItem, 2, 2}, "-3", 570},
    {"CH2 strip delay", Surface::OutputPage, -1, false, [](QWidget *w) { return As<COutputDlg>(w)->Strip(1)->DelayEdit(); },
     "25.000", {OBJ_OUTPUT, 1, CKTV_OutData::kBasicItem, 4, 2}, "10", 480},
    {"CH7 (tweeter) high-pass at 10 Hz", Surface::OutputPage, 6, false, [](QWidget *w) { return As<COutputDlg>(w)->HpfFreqEdit(); },
     "10Hz", {OBJ_OUTPUT, 6, CKTV_OutData::kCrossoverItem, 0, 2}, "30", 30},
    {"CH1 (tweeter) high-pass at 15 Hz", Surface::OutputPage, 0, false, [](QWidget *w) { return As<COutputDlg>(w)->HpfFreqEdit(); },
     "15Hz", {OBJ_OUTPUT, 0, CKTV_OutData::kCrossoverItem, 0, 2}, "30", 30},
    {"CH3 (woofer) high-pass at 10 Hz", Surface::OutputPage, 2, false, [](QWidget *w) { return As<COutputDlg>(w)->HpfFreqEdit(); },
     "10Hz", {OBJ_OUTPUT, 2, CKTV_OutData::kCrossoverItem, 0, 2}, "30", 30},
    {"CH4 low-pass at 25 kHz", Surface::OutputPage, 3, false, [](QWidget *w) { return As<COutputDlg>(w)->LpfFreqEdit(); },
     "25000Hz", {OBJ_OUTPUT, 3, CKTV_OutData::kCrossoverItem, 4, 2}, "15000", 15000},
    {"CH1 band frequency at 10 Hz", Surface::OutputPage, 0, false,
     OutputBand(&COutputDlg::FreqEdit, kFreqBand), "10",
     {OBJ_OUTPUT, 0, kFreqBand, 0, 2}, "100", 100},
    {"CH1 band Q at 4.05 octaves", Surface::OutputPage, 0, false,
     OutputBand(&COutputDlg::QEdit, kQBand), "0.261", {OBJ_OUTPUT, 0, kQBand, 4, 2}, "2",
     FindQIndex(2.0)},
    {"CH1 band gain at +30 dB", Surface::OutputPage, 0, false,
     OutputBand(&COutputDlg::GainEdit, kGainBand), "30.0", {OBJ_OUTPUT, 0, kGainBand, 2, 2},
     "3", 230 + kGainWordOffset},
    // ---- the dialogs ----
    {"mixer CH8 LINE1 at 150", Surface::Mixer, -1, false, [](QWidget *w) { return As<CMixInPutCom>(w)->Panel(7)->Edit(1); },
     "150", {OBJ_OUTPUT, 7, CKTV_OutData::kGroup33Item, 0, 1}, "50", 50},
    {"input page band frequency", Surface::InputPage, -1, false,
     InputBand(&CInPutDlg::FreqEdit), nullptr, {OBJ_MUSIC, -1, 3, 0, 2}, "500",
     500},
    {"input page band Q", Surface::InputPage, -1, false, InputBand(&CInPutDlg::QEdit),
     nullptr, {OBJ_MUSIC, -1, 3, 4, 2}, "2", FindQIndex(2.0)},
    {"input page band gain", Surface::InputPage, -1, false,
     InputBand(&CInPutDlg::GainEdit), nullptr, {OBJ_MUSIC, -1, 3, 2, 2}, "6",
     260 + kGainWordOffset},
    {"dynamics CH5 limiter threshold", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::LimitThreshold), "20.0dBu",
     {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 0, 2}, "-4.5", 255},
    {"dynamics CH5 limiter attack", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::LimitAttack), "294ms",
     {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 2, 2}, "10", 16},
    {"dynamics CH5 limiter release", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::LimitRelease), "6050ms",
     {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 4, 2}, "1200", 1150},
    {"dynamics CH5 compressor threshold", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::CompThreshold), "-30.0dBu",
     kCompressor, "-10", 0},
    {"dynamics CH5 compressor attack", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::CompAttack), "0.3ms",
     kCompressor, "10", 0},
    {"dynamics CH5 compressor release", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::CompRelease), "50ms",
     kCompressor, "1000", 0},
    {"dynamics CH5 ratio", Surface::Dynamics, -1, false,
     Dynamics(CCurSYSDlg::Ratio), "1:1",
     kCompressor, "4", 0},
    {"dynamics noise gate", Surface::Dynamics, -1, false, [](QWidget *w) { return As<CCurSYSDlg>(w)->NoiseEdit(); }, nullptr,
     {OBJ_MUSIC, 0, kMusicGateItem, 0, 1}, "-75", 45},
    {"Hi.Level threshold", Surface::HiLevel, -1, false, HiLevel(hilevel::Threshold),
     "80dBu", {OBJ_SYSTEM, SYS_INPUT, 0, 5, 1}, "-30", 90},
    {"Hi.Level attenuation", Surface::HiLevel, -1, false,
     HiLevel(hilevel::Attenuation), "-80dB", {OBJ_SYSTEM, SYS_INPUT, 0, 6, 1},
     "20", 100},
    {"Hi.Level release", Surface::HiLevel, -1, false, HiLevel(hilevel::Release),
     "100s", {OBJ_SYSTEM, SYS_INPUT, 0, 7, 1}, "10", 10},
    // The advanced settings, with the device's values read anew (the rows above changed the
    // Hi.Level bytes and CH5's limiter; the level field shows the threshold the row before it typed).
    {"advanced Hi.Level threshold", Surface::Advanced, -1, true, Advanced(CAdv_Seting::IDC_THRESHOLD),
     "80dBu", {OBJ_SYSTEM, SYS_INPUT, 0, 5, 1}, "-30", 90},
    {"advanced Hi.Level attenuation", Surface::Advanced, -1, false, Advanced(CAdv_Seting::IDC_ATTEN),
     "80dB", {OBJ_SYSTEM, SYS_INPUT, 0, 6, 1}, "-20", 100},
    {"advanced Hi.Level release", Surface::Advanced, -1, false, Advanced(CAdv_Seting::IDC_RELEASE),
     "100s", {OBJ_SYSTEM, SYS_INPUT, 0, 7, 1}, "10", 10},
    {"advanced music group delay", Surface::Advanced, -1, false, Advanced(CAdv_Seting::IDC_GROUP_DELAY),
     "1.50s", {OBJ_SYSTEM, SYS_VOLUME, 0, 2, 1}, "0.25", 25},
    {"advanced noise threshold", Surface::Advanced, -1, false, Advanced(CAdv_Seting::IDC_NOISE),
     "-10dBu", {OBJ_SYSTEM, SYS_VOLUME, 0, 3, 1, 7}, "-60", 60},
    {"advanced CH5 limiter threshold", Surface::Advanced, -1, false,
     AdvancedLimiter(CAdv_Seting::IDC_LIM_THRESHOLD), "20.0dBu",
     {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 0, 2}, "-4.5", 255},
    {"advanced CH5 limiter level", Surface::Advanced, -1, true, AdvancedLimiter(CAdv_Seting::IDC_LIM_LEVEL),
     "22.000Vpp", {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 0, 2}, "2.2", 300},
    {"advanced CH5 limiter attack", Surface::Advanced, -1, false, AdvancedLimiter(CAdv_Seting::IDC_LIM_ATTACK),
     "294ms", {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 2, 2}, "10", 16},
    {"advanced CH5 limiter release", Surface::Advanced, -1, false, AdvancedLimiter(CAdv_Seting::IDC_LIM_RELEASE),
     "6050ms", {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 4, 2}, "1200", 1150},
};

TEST_F(EditWritesE2E, AClickWritesNothingAndATypedValueIsWhatTheDeviceGets)
{
    for (const EditCase &c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.fresh) {
            ASSERT_NO_FATAL_FAILURE(ReadDeviceValues());
        }
        if (c.select >= 0) {
            ASSERT_NO_FATAL_FAILURE(Select(c.select));
        }
        Within(c.surface, [&](QWidget *surface) {
            CNumEdit *edit = c.edit(surface);
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isVisible());
            Field field = c.field;
            if (field.type == OBJ_MUSIC && field.channel < 0)
                field.channel = g_nSelInput.load();  // the input page edits the input it shows
            const QString shown = edit->text();
            if (c.shown) {
                EXPECT_EQ(shown.toStdString(), c.shown);
            }
            const Item before = DeviceItem(field);

            // The user comes to the edit from elsewhere: a click into an edit that has the focus
            // already places the caret.
            const auto comeFromElsewhere = [&] {
                surface->setFocus();
                QCoreApplication::processEvents();
                ASSERT_FALSE(edit->hasFocus());
            };

            // A click into the edit, then Escape, Return or Tab, or the focus goes elsewhere: the
            // text stays and nothing is written.
            const std::function<void()> leaves[] = {
                [&] { QTest::keyClick(edit, Qt::Key_Escape); },
                [&] { QTest::keyClick(edit, Qt::Key_Return); },
                [&] { QTest::keyClick(edit, Qt::Key_Tab); },
                [&] { surface->setFocus(); },
            };
            for (const auto &leave : leaves) {
                ASSERT_NO_FATAL_FAILURE(comeFromElsewhere());
                const std::size_t from = dev.RequestCount();
                QTest::mouseClick(edit, Qt::LeftButton);
                leave();
                QCoreApplication::processEvents();
                EXPECT_EQ(edit->text(), shown);
                ASSERT_TRUE(PolledSince(dev.RequestCount(), 2));
                for (const zksim::Frame &f : WritesSince(from))
                    ADD_FAILURE() << "a click wrote type " << int(f.type) << " channel " << int(f.channel) << " item "
                                  << int(f.param) << " (leave " << (&leave - leaves) << ")";
            }
            EXPECT_EQ(DeviceItem(field), before);

            // A click, the typed value (which takes the whole text) and Return: the device gets it.
            ASSERT_NO_FATAL_FAILURE(comeFromElsewhere());
            const std::size_t from = dev.RequestCount();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text().toStdString(), c.typed);
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents();
            if (field.width > 0) {
                ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) { return Value(DeviceItem(field), field) == c.sent; }))
                    << "the device holds " << Value(DeviceItem(field), field);
            }
            ASSERT_TRUE(PolledSince(dev.RequestCount(), 2));
            Item expected = before;
            if (field.width > 0)
                expected[std::size_t(field.at)] = std::uint8_t(c.sent & 0xFF);
            if (field.width == 2)
                expected[std::size_t(field.at) + 1] = std::uint8_t(c.sent >> 8);
            if (field.also >= 0)
                expected[std::size_t(field.also)] = std::uint8_t(c.sent);
            EXPECT_EQ(DeviceItem(field), expected) << "the item's other bytes stay as the device had them";
            EXPECT_GE(WritesOnlyTo(from, field), field.width > 0 ? 1 : 0);
        });
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

// One step toward the range from a value the device holds beyond it lands on the range's end, by
// the wheel over a fader, a key on a fader or in an edit alike.
TEST_F(EditWritesE2E, TheFirstStepTowardTheRangeLandsOnItsEnd)
{
    const auto wheelDown = [](QWidget *w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QWheelEvent e(at, w->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w, &e);
    };
    const auto key = [](QWidget *w, Qt::Key k) {
        w->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(w, k);
    };
    // A key in an edit of the advanced settings, while the view runs the dialog.
    const auto advanced = [&](EditOf edit, Qt::Key k) {
        return [&, edit, k] { Within(Surface::Advanced, [&](QWidget *w) { key(edit(w), k); }); };
    };
    const struct {
        const char *what;
        int select;
        std::function<void()> step;
        Field field;
        int sent;
    } steps[] = {
        {"a wheel notch down over CH1's fader at +42.3 dB", -1, [&] { wheelDown(Page().Strip(0)->Fader()); },
         {OBJ_OUTPUT, 0, CKTV_OutData::kBasicItem, 2, 2}, 600},
        {"the Down key in CH6's gain edit at the largest word", -1,
         [&] { key(Page().Strip(5)->GainEdit(), Qt::Key_Down); }, {OBJ_OUTPUT, 5, CKTV_OutData::kBasicItem, 2, 2}, 600},
        {"the Down key on the master fader at +140 dB", -1,
         [&] { key(Page().MasterStrip()->Fader(), Qt::Key_Down); }, {OBJ_SYSTEM, SYS_VOLUME, 0, 0, 1}, 66},
        {"a wheel notch down over CH1's band 9 slider at +30 dB", 0, [&] { wheelDown(Page().BandSlider(kGainBand)); },
         {OBJ_OUTPUT, 0, kGainBand, 2, 2}, 320 + kGainWordOffset},
        {"the Down key in CH4's low-pass edit at 25 kHz", 3, [&] { key(Page().LpfFreqEdit(), Qt::Key_Down); },
         {OBJ_OUTPUT, 3, CKTV_OutData::kCrossoverItem, 4, 2}, 20000},
        {"the Up key in CH3's high-pass edit at 10 Hz", 2, [&] { key(Page().HpfFreqEdit(), Qt::Key_Up); },
         {OBJ_OUTPUT, 2, CKTV_OutData::kCrossoverItem, 0, 2}, 20},
        {"the Down key in CH2's delay edit at 25 ms", -1, [&] { key(Page().Strip(1)->DelayEdit(), Qt::Key_Down); },
         {OBJ_OUTPUT, 1, CKTV_OutData::kBasicItem, 4, 2}, 960},
        {"the Down key in the advanced settings' noise threshold at -10 dBu", -1,
         advanced(Advanced(CAdv_Seting::IDC_NOISE), Qt::Key_Down), {OBJ_SYSTEM, SYS_VOLUME, 0, 3, 1, 7}, 100},
        {"the Down key in the advanced settings' CH5 limiter release at 6050 ms", -1,
         advanced(AdvancedLimiter(CAdv_Seting::IDC_LIM_RELEASE), Qt::Key_Down),
         {OBJ_OUTPUT, 4, CKTV_OutData::kLimitItem, 4, 2}, 5000 - 50},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        if (s.select >= 0) {
            ASSERT_NO_FATAL_FAILURE(Select(s.select));
        }
        const std::size_t from = dev.RequestCount();
        s.step();
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitForDevice([&](const zksim::Device &) { return Value(DeviceItem(s.field), s.field) == s.sent; }))
            << "the device holds " << Value(DeviceItem(s.field), s.field);
        ASSERT_TRUE(PolledSince(dev.RequestCount(), 2));
        EXPECT_GE(WritesOnlyTo(from, s.field), 1);
    }
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Shown().front().text;
}

}  // namespace
