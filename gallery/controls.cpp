// The skinned controls in their states: message boxes, the transfer popup, buttons, statics,
// numeric edits, sliders, selectors, tabs and lists.

#include "gallery/Gallery.h"

#include "controls/BitButton.h"
#include "controls/BitmapSlider.h"
#include "controls/BtnPng.h"
#include "controls/ButtonRadio.h"
#include "controls/ColorListCtrl.h"
#include "controls/ComBoxBtn.h"
#include "controls/DELAC.h"
#include "controls/DisplayDlg.h"
#include "controls/DropBtn.h"
#include "controls/DropListBox.h"
#include "controls/FileDialogEx.h"
#include "controls/EnTabCtrl.h"
#include "controls/FontStatic.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/GroupBoxEx.h"
#include "controls/HyLink.h"
#include "controls/InitDlg.h"
#include "controls/ListCtrlCl.h"
#include "controls/MessageBox.h"
#include "controls/MuteStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/SLamp.h"
#include "controls/Show_Link.h"
#include "controls/SkinButton.h"
#include "controls/SpinBtn.h"
#include "controls/TransparentStatic.h"
#include "controls/WarnDlg.h"
#include "controls/XPButton.h"
#include "platform/GlobalData.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtGlobals.h"
#include "platform/qt/WndTimers.h"
#include "res/Skins.h"
#include "tests/support/MessageTexts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

using Gallery::Chinese;
using Gallery::On;
using Gallery::Sheet;
using Gallery::Shot;

namespace {

// Picks the English or Chinese UTF-8 text by the language the current run draws in.
QString Tr(const char *en, const char *zh) { return QString::fromUtf8(Chinese() ? zh : en); }

// A dark console panel with small captions, the page controls are placed on.
class Panel : public QWidget {
public:
    // Fills with the skin palette's background colour, so controls that paint only part of
    // themselves show the console colour around it.
    explicit Panel(QSize size)
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(Skins::Palette::Background));
        setPalette(pal);
    }
    // Each label is a child of the panel and goes with it; adjustSize fits the label to its text.
    void Caption(int x, int y, const QString &text)
    {
        auto *l = new QLabel(text, this);
        l->setStyleSheet(QStringLiteral("color: #8C95A3; font: 12px 'Liberation Sans';"));
        l->move(x, y);
        l->adjustSize();
    }
    // Shows the panel and gives it focus before grabbing, and one processEvents pass lets layout
    // and pending paints run first. Focus rests on the panel, so controls meant to look focused
    // are set so by their own setters.
    QImage Picture()
    {
        setFocusPolicy(Qt::StrongFocus);
        show();
        setFocus();
        QCoreApplication::processEvents();
        return grab().toImage();
    }
};

}  // namespace

ZK_GALLERY(message_boxes)
{
    // type and code go to CMessageBox as they stand.
    struct Box {
        const char *en, *zh;
        unsigned type;
        int code;
    } boxes[] = {
        {"Connection failure!", "连接失败  请检查USB线缆是否插好或\n该设备已经连接上了另一软件!", MB_OK, 2000},
        {"Whether Restore All EQ?", "是否恢复所有均衡?", MB_YESNO, 2001},
        {"Load WIFI factory default success", "恢复WIFI出厂设置成功", MB_OKCANCEL, 0},
        {"Not find help file!", "没有发现帮助文件!", 6, -4},
    };
    // Two 420x220 columns and three rows hold the four boxes and the confirmation dialog, leaving
    // one cell empty.
    Sheet sheet(2, 420, 220, 3);
    for (const auto &b : boxes) {
        // Each box is made, shot and hidden before the next, so only one is on screen at a time.
        CMessageBox box(Chinese() ? b.zh : b.en, b.type, g_strProductName, b.code);
        box.InitDialog();
        // The cell is labelled with the box's own title.
        sheet.Add(box.windowTitle(), Shot(box));
        box.hide();
    }
    CInitDlg init;
    init.InitDialog();
    sheet.Add(Tr("confirmation", "确认"), Shot(init));
    init.hide();
    return sheet.Image();
}

// Every message the program shows in a box, with the values it fills in, laid out as the user
// sees it: the text inside the frame, whole version names, the box as tall as its lines.
ZK_GALLERY(message_texts)
{
    const std::vector<msgtext::Message> messages = msgtext::EveryMessageBoxText(Chinese());
    constexpr int kCols = 4;
    // Rows round up: 13 messages in 4 columns give (13 + 3) / 4 = 4 rows.
    Sheet sheet(kCols, 300, 210, int(messages.size() + kCols - 1) / kCols);
    for (const msgtext::Message &m : messages) {
        CMessageBox box(m.text, m.type, g_strProductName, m.code);
        box.InitDialog();
        sheet.Add(QString::fromUtf8(m.name), Shot(box));
        box.hide();
    }
    return sheet.Image();
}

ZK_GALLERY(transfer_popup)
{
    // The transfer flag is process-wide; it is saved here and restored before returning so later
    // entries see the value they had.
    const int saved = g_bTransferring.load();
    QWidget owner;
    CDisplayDlg dlg(&owner);
    // Set before Show(0) and the first shots so the popup is drawn in its transferring state.
    g_bTransferring = 1;
    dlg.Show(0);
    dlg.Progress()->SetRange(0, 40);
    dlg.Progress()->SetPos(26);
    Sheet sheet(3, 420, 200, 1);
    sheet.Add(QStringLiteral("running"), Shot(dlg));
    // One timer tick by hand moves the popup on for the second shot without waiting for a real
    // timer.
    dlg.OnTimer();
    sheet.Add(QStringLiteral("running, blink"), Shot(dlg));
    // Clearing the flag, filling the bar to 40, the end of its range, and ticking again gives the
    // finished look.
    g_bTransferring = 0;
    dlg.Progress()->SetPos(40);
    dlg.OnTimer();
    sheet.Add(QStringLiteral("end"), Shot(dlg));
    dlg.Hide();
    g_bTransferring = saved;
    return sheet.Image();
}

ZK_GALLERY(gradient_progress)
{
    Sheet sheet(2, 330, 60, 3);
    // Both ends and the quarters, with 99 just below full.
    for (int pos : {0, 25, 50, 75, 99, 100}) {
        CGradientProgressCtrl bar;
        bar.resize(300, 22);
        bar.SetShowPercent(1);
        bar.SetTextColor(RGB(255, 255, 255));
        bar.SetBkColor(RGB(40, 44, 52));
        bar.SetRange(0, 100);
        bar.SetPos(pos);
        // The bar has no parent and is grabbed without being shown.
        sheet.Add(QStringLiteral("position %1 of 100").arg(pos), bar.grab().toImage());
    }
    return sheet.Image();
}

ZK_GALLERY(bitmap_buttons)
{
    Sheet sheet(4, 200, 70, 6);
    struct Look {
        const char *name;
        int check, hover;
        bool press, enabled;
    } looks[] = {{"normal", 0, 0, false, true},  {"hover", 0, 1, false, true},          {"pressed", 0, 1, true, true},
                 {"checked", 1, 0, false, true}, {"checked hover", 1, 1, false, true}, {"disabled", 0, 0, false, false}};
    const QColor bg = QColor::fromRgb(Skins::Palette::Background);
    // The skin ids differ by language; the buttons below use them and fixed offsets from them as
    // they stand.
    const int page = Chinese() ? 4310 : 4300;
    const int connect = Chinese() ? 8751 : 8753;
    for (const auto &l : looks) {
        QWidget holder;
        // Each button has its own holder on the stack, so both go at the end of the iteration.
        CBitButton b(&holder, 2561);
        b.SetBitmaps(page, page + 1, page + 2, page + 2, page + 2, page + 2);
        b.SetDisabledBitmaps(page, page + 2);
        b.setEnabled(l.enabled);
        b.SetCheck(l.check);
        b.SetHover(l.hover);
        // The press goes through QTest so the button's own press handling sets its state; it is
        // released after the shot so the button is not left held.
        if (l.press)
            QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(3, 3));
        sheet.Add(QStringLiteral("page %1").arg(QLatin1String(l.name)), On(b, bg));
        if (l.press)
            QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(3, 3));
    }
    for (const auto &l : looks) {
        QWidget holder;
        CBitButton b(&holder, 1413);
        // Only hover and enabled reach this button; the look's check and press fields are not
        // applied here.
        b.SetBitmaps(connect, connect - 11, connect - 11);
        b.setEnabled(l.enabled);
        b.SetHover(l.hover);
        sheet.Add(QStringLiteral("connect %1").arg(QLatin1String(l.name)), On(b, bg));
    }
    {
        // A disabled button used as a text display.
        QWidget holder;
        CBitButton name(&holder, 2770);
        name.SetDisabledBitmaps(718, 716);
        name.SetTextColor(RGB(255, 255, 255));
        name.SetTextFormat(DT_LEFT);
        name.SetTextOffset(10);
        name.setText(Tr("Custom", "自定义"));
        name.setEnabled(false);
        sheet.Add(QStringLiteral("preset name display"), On(name, Qt::black));
    }
    // The selector sits on a page of its own; OnCm selects centimetres for the second cell.
    QWidget page2;
    page2.resize(160, 60);
    CDELAC sel(&page2, 2815);
    sheet.Add(QStringLiteral("delay unit selector"), On(sel, Qt::black));
    sel.OnCm();
    sheet.Add(QStringLiteral("delay unit: cm"), On(sel, Qt::black));
    for (int id : {4946, 4948}) {
        QWidget holder;
        CBitButton b(&holder, id);
        b.SetBitmaps(id, id + 1, id + 1);
        sheet.Add(QStringLiteral("window button %1").arg(id), On(b, Qt::black));
        // The same button is shot again with hover set.
        b.SetHover(1);
        sheet.Add(QStringLiteral("window button %1 hover").arg(id), On(b, Qt::black));
    }
    return sheet.Image();
}

ZK_GALLERY(labels_lamps_frames)
{
    // Fifteen cells, filled by the fifteen shots below.
    Sheet sheet(3, 260, 80, 5);
    const QColor bg = QColor::fromRgb(Skins::Palette::Panel);
    {
        // Declared before the static, so it is destroyed after it; Advance(1000) runs between
        // StartAlarm and the alarm shot.
        CManualTimerClock clock;
        CFontStatic s;
        s.resize(230, 24);
        s.SetFontStatic(QString(), 16, RGB(228, 232, 238), 0x20);
        s.SetText(Tr("Output 1  Gain", "输出 1  增益"));
        sheet.Add(QStringLiteral("font static, centred"), On(s, bg));
        s.SetBkColor(RGB(40, 180, 230));
        s.SetTextColor(RGB(255, 255, 255));
        s.SetFontStyle(0x40);
        sheet.Add(QStringLiteral("font static, filled, left"), On(s, bg));
        s.StartAlarm();
        clock.Advance(1000);
        sheet.Add(QStringLiteral("font static, alarm"), On(s, bg));
        // The alarm is stopped while the static still exists.
        s.StopAlarm();
    }
    {
        CTransparentStatic t(nullptr, 0, SS_CENTER | SS_CENTERIMAGE);
        t.resize(230, 24);
        t.SetTextColor(RGB(140, 149, 163));
        t.SetText(Tr("Firmware version V1.00", "固件版本 V1.00"));
        sheet.Add(QStringLiteral("transparent static"), On(t, bg));
        CHyLink link(nullptr, 0, SS_CENTER | SS_CENTERIMAGE);
        link.resize(230, 24);
        link.SetWindowText(QStringLiteral("http://www.example.com"));
        sheet.Add(QStringLiteral("web link"), On(link, bg));
        CMuteStatic m;
        m.resize(60, 24);
        sheet.Add(QStringLiteral("mute static on"), On(m, bg));
        m.SetState(0);
        sheet.Add(QStringLiteral("mute static off"), On(m, bg));
    }
    {
        CShow_Link s;
        s.resize(230, 22);
        // The status texts are std::string globals, converted from UTF-8.
        s.SetText(QString::fromStdString(Chinese() ? g_strNotConnectedCn : g_strNotConnectedEn));
        s.StartBlink();
        sheet.Add(QStringLiteral("link status"), On(s, bg));
        // One tick by hand gives the second blink frame.
        s.OnTimer();
        sheet.Add(QStringLiteral("link status, blink"), On(s, bg));
        // Blinking stops before the connected text, so the last shot is steady.
        s.StopBlink();
        s.SetText(QString::fromStdString(Chinese() ? g_strConnectedCn : g_strConnectedEn));
        sheet.Add(QStringLiteral("link status, connected"), On(s, bg));
    }
    {
        CSLamp lamp;
        lamp.resize(130, 12);
        lamp.SetLevel(0x26);
        sheet.Add(QStringLiteral("level lamp 0x26"), On(lamp, bg));
        lamp.SetLevel(0x79);
        sheet.Add(QStringLiteral("level lamp 0x79"), On(lamp, bg));
    }
    {
        QWidget dlg;
        dlg.resize(230, 50);
        // The group box gets a parent of the same 230x50 size, so it fills it.
        CGroupBoxEx box(&dlg, 0, Tr("Update", "升级"), BS_GROUPBOX | BS_CENTER);
        box.resize(230, 50);
        box.SetTextColor(RGB(228, 232, 238));
        sheet.Add(QStringLiteral("group box"), On(box, bg));
        // Disabling changes only the look for the second shot.
        box.setEnabled(false);
        sheet.Add(QStringLiteral("group box, disabled"), On(box, bg));
    }
    {
        QWidget holder;
        holder.resize(120, 24);
        CButtonRadio r(Tr("Network", "网络"), &holder, 0);
        r.resize(120, 24);
        r.SetTextColor(RGB(228, 232, 238));
        r.setChecked(true);
        sheet.Add(QStringLiteral("radio button"), On(r, bg));
    }
    return sheet.Image();
}

namespace {

// Makes an edit with a 14 px spin buddy beside it, both owned by the panel. SetType is applied
// before and after scale and offset, and the spin's position is set last, once its range is in
// place.
CNumEdit *AddEdit(Panel &panel, QRect at, int type, const char *unit, int min, int max, int value, CNumSpin **spinOut = nullptr)
{
    auto *edit = new CNumEdit(&panel);
    edit->setGeometry(at);
    edit->setFont(MakeFont("Arial", 14));
    auto *spin = new CNumSpin(&panel);
    // at.right() is inclusive, so +2 leaves one clear pixel: an edit at x 10, 100 wide, ends at
    // 109 and its spin starts at 111.
    spin->setGeometry(at.right() + 2, at.top(), 14, at.height());
    spin->SetBuddy(edit);
    edit->SetType(type, unit);
    spin->SetRange(min, max);
    edit->SetScale(0.1);
    edit->SetOffset(60);
    edit->SetType(type, unit);
    spin->SetPos(value);
    // Callers that need the spin pass a pointer to receive it; others leave it null.
    if (spinOut)
        *spinOut = spin;
    return edit;
}

}  // namespace

ZK_GALLERY(numeric_edits)
{
    Panel panel(QSize(440, 200));
    panel.Caption(10, 8, QStringLiteral("Delay (resting)"));
    AddEdit(panel, QRect(10, 24, 100, 22), 0, "ms", 0, 960, 480);
    panel.Caption(140, 8, QStringLiteral("Delay in cm (focused)"));
    CNumEdit *focused = AddEdit(panel, QRect(140, 24, 100, 22), 1, "cm", 0, 960, 480);
    // Focus stays on the panel, so the focused look comes from SetHighlight.
    focused->SetHighlight(1);
    panel.Caption(270, 8, QStringLiteral("Gain off"));
    AddEdit(panel, QRect(270, 24, 100, 22), 23, "", 0, 600, 0);
    panel.Caption(10, 62, QStringLiteral("Frequency"));
    AddEdit(panel, QRect(10, 78, 100, 22), 8, "", 20, 20000, 1000);
    panel.Caption(140, 62, QStringLiteral("Q"));
    AddEdit(panel, QRect(140, 78, 100, 22), 11, "", 0, 295, 52);
    panel.Caption(270, 62, QStringLiteral("Ratio"));
    AddEdit(panel, QRect(270, 78, 100, 22), 40, "", 1, 191, 16);

    const char *states[] = {"step button resting", "minus", "active", "plus"};
    // Four cells 105 px apart, at x 10, 115, 220 and 325, one per state of the step button.
    for (int s = 0; s < 4; ++s) {
        const int x = 10 + s * 105;
        panel.Caption(x, 118, QString::fromLatin1(states[s]));
        CNumSpin *spin = nullptr;
        CNumEdit *e = AddEdit(panel, QRect(x, 134, 90, 20), 0, "", 0, 960, 240 + s * 10, &spin);
        e->setFont(MakeFont("Arial", 12));
        e->CreateSpinButton(4000 + s);
        // The spin is attached to the edit's step button and then hidden, so only the step button
        // shows.
        e->AttachSpin(0, spin);
        e->SetReadOnly(1);
        spin->hide();
        CSpinBtn *b = e->GetSpinButton();
        b->SetBitmaps(804, 805, 806, 807);
        // State 0 stays inactive; the other three are active and get a hover move.
        b->SetActive(s != 0);
        if (s != 0) {
            // s 1 hovers the minus area, s 3 the plus area and s 2 the middle, so the pointer
            // position picks the lit part.
            const QPoint where = s == 1 ? b->MinusArea().center() : s == 3 ? b->PlusArea().center() : b->MiddleArea().center();
            // A move with no buttons, carrying both the local and the global position.
            QMouseEvent move(QEvent::MouseMove, QPointF(where), b->mapToGlobal(QPointF(where)), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(b, &move);
        }
        e->UpdateText();
    }
    panel.Caption(10, 172, QStringLiteral("Step buttons with skins 804-807 of the delay fields"));
    return panel.Picture();
}

ZK_GALLERY(sliders)
{
    Panel panel(QSize(400, 210));
    const struct {
        int pos;
        bool focus;
        bool enabled;
        const char *caption;
    } cases[] = {{40, false, true, "resting"}, {120, true, true, "focused"}, {200, false, false, "disabled"}};
    // Three sliders 70 px apart from x 20 on one skin set, differing in position, focus look and
    // enabled.
    for (int i = 0; i < 3; ++i) {
        auto *s = new CBitmapSlider(&panel);
        s->move(20 + i * 70, 30);
        s->SetChannelBitmaps(610, 0, 0);
        s->SetThumbBitmaps(611, 613, 1);
        s->SetThumbMaskBitmap(612);
        s->SetMargin(2, 0, 2, 0);
        s->SetRange(0, 240);
        s->SetPos(cases[i].pos);
        s->SetFocusLook(cases[i].focus);
        s->Enable(cases[i].enabled);
        panel.Caption(20 + i * 70, 10, QString::fromLatin1(cases[i].caption));
    }
    // Two sliders with a lit channel, at 60 and 180 of 0..240; only the second has the focus look.
    for (int i = 0; i < 2; ++i) {
        auto *s = new CBitmapSlider(&panel);
        s->move(240 + i * 70, 30);
        s->SetChannelBitmaps(281, 283, 0);
        s->SetThumbBitmaps(280, 282, 1);
        s->SetMargin(4, 0, 4, 0);
        s->SetRange(0, 240);
        s->SetPos(i == 0 ? 60 : 180);
        s->SetFocusLook(i == 1);
    }
    panel.Caption(240, 10, QStringLiteral("with lit channel"));
    return panel.Picture();
}

ZK_GALLERY(dropdowns)
{
    Panel panel(QSize(460, 180));
    const char *items[] = {"Linkwitz-Riley", "Butterworth", "Bessel", "OFF"};
    // Three selectors 150 px apart; only the middle one gets skin bitmaps, and the last is
    // disabled after its selection is set.
    for (int i = 0; i < 3; ++i) {
        auto *c = new CComBoxBtn(&panel);
        c->setGeometry(10 + i * 150, 30, 130, 22);
        if (i == 1)
            c->SetBitmaps(701, 702);
        // The drop list is made, with the panel as its parent, before the items are added.
        c->CreateDropList(&panel, 1);
        for (const char *t : items)
            c->AddString(t);
        c->SetCurSel(i == 1 ? 2 : i);  // the narrow skin shows a short item
        if (i == 2)
            c->setEnabled(false);
        panel.Caption(10 + i * 150, 12, QString::fromLatin1(i == 0 ? "selector" : i == 1 ? "selector, skin 701" : "disabled"));
    }
    panel.Caption(10, 70, QStringLiteral("open list"));
    auto *list = new CDropListBox(&panel);
    list->SetListFont(MakeFont("Arial", 14));
    list->AddGroupItem("Crossover", 1, RGB(40, 180, 230), RGB(255, 255, 255));
    for (const char *t : items)
        list->AddGroupItem(t, 1, RGB(255, 255, 255), RGB(255, 255, 255));
    // Five rows tall: the heading and the four items.
    list->setGeometry(10, 88, 130, 5 * list->GetItemHeight());
    list->SetCurSel(2);
    auto *drop = new CDropBtn(&panel);
    drop->setGeometry(170, 88, 140, 24);
    drop->Setup("Butterworth", 0, 0, 0, 0, 0, 2, RGB(38, 42, 49), RGB(52, 57, 67), RGB(40, 180, 230));
    panel.Caption(170, 70, QStringLiteral("drop-down button"));
    return panel.Picture();
}

ZK_GALLERY(xp_png_skin_buttons)
{
    Panel panel(QSize(460, 160));
    for (int i = 0; i < 2; ++i) {
        auto *b = new CXPButton(&panel);
        b->move(10 + i * 60, 30);
        // The on set uses 1042 for all three looks and the off set 1043, so SetCheck alone tells
        // the two buttons apart.
        b->SetBitmaps(1042, 1042, 1042, 1043, 1043, 1043);
        b->SetCheck(i == 0);
        panel.Caption(10 + i * 60, 12, QString::fromLatin1(i == 0 ? "XP on" : "XP off"));
    }
    for (int i = 0; i < 3; ++i) {
        auto *b = new CBtnPng(&panel);
        b->move(150 + i * 50, 30);
        b->LoadImages(582, 583, 584);
        b->LoadCheckedImages(584, 584, 584);
        // The first button stays normal, the second is checked, the third is hovered.
        b->SetCheck(i == 1);
        if (i == 2)
            b->SetHover(1);
    }
    panel.Caption(150, 12, QStringLiteral("PNG: normal, checked, hover"));
    auto *s1 = new CSkinButton(&panel, 1, BS_PUSHBUTTON);
    s1->setText(Tr("Connect", "连接"));
    s1->setGeometry(10, 110, 110, 30);
    auto *s2 = new CSkinButton(&panel, 2, BS_AUTORADIOBUTTON);
    s2->setText(QStringLiteral("USB"));
    s2->setGeometry(130, 110, 80, 30);
    s2->SetCheck(1);
    auto *s3 = new CSkinButton(&panel, 3, BS_PUSHBUTTON);
    s3->setText(Tr("Disabled", "禁用"));
    s3->setGeometry(220, 110, 110, 30);
    s3->setEnabled(false);
    panel.Caption(10, 92, QStringLiteral("skin buttons: push, checked radio, disabled"));
    return panel.Picture();
}

ZK_GALLERY(tab_and_lists)
{
    Panel panel(QSize(640, 360));
    auto *tab = new CEnTabCtrl(&panel);
    tab->setGeometry(10, 10, 620, 120);
    tab->SetBkColor(RGB(0x1B, 0x1E, 0x23));  // the console's colour, as the view gives its tab control
    tab->SetPaintMode(2);
    // The custom look is switched for the whole class, so it is switched off again after the
    // picture.
    CEnTabCtrl::EnableCustomLook(true, 0x1F);
    for (const QString &t : {Tr("Output", "输出"), Tr("Input", "输入"), Tr("Mixer", "混音"), QString(), Tr("Link", "联调")})
        tab->InsertItem(tab->GetItemCount(), t);
    tab->SetCurSel(0);

    const COLORREF rowBack = RGB(38, 42, 49), rowText = RGB(228, 232, 238), firstCol = RGB(46, 51, 60);
    auto *list = new CListCtrlCl(&panel);
    list->setGeometry(10, 140, 300, 200);
    list->InsertColumn(0, Tr("Output", "输出"), LVCFMT_LEFT, 90);
    list->InsertColumn(1, Tr("Gain", "增益"), LVCFMT_CENTER, 90);
    list->InsertColumn(2, Tr("Delay", "延时"), LVCFMT_RIGHT, 100);
    // Gain falls 1.5 dB and delay rises 0.25 ms per row: row 3 reads -4.5 dB and 0.750 ms.
    for (int r = 0; r < 6; ++r) {
        list->InsertItem(r, QStringLiteral("CH%1").arg(r + 1));
        list->SetItemText(r, 1, QStringLiteral("%1 dB").arg(-r * 1.5, 0, 'f', 1));
        list->SetItemText(r, 2, QStringLiteral("%1 ms").arg(r * 0.25, 0, 'f', 3));
    }
    list->SetBkColor(rowBack);
    list->SetTextColorAll(rowText);
    list->SetHeaderBkColor(70, 76, 88, 1);
    list->SetHeaderTextColor(rowText);
    // Column and row colours come after the table-wide ones; row 2 gets its own.
    list->SetColBkColor(0, firstCol);
    list->SetColTextColor(0, RGB(140, 149, 163));
    list->SetRowBkColor(2, RGB(20, 92, 118));
    list->SetRowTextColor(2, RGB(255, 255, 255));
    list->SetRowHeight(24);

    auto *colour = new CColorListCtrl(&panel);
    colour->setGeometry(320, 140, 310, 200);
    colour->setColumnCount(2);
    colour->setHorizontalHeaderLabels({Tr("Source", "音源"), Tr("Level", "电平")});
    colour->setRowCount(5);
    colour->SetBkColor(rowBack);
    for (int r = 0; r < 5; ++r) {
        colour->setItem(r, 0, new QTableWidgetItem(Tr("Input %1", "输入 %1").arg(r + 1)));
        colour->setItem(r, 1, new QTableWidgetItem(QString::number(-6 * r)));
        // Odd rows take firstCol and even rows rowBack; row 1 is recoloured right after.
        colour->SetRowColor(r, rowText, r % 2 ? firstCol : rowBack);
    }
    colour->SetRowColor(1, RGB(255, 255, 255), RGB(13, 133, 138));
    // Cell (3,1), which reads -18 at -6 per row, gets its own text and back colours.
    colour->SetCellColor(3, 1, RGB(255, 59, 48), RGB(60, 30, 34));
    // Taken before the custom look is switched off, since the tab control draws during the grab.
    const QImage img = panel.Picture();
    CEnTabCtrl::EnableCustomLook(false, 0);
    return img;
}

ZK_GALLERY(warning_dialog)
{
    CWarnDlg dlg;
    // The message is set before OnInitDialog runs.
    dlg.m_strMessage = Tr("The firmware file is damaged.", "固件文件已损坏。");
    dlg.OnInitDialog();
    const QImage img = Shot(dlg);
    dlg.hide();
    return img;
}

ZK_GALLERY(file_dialog)
{
    // The file dialog the preset and firmware commands open (Qt's own, made as every file dialog
    // of the program is), at its own size, on a folder of presets changed at times of the widest
    // form.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ZK-470 presets-XXXXXX"));
    const struct {
        const char *name;
        int bytes;
        QDateTime changed;
    } files[] = {
        {"club evening.qxds", 4409, QDateTime(QDate(2026, 12, 28), QTime(22, 58))},
        {"hall.qxds", 4409, QDateTime(QDate(2026, 11, 20), QTime(10, 8))},
        {"all presets.qxda", 26454, QDateTime(QDate(2026, 12, 12), QTime(12, 26))},
    };
    // Each file is filled with zero bytes to its size and given its modification time; any failure
    // returns a null image, which the program reports.
    for (const auto &f : files) {
        QFile file(folder.filePath(QString::fromUtf8(f.name)));
        // The flush comes before setFileTime, so no buffered write lands after the time is set and
        // changes it.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(f.bytes, '\0')) != f.bytes || !file.flush()
            || !file.setFileTime(f.changed, QFileDevice::FileModificationTime))
            return {};
    }
    QFileDialog dlg(nullptr, Tr("Open", "打开"), folder.path(), QStringLiteral("*.qxds *.qxda (*.qxds *.qxda)"));
    KeepFileDialogOffContents(dlg);
    // The model may be absent; then the wait below is skipped.
    auto *model = dlg.findChild<QFileSystemModel *>();
    dlg.show();
    // The listing comes from the dialog's own thread; the columns fit it on the next pass.
    QDeadlineTimer deadline(10000);
    // Waits up to 10 s for all three files to be listed, blocking at most 50 ms per pass.
    while (model && model->rowCount(model->index(folder.path())) < int(std::size(files)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
    const QImage img = Shot(dlg);
    dlg.hide();
    return img;
}
