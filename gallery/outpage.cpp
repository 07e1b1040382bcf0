// The output page as the main view shows it: a shaped equaliser and crossovers on output 2,
// offline and connected.

#include "gallery/Gallery.h"
#include "gallery/OutputPageRig.h"

#include "services/PageRegistry.h"
#include "services/Services.h"
#include "model/DeviceImage.h"
#include "model/Filter.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "controls/ComBoxBtn.h"
#include "controls/DropWnd.h"
#include "panels/output/OutputDlg.h"
#include "tests/support/ServiceDoubles.h"

#include <QCoreApplication>
#include <QPainter>

void Gallery::ShapeOutput(CKTV_OutData &out)
{
    const struct {
        int band, freq, gainCode, q;
    } bands[] = {{1, 32, 150, 60}, {4, 63, 240, 90}, {8, 160, 170, 40}, {12, 400, 215, 120},
                 {15, 800, 180, 30}, {19, 2500, 265, 110}, {23, 5000, 240, 80}, {27, 10000, 150, 50}};
    for (const auto &b : bands) {
        CFilter *f = out.GetBand(b.band);
        f->SetZero(0);
        f->SetFreq(b.freq, 1);
        f->SetBandwidthIndex(b.q);
        f->SetGainCode(b.gainCode);
    }
    out.GetHpf()->SetFreq(60, 1);
    out.GetHpf()->SetFamily(CFilter::kFamilyButterworth, 1);
    out.GetHpf()->SetSlope(3, 1);
    out.GetLpf()->SetFreq(12000, 1);
    out.GetLpf()->SetSlope(1, 1);
}

namespace {

QImage Render(bool online)
{
    g_bDeviceOnline = online ? 1 : 0;
    QImage img;
    {
        Gallery::OutputPageRig rig;
        rig.page.SelectBandLabel(19);
        img = Gallery::Shot(rig.page);
    }
    g_bDeviceOnline = 0;
    return img;
}

}  // namespace

ZK_GALLERY(output_page)
{
    return Render(false);
}

ZK_GALLERY(output_page_online)
{
    return Render(true);
}

// Gains a file brought beyond the band rows' +-12 dB (-20 and +20 dB): the edits read them as they
// are, the sliders and the graph's markers stop at their ends.
ZK_GALLERY(output_page_file_gains)
{
    Gallery::OutputPageRig rig;
    for (int i = 2; i < CKTV_OutData::kBands; i += 4)
        rig.Shown().GetBand(i)->SetGainCode(i % 8 == 2 ? 0 : 400);
    rig.page.RefreshChannel();
    return Gallery::Shot(rig.page);
}

// The largest words a device can hold, which no control of the page sets: every text whole in
// its edit. Output 3 (shown) at 65535 Hz crossovers and band values at their word's ends; the
// strips' gains and delays at the largest words, in ms, cm and inches; the master at 255.
ZK_GALLERY(output_page_device_words)
{
    Gallery::OutputPageRig rig;
    CKTV_OutData &shown = rig.Shown();
    shown.GetHpf()->SetFreq(65535, 0);
    shown.GetLpf()->SetFreq(65535, 0);
    for (int i = 0; i < CKTV_OutData::kBands; ++i) {
        CFilter *band = shown.GetBand(i);
        band->SetZero(0);
        band->SetFreq(i % 2 ? 65535 : -32768, 0);
        band->SetGainCode(i % 2 ? 32767 - kGainWordOffset : -32768 - kGainWordOffset);
        band->SetBandwidthIndex(i % 3 == 0 ? 32767 : i % 3 == 1 ? -1 : 400);
    }
    for (int c = 0; c < 8; ++c) {
        rig.doc.GetOut(c)->SetGain(c % 2 ? 65535 : 1023);
        rig.doc.GetOut(c)->SetDelay(c % 2 ? 65535 : 1200);
    }
    g_nMasterVolume = 255;
    rig.page.LoadChannelRecords();
    rig.page.OnGainDlgSelect(Gallery::Chinese() ? 3 : 1);  // ms, or inches in the Chinese picture
    const QImage img = Gallery::Shot(rig.page);
    g_nMasterVolume = 60;
    return img;
}

namespace {
// A list of the crossover column open over the page, cut to the crossover corner.
QImage CrossoverListOpen(CComBoxBtn *(COutputDlg::*which)() const)
{
    Gallery::OutputPageRig rig;
    COutputDlg &page = rig.page;
    QImage img = Gallery::Shot(page);
    CComBoxBtn *list = (page.*which)();
    list->OpenList();
    QCoreApplication::processEvents();
    CDropWnd *drop = list->DropWnd();
    QImage out;
    if (drop && drop->isVisible()) {
        const QRect at(page.mapFromGlobal(drop->mapToGlobal(QPoint(0, 0))), drop->size());
        QPainter p(&img);
        p.drawImage(at.topLeft(), drop->grab().toImage());
        p.end();
        const QRect button(list->mapTo(&page, QPoint(0, 0)), list->size());
        out = img.copy(button.united(at).adjusted(-30, -48, 120, 30).intersected(img.rect()));
        drop->Hide();
    }
    return out;
}
}  // namespace

// The high-pass family list open over the page.
ZK_GALLERY(output_crossover_list_open)
{
    return CrossoverListOpen(&COutputDlg::HpfFamilyList);
}

// The high-pass slope list open over the page: all nine slopes, OFF last, without a scroll bar.
ZK_GALLERY(output_slope_list_open)
{
    return CrossoverListOpen(&COutputDlg::HpfSlopeList);
}
